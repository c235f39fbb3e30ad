#pragma once

// What every page background paints with: its theme colours copied once, the one cache of its
// layers, the soft shade around the cards, the cached vertical gradient and the colour helpers.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QRgb>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "art/raster/blend.h"

class QPainter;

namespace korvane::backdrop {

// The theme as a background saw it when it was built; a theme change builds a new background.
struct Look {
  bool dark = false;
  std::optional<std::string> prestige;
  QColor accent;
  QColor panel;
  // The dark paper and the light ink: a dark theme or the black prestige look.
  bool night() const { return dark || prestige == "noir"; }
};

// One map for every cached layer, keyed by layer name, a plate stem (empty elsewhere) and two
// whole numbers (the size, or the height of a plate). Emptied when the background is resized.
using LayerKey = std::tuple<std::string, std::string, int, int>;
using LayerCache = std::map<LayerKey, QPixmap>;

// The reach in pixels of the shade around each card.
inline constexpr int HALO = 18;

// a moved towards b by the share t, opaque: each channel truncated towards zero.
QColor blend_q(const QColor& a, const QColor& b, double t);
// Smoothstep without clamping.
inline double ease(double x) {
  return x * x * (3 - 2 * x);
}

// Nine stacked rounded rings around each card rectangle (background coordinates), 3 px lower
// than the card, fainter outwards.
void draw_halos(QPainter& p, const std::vector<QRectF>& cards, bool dark);
// The alpha of the ring grown by i pixels.
int halo_alpha(int i, bool dark);

// The same shade, each card's rings drawn once per card size into a kept transparent picture and
// laid over the page with one image draw: nine large antialiased fills, each walking the page's
// clip, cost far more than blending one picture. Kept only for the sizes of the last draw. A card
// off the pixel grid, or a painter that scales, gets the rings drawn as draw_halos does.
class HaloShade {
 public:
  explicit HaloShade(bool dark) : dark_(dark) {}
  void draw(QPainter& p, const std::vector<QRectF>& cards);
  size_t kept() const { return sprites_.size(); }

 private:
  bool dark_;
  // Keyed by the card's size and whether the rings are antialiased.
  std::map<std::tuple<int, int, bool>, QImage> sprites_;
};

// The pixels under a painter that lays plain source-over on a 32-bit premultiplied (or opaque)
// image without scaling or fading: where a frame draws a great many tiny shapes or one smooth
// wash, blending them here by hand skips the raster engine's setup per shape and its generic
// fetch per pixel. Coordinates are the painter's; the painter's clip is the caller's to honour.
class Pixels {
 public:
  // None when p paints anything else, anyhow else, or the image is shared.
  static std::optional<Pixels> of(QPainter& p);

  int width() const { return width_; }
  int height() const { return height_; }
  // The painter's point (0, 0) in image pixels.
  QPoint origin() const { return origin_; }
  // Source-over of a premultiplied colour, scaled by coverage (0 to 255), onto the image pixel
  // (x, y); nothing outside the image.
  void blend(int x, int y, QRgb premultiplied, int coverage) {
    if (coverage <= 0) return;
    lay(x, y, coverage >= 255 ? premultiplied : raster::byte_mul(premultiplied, coverage));
  }
  // Source-over of a premultiplied colour already scaled by its coverage; nothing outside.
  void lay(int x, int y, QRgb scaled) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || scaled == 0) return;
    uint32_t& d = bits_[y * stride_ + x];
    d = raster::over(d, scaled);
  }
  uint32_t* row(int y) { return bits_ + y * stride_; }
  // The painter's clip in image pixels (the whole image when it has none).
  QRegion clip(const QPainter& p) const;

 private:
  Pixels(uint32_t* bits, qsizetype stride, int width, int height, QPoint origin)
      : bits_(bits), stride_(stride), width_(width), height_(height), origin_(origin) {}
  uint32_t* bits_;
  qsizetype stride_;
  int width_, height_;
  QPoint origin_;
};

using raster::over_row;

// Source-over of a premultiplied picture with its top left corner on the image pixel `at`, within
// `clip` (image pixels), as the raster engine blends it.
void lay_picture(Pixels& px, const QRegion& clip, const QImage& picture, QPoint at);

// A kept picture's pixels as plain 32-bit rows (RGB32 or premultiplied), when it is one at pixel
// ratio 1; they are the pixmap's own, not a copy.
std::optional<QImage> plain_pixels(const QPixmap& pm);

// Lays a plain 32-bit pixmap (see plain_pixels) with its top left corner on the image pixel `at`,
// within `clip` (image pixels): copied where it is opaque (RGB32), blended source-over otherwise.
// False, and nothing laid, when it is not plain.
bool lay_pixmap(Pixels& px, const QRegion& clip, const QPixmap& pm, QPoint at);

// Draws a pixmap at `at` under the painter's clip, one clip rectangle at a time: under a single
// rectangle the raster engine blends whole rows, under a clip of many rectangles it walks the
// clip span by span, at twice the cost. Where Pixels can be had, a plain 32-bit pixmap at pixel
// ratio 1 is laid by hand, row by row: no hand-off of a tall copy to the engine's thread pool.
void lay_ground(QPainter& p, const QPixmap& ground, QPoint at = {});

// A w × h pixmap (at least 1 × 1, device pixel ratio 1) filled with a vertical gradient from top
// to bottom, cached under (key, w, h); the cached object itself is returned.
const QPixmap& base(LayerCache& cache, int w, int h, const QColor& top, const QColor& bottom,
                    const std::string& key = "base");

}  // namespace korvane::backdrop
