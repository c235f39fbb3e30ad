#pragma once

// Where a figure lying over a window (the companion, the study cat) may stand: what the student
// reads or works with, the nearest place clear of it, and a watch that tells when the window's
// widgets were laid out anew. GUI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QWidget;

namespace korvane {

// Marks a widget that paints something the student studies (a plate with its masks) as work,
// though it is none of the kinds of control or text is_work knows.
void mark_work(QWidget* w);
// What the student works with or reads: controls, fields, lists and tables, texts and pictures.
bool is_work(const QWidget* w);
// Where the visible work of root's children lies, in root's coordinates, each clipped by its
// parents; the skipped widgets and what they hold are left out, as are other windows.
QRegion work_region(const QWidget* root, std::initializer_list<const QWidget*> skip);

// The top-left corner nearest `home` at which `shape` (in the figure's own coordinates) meets
// none of `work`: home itself when clear, else a place on a grid of `step` pixels over `span`
// (the corners allowed, both edges included). None when every place meets some work.
std::optional<QPoint> free_place(const QRegion& work, const QRegion& shape, QPoint home, const QRect& span,
                                 int step = 12);

// Calls `changed` once, on the next turn of the event loop, after any widget of `window` other
// than the ignored ones (and what they hold) was shown, hidden, moved or resized: what lies where
// in the window may have changed.
class LayoutWatch : public QObject {
 public:
  LayoutWatch(QWidget* window, std::function<void()> changed, QObject* parent);
  ~LayoutWatch() override;
  void ignore(QWidget* w);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::function<void()> changed_;
  std::vector<QPointer<QWidget>> ignored_;
  bool pending_ = false;
};

}  // namespace korvane
