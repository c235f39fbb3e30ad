#pragma once

// Painting of widgets made of hundreds of small antialiased shapes. Qt's raster engine hands
// every fill of more than about a hundred spans to the global thread pool and waits for it, unless
// it already runs on a thread of that pool; for a canvas of many small masks or strokes those
// hand-offs cost several times the fills themselves. Here the widget's picture is painted into an
// image on one pool thread (where the engine fills inline) and copied onto the widget: one
// hand-off per frame, the same pixels.

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane {

// The picture of `area` (logical coordinates) at `dpr`, painted the same way: `paint` gets a
// painter in those coordinates and must not touch any widget.
QImage paint_layer(const QRect& area, double dpr, const std::function<void(QPainter&, const QRect&)>& paint);

// Runs work(0) … work(count - 1), each on an idle thread of Qt's global pool (on the calling
// thread when none is idle), and returns once they have all ended.
void on_pool_threads(size_t count, const std::function<void(size_t)>& work);

// Paints `region` (logical coordinates) of `target`, clipped to it, the same way: a picture kept
// between frames where each frame redraws only what moved. A small region is painted on the
// calling thread, where its few small fills cost less than the hand-off.
void paint_into(QImage& target, const QRegion& region, const std::function<void(QPainter&)>& paint);
// Makes `picture` cover `w` in device pixels at its pixel ratio, in `format`, when it does not
// already; true when it was made anew (its pixels are then undefined and must all be painted).
bool fit_picture(QImage& picture, const QWidget& w, QImage::Format format);
// Copies `region` of `picture` (at its device pixel ratio) onto `w` from its paint event, `region`
// lying within the event's: row by row where copy_rows can (then true), otherwise rectangle by
// rectangle through the painter.
bool blit_region(QWidget* w, const QImage& picture, const QRegion& region);
// Draws `pic` with its top left corner at `at` as drawPixmap does, within `region` (the paint
// event's, in the painter's coordinates), one rectangle of the region and at most 64 device rows at
// a time: a taller draw is handed by the raster engine to its thread pool and waited for, which
// over an animated page costs more than the copy itself.
void draw_in_bands(QPainter& p, const QRegion& region, QPointF at, const QPixmap& pic);
// Copies `region` of an opaque picture at pixel ratio 1 onto the painter's device row by row, when
// the painter draws straight into a 32-bit image at whole pixels (the window's backing store): a
// frame's region holds tens of small rectangles, and the engine's image draw costs a setup of its
// own for each. False, and nothing copied, when it cannot.
bool copy_rows(QPainter& p, const QImage& picture, const QRegion& region);

// What of a picture kept between frames no longer shows what its widget would paint. A widget
// laid over an animated background (the companion, a card) asks it to repaint far more often
// than its own frames change it; where nothing of the background changed since, the kept
// picture is copied as it stands instead of being painted again.
class StaleArea {
 public:
  // A frame changed `region`.
  void mark(const QRegion& region) { stale_ += region; }
  // Everything changed, or what changed is not known: a resize, a change of the cards over it.
  void mark_all(const QRect& all) { stale_ = QRegion(all); }
  // The part of the repaint `asked` to paint anew; it is then taken as painted.
  QRegion take(const QRegion& asked) {
    const QRegion out = asked & stale_;
    stale_ -= asked;
    return out;
  }
  const QRegion& stale() const { return stale_; }

 private:
  QRegion stale_;
};

// Whether after an event of this type a style sheet or the style may draw a widget otherwise,
// without any state of the widget's own that can be read: a look kept as a picture is made again.
bool changes_look(QEvent::Type type);

// A drop shadow whose picture, the widget and its blur, is kept while the widget it shades looks
// the same: Qt's own effect draws its widget and blurs it again at every repaint, and a widget
// over an animated background is repainted with each of its frames. What the widget shows is
// read from its own state (size, text, icon, pointer, press, focus, window) and from the events
// that change its style; a repaint of what lies under or beside it draws nothing of it again.
// The blur is Qt's own effect's, made once per look.
class KeptDropShadow : public QGraphicsDropShadowEffect {
  Q_OBJECT
 public:
  // `shaded`: the widget the effect is set on, also its parent.
  explicit KeptDropShadow(QWidget* shaded);
  // Blurs made, and times the widget was drawn for its picture, for the tests.
  int made = 0;
  int drawn = 0;

 protected:
  void draw(QPainter* painter) override;
  void sourceChanged(ChangeFlags flags) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the widget's look depends on, beyond the style events the filter hears.
  struct Look {
    QSize size;
    double dpr = 0;
    QString text;
    qint64 icon = 0;
    bool hovered = false, down = false, checked = false, focused = false, enabled = false, active = false;
    bool operator==(const Look&) const = default;
  };
  Look look_now(const QPainter& painter) const;

  QWidget* shaded_;
  std::optional<Look> kept_for_;
  QImage source_look_;
  QPixmap kept_;
  // Where kept_ lies from the widget's own origin on the device.
  QPoint kept_at_;
};

// Paints the part of `w` that `exposed` covers. `paint` gets a painter in the widget's logical
// coordinates and the rectangle it must cover (anything outside it may be skipped); it must not
// touch any widget, as it may run on a worker thread while the GUI thread waits. When the pool has
// no idle thread it runs here instead.
void paint_layered(QWidget* w, const QRegion& exposed,
                   const std::function<void(QPainter&, const QRect&)>& paint);

}  // namespace korvane
