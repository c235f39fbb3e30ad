#pragma once

// Painting many small shapes of one colour, and long round pen lines, without the painter's
// stroker. Qt strokes, rasterises and clips every hatch line, every dot and every joint of a
// sketched line on its own, which costs far more than the pixels they cover. Here they are laid
// down on a coverage mask in device pixels over the box they can reach, a clip path's own coverage
// is multiplied in once, and the result is drawn as one image.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <optional>
#include <vector>

class QPainter;

namespace korvane::ink {

// Antialiased, a pixel is covered by the share of its width that the shape's cross-section spans
// through the pixel's centre; aliased, it is covered when its centre lies inside the shape.
class Coverage {
 public:
  // How shapes laid on one another combine: `over` as separate shapes painted in turn, `join` as
  // parts of one shape (the segments and joints of one pen line), so that overlaps do not darken.
  enum class Mix { over, join };
  Coverage(QSize size, bool smooth, Mix mix = Mix::over);
  // Leaves alone the pixels where `clip` (a premultiplied ARGB image of the same size) is clear.
  void limit_to(const QImage& clip);
  // A straight stroke with round caps from a to b, `half` its half width, in mask pixels (pixel
  // (x, y) spans [x, x + 1) × [y, y + 1)).
  void capsule(QPointF a, QPointF b, double half);
  // A line under a pixel wide, drawn one pixel across at `alpha` (its width in pixels).
  void thin_line(QPointF a, QPointF b, double alpha);
  void disc(QPointF c, double r);
  float at(int x, int y) const {
    return a_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
  }
  // col at each pixel's coverage, times that pixel's alpha in clip (of the same size) unless clip
  // is null.
  QImage image(const QColor& col, const QImage& clip = {}) const;

 private:
  void mark(int x, int y, float v);

  int w_, h_;
  bool smooth_;
  Mix mix_;
  std::vector<float> a_;
  // Per row, the columns that may be covered ([lo, hi], empty when lo > hi) and those that are.
  std::vector<int> lo_, hi_, used_lo_, used_hi_;
};

// Where a painter's drawing within `bounds` (its own coordinates) lands in device pixels, when it
// can be painted through a Coverage: a raster device at scale one, full opacity, source-over, and
// a transform that keeps circles round. `scale` is the transform's length factor.
struct DeviceBox {
  QRect box;
  QTransform to_box;
  double scale;
};
std::optional<DeviceBox> device_box(const QPainter& p, const QRectF& bounds);

// The coverage of clip over the box, as the painter's antialiasing would fill it, in the alpha of
// a premultiplied ARGB image.
QImage clip_mask(const QPainter& p, const DeviceBox& d, const QPainterPath& clip);
// Draws an image of the box's size at the box; the painter's state is as before.
void draw_layer(QPainter& p, const DeviceBox& d, const QImage& layer);

// Draws the path with the pen when it is solid, round-capped, round-joined and not cosmetic and
// the painter can take a Coverage; says whether it did. The painter's state is as before.
bool paint_round_stroke(QPainter& p, const QPainterPath& path, const QPen& pen);

}  // namespace korvane::ink
