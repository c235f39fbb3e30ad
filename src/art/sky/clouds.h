#pragma once

// Clouds as ready-made sprites: one outline per size factor (rounded to three decimals), painted
// once per (factor, device pixel ratio) into a transparent pixmap that a frame draws in one go.
// Larger clouds are bigger and more opaque.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <map>
#include <utility>
#include <vector>

namespace korvane::sky {

class CloudSprites {
 public:
  explicit CloudSprites(const QColor& cloud) : cloud_(cloud) {}

  // The outline of a cloud of size factor s centred on (cx, cy), in logical pixels.
  QPainterPath path(double cx, double cy, double s);
  // The sprite of a cloud of size factor s: 220·s × 100·s logical pixels at ratio dpr, the
  // cloud at its centre.
  const QPixmap& image(double s, double dpr);
  // What of the sprite a cloud of size factor s fills: its outline's bounds round the sprite's
  // centre, in logical pixels; the rest of the sprite is clear.
  static QRectF outline_box(double s);
  // The pixels of the sprite of size factor s at ratio dpr that change when it moves `shift`
  // device pixels to the right (1 to 4): rectangles in device pixels from the sprite's top left
  // where it was, a pixel wider all round for the sprite's rounding to whole pixels. A cloud is of
  // one colour: only its rim changes.
  static std::vector<QRect> fringe(double s, double dpr, int shift);
  // The share of the cloud colour's alpha a cloud of size factor s is painted with.
  static double alpha_factor(double s) { return 0.55 + 0.45 * (s - 0.6) / 0.65; }

  int outlines_built() const { return static_cast<int>(outlines_.size()); }
  int sprites_built() const { return static_cast<int>(sprites_.size()); }

 private:
  QColor cloud_;
  std::map<long long, QPainterPath> outlines_;  // key: the factor in thousandths
  std::map<std::pair<long long, double>, QPixmap> sprites_;
};

}  // namespace korvane::sky
