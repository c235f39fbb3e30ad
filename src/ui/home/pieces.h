#pragma once

// Small building blocks of the home page: the frame that changes its look under the pointer, the
// scroll area of the today list, the cat's soap bubble and the seven-day dots.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QScrollArea>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "core/test_seam.h"
#include "ui/kit/widgets.h"

namespace korvane {

// A frame with a normal and a hover style sheet; a left release inside it is a click. It keeps the
// look of its sheet as a picture, as a card does: the companion floats over the tiles and the
// streak card, and everything under her is painted again at each of her steps.
class HoverFrame : public Card {
  Q_OBJECT
 public:
  HoverFrame(const QString& normal_qss, const QString& hover_qss, bool clickable = true,
             const QString& name = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _normal, _hover;
  bool _clickable;
};

// The today list's scroll area: it asks for the height the page wants for the list.
class RowsArea : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;
  int want_h = 0;
  QSize sizeHint() const override;
};

// The cat's sentence in a light soap bubble with an iridescent rim and two rising mini-bubbles.
class CatBubble : public QLabel {
  Q_OBJECT
 public:
  static constexpr int TAIL = 16;
  static const char* const IRIS[5];
  explicit CatBubble(const QString& fg, bool dark = false, QWidget* parent = nullptr);
  // Run on a press of any button.
  std::function<void()> on_press;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  friend struct TestSeam<CatBubble>;

  // The rainbow rim across x0..x1, and the veil filling the bubble r.
  QLinearGradient _iris(double x0, double x1, double alpha) const;
  QLinearGradient _film(const QRectF& r) const;
  bool _dark;
};

// The last seven days as dots, oldest first: reviewed, saved by a freeze ("gel"), or not; today
// ringed while nothing has been reviewed yet.
class WeekDots : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* GEL = "#60A5FA";
  WeekDots(const QColor& on_color, const QColor& off_color, QWidget* parent = nullptr);
  // Entries: false (no review), the text "gel", or anything true (reviews); the last seven kept.
  void set_days(const std::vector<QVariant>& days);
  QColor on, off;
  std::vector<QVariant> days;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Runs fn once after ms unless the owner goes first: the timer is a named child of the owner, so
// it dies with it, and a test finds it and runs it without waiting.
void later(QObject* owner, int ms, const QString& name, std::function<void()> fn);

}  // namespace korvane
