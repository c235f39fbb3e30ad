#pragma once

// The row of formatting buttons that goes with the text fields of a form. It belongs to no field:
// at every click it asks its getter for the field to act on, and gives that field the focus back.
// Its buttons never take the focus, so the field keeps its selection.

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RichEdit;
class Theme;

class FormatBar : public QWidget {
  Q_OBJECT

 public:
  FormatBar(const Theme& theme, std::function<RichEdit*()> get_target,
            const QString& title = QStringLiteral("Mise en forme"), QWidget* parent = nullptr,
            bool holes = true);

  // The title shown before the buttons; null for a bar without one.
  const QLabel* title_label() const { return _title; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Shows the title only while the buttons leave it room.
  void _fit_title();
  void act(const std::function<void(RichEdit&)>& op);
  void open_table_menu(QWidget* button);
  std::function<RichEdit*()> get_target_;
  QLabel* _title = nullptr;
  QString _title_text;
};

}  // namespace korvane
