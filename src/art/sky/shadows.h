#pragma once

// A very soft shadow round cards laid over a backdrop: nine stacked rounded rectangles of very low
// alpha, darkest along the card's edge, slightly below it. Each backdrop gives its own shade and
// strength; the cards themselves cover the middle.

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace korvane::sky {

inline constexpr int HALO = 18;           // spread in pixels
inline constexpr double SHADOW_DROP = 3;  // how far below its card a shadow lies, in pixels
inline constexpr double MIN_CARD_W = 60;  // narrower cards cast no shadow

// A card laid over the backdrop: its rectangle in the backdrop's own coordinates (mapped through
// global coordinates, so it can be any widget of the window) and whether it is shown.
struct Cover {
  QRectF rect;
  bool visible = true;
};

struct ShadowStyle {
  QColor shade;
  double strength;  // the alpha of the innermost ring, before the one added to every ring
};
// The sky's shadow: black and stronger in the dark themes, dark blue otherwise.
ShadowStyle sky_shadow_style(bool dark);

// The alpha of the ring that keeps a margin of i pixels round the card.
int shadow_ring_alpha(int i, int spread, double strength);

// Shadows of the shown covers at least MIN_CARD_W wide, moved dy pixels down. The painter's
// state is the same afterwards.
void draw_soft_shadows(QPainter& p, const std::vector<Cover>& covers, const QColor& shade, double strength,
                       int spread = HALO, double dy = SHADOW_DROP);

// The same shadows, each painted once into a sprite per (card size, shade, strength, ratio) and then
// laid with one pixmap draw: a frame that repaints only what moves then pays for the pixels it
// touches rather than for rasterising nine large rounded rectangles per card. Sprites of sizes no
// longer drawn are dropped after each call.
class ShadowSprites {
 public:
  // Lays a sprite with its top left corner at a point of the painter's coordinates by other means
  // than the painter; false when it cannot, and the painter draws it.
  using Lay = std::function<bool(const QPixmap&, QPointF)>;
  void draw(QPainter& p, const std::vector<Cover>& covers, const QColor& shade, double strength, double dpr,
            int spread = HALO, double dy = SHADOW_DROP, const Lay& lay = {});
  int built() const { return built_; }
  int kept() const { return static_cast<int>(sprites_.size()); }

 private:
  using Key = std::tuple<double, double, QRgb, double, int, double>;  // w, h, shade, strength, spread, dpr
  struct Sprite {
    QPixmap pixmap;
    bool used = false;
  };
  std::map<Key, Sprite> sprites_;
  int built_ = 0;
};

}  // namespace korvane::sky
