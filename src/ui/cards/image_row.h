#pragma once

// The two image buttons under the texts of a card being written: each counts its side's images,
// opens the image manager on them and takes the pictures dropped on it. The lists belong to the
// caller and are changed in place. Where a kind of card cannot be saved without a question
// picture, the row says so beforehand: the question's button carries a mark and a hint stands
// under the row while its list is empty.

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace korvane {

class CardFormHost;
class RichEdit;

class ImageRow : public QWidget {
  Q_OBJECT

 public:
  ImageRow(CardFormHost& app, QStringList& q_list, QStringList& a_list, QWidget* parent = nullptr);

  void refresh();
  void connect_paste(RichEdit* q_edit, RichEdit* a_edit);
  // From now on a question picture is needed: `hint` says so while there is none.
  void require_question(const QString& hint);

  QPushButton* q_btn = nullptr;
  QPushButton* a_btn = nullptr;
  QLabel* need_hint = nullptr;  // only on a row that needs a question picture

 private:
  void _open(const QString& name, QStringList& lst);
  void _dropped(QStringList& lst, const QStringList& paths, const QString& where);

  CardFormHost& app_;
  QStringList& q_list_;
  QStringList& a_list_;
};

}  // namespace korvane
