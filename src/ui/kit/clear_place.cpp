/*
 * Finds where a figure can stand over a window without covering what is being used there. One part
 * walks the widget tree and gathers the visible work into a region, and another searches a grid
 * for the nearest spot where the figure's shape misses that region. The watch tells the owner when
 * the layout moved, so that both can be run again. It filters the events of the whole application
 * and folds a burst of them into one deferred call.
 */
#include "ui/kit/clear_place.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace korvane {
namespace {

constexpr const char* WORK = "korvane_work";

bool skipped(const QWidget* w, std::initializer_list<const QWidget*> skip) {
  return std::find(skip.begin(), skip.end(), w) != skip.end();
}

void collect(const QWidget* parent, QPoint origin, const QRect& clip,
             std::initializer_list<const QWidget*> skip, QRegion& out) {
  for (const QObject* o : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    // isHidden is true only for a widget hidden itself, so the region can be computed before the
    // window shows.
    if (!w || skipped(w, skip) || w->isWindow() || w->isHidden()) continue;
    // Positions are relative to the parent, so the origin adds up on the way down, while the clip
    // shrinks to what each parent lets through.
    const QRect r = QRect(origin + w->pos(), w->size()) & clip;
    if (r.isEmpty()) continue;
    if (!is_work(w)) {
      collect(w, origin + w->pos(), r, skip, out);
      continue;
    }
    const auto* l = qobject_cast<const QLabel*>(w);
    if (l && l->pixmap().isNull() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()) &&
        !l->wordWrap()) {
      // A plain one-line text: only where its letters stand, not its whole box. The label keeps
      // its measure between changes; laying the text out here again would cost more than a frame.
      const QRect text =
          QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                              l->sizeHint().boundedTo(l->contentsRect().size()), l->contentsRect());
      out += text.translated(origin + w->pos()) & clip;
    } else {
      out += r;
    }
  }
}

}  // namespace

void mark_work(QWidget* w) {
  w->setProperty(WORK, true);
}

bool is_work(const QWidget* w) {
  // A label is judged by its content alone and returns here: an empty one is not work, even when
  // marked.
  if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || !l->pixmap().isNull();
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         w->property(WORK).toBool();
}

QRegion work_region(const QWidget* root, std::initializer_list<const QWidget*> skip) {
  QRegion out;
  if (root) collect(root, QPoint(), root->rect(), skip, out);
  return out;
}

std::optional<QPoint> free_place(const QRegion& work, const QRegion& shape, QPoint home, const QRect& span,
                                 int step) {
  const auto free_at = [&](QPoint at) { return !work.intersects(shape.translated(at)); };
  // Home is tried before the span is looked at, so it may lie outside it.
  if (free_at(home)) return home;
  if (span.width() <= 0 || span.height() <= 0) return std::nullopt;
  // A coarse grid from the far corner, each edge reached: the search runs only when the page
  // changes.
  std::optional<QPoint> best;
  long best_d = 0;
  // Each loop runs one step past the near edge and std::max pulls that last value back: with top
  // 0, bottom 30 and step 12, y takes 30, 18, 6 and 0. The step must be positive for the loops to
  // end.
  for (int y = span.bottom(); y > span.top() - step; y -= step)
    for (int x = span.right(); x > span.left() - step; x -= step) {
      const QPoint at(std::max(span.left(), x), std::max(span.top(), y));
      const long dx = at.x() - home.x(), dy = at.y() - home.y();
      const long d = dx * dx + dy * dy;
      // The cheap distance test spares most region tests; on a tie the first place found stays,
      // the lower one, then the one further right.
      if ((!best || d < best_d) && free_at(at)) {
        best = at;
        best_d = d;
      }
    }
  return best;
}

LayoutWatch::LayoutWatch(QWidget* window, std::function<void()> changed, QObject* parent)
    : QObject(parent), window_(window), changed_(std::move(changed)) {
  // Filtering at the application also covers widgets added to the window later.
  qApp->installEventFilter(this);
}

LayoutWatch::~LayoutWatch() {
  qApp->removeEventFilter(this);
}

void LayoutWatch::ignore(QWidget* w) {
  ignored_.emplace_back(w);
}

bool LayoutWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      break;
    default:
      return false;
  }
  if (pending_ || !window_ || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w->window() != window_) return false;
  for (const QPointer<QWidget>& i : ignored_)
    if (i && (i == w || i->isAncestorOf(w))) return false;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the call, so layout changes made by the callback itself schedule another one.
    pending_ = false;
    if (changed_) changed_();
  });
  return false;
}

}  // namespace korvane
