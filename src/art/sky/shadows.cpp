/*
 * Lays soft shadows under cards as stacked translucent rounded rectangles, faint outside and
 * denser towards the card. draw_soft_shadows() paints the rings directly, while
 * ShadowSprites::draw() paints them once into a pixmap and reuses it from call to call. Both share
 * the same ring painter and the same test for which cards cast a shadow.
 */
#include "art/sky/shadows.h"

#include "art/sky/blit.h"

#include <cmath>

namespace korvane::sky {

ShadowStyle sky_shadow_style(bool dark) {
  return dark ? ShadowStyle{QColor(0, 0, 0), 7} : ShadowStyle{QColor(24, 60, 96), 5};
}

int shadow_ring_alpha(int i, int spread, double strength) {
  // The added 2 keeps the base above zero at the outermost ring, and the 1 keeps that ring from
  // vanishing. With strength 5 and spread 5, ring 5 gets 3 and ring 3 gets 4.
  return static_cast<int>(strength * std::pow(1.0 - static_cast<double>(i) / (spread + 2), 0.6)) + 1;
}

namespace {

bool casts_shadow(const Cover& cover) {
  return cover.visible && cover.rect.width() >= MIN_CARD_W;
}

// The rings round r, largest first, each laid over the ones before.
void paint_rings(QPainter& p, const QRectF& r, const QColor& shade, double strength, int spread) {
  p.setPen(Qt::NoPen);
  for (int i = spread; i >= 2; i -= 2) {
    QColor col = shade;
    col.setAlpha(shadow_ring_alpha(i, spread, strength));
    p.setBrush(col);
    p.drawRoundedRect(r.adjusted(-i, -i, i, i), 16 + i, 16 + i);
  }
}

}  // namespace

void draw_soft_shadows(QPainter& p, const std::vector<Cover>& covers, const QColor& shade, double strength,
                       int spread, double dy) {
  p.save();
  for (const Cover& cover : covers) {
    if (casts_shadow(cover)) paint_rings(p, cover.rect.translated(0, dy), shade, strength, spread);
  }
  p.restore();
}

void ShadowSprites::draw(QPainter& p, const std::vector<Cover>& covers, const QColor& shade, double strength,
                         double dpr, int spread, double dy, const Lay& lay) {
  for (auto& [key, sprite] : sprites_) sprite.used = false;
  const std::vector<QRectF> pieces = repaint_rects(p);
  for (const Cover& cover : covers) {
    if (!casts_shadow(cover)) continue;
    const QSizeF size = cover.rect.size();
    // Position and dy are not in the key, so a card that merely moves keeps its pixmap.
    const Key key{size.width(), size.height(), shade.rgba(), strength, spread, dpr};
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
      const QSizeF outer = size + QSizeF(2 * spread, 2 * spread);
      QPixmap pm(static_cast<int>(std::ceil(outer.width() * dpr)),
                 static_cast<int>(std::ceil(outer.height() * dpr)));
      pm.setDevicePixelRatio(dpr);
      pm.fill(Qt::transparent);
      QPainter sp(&pm);
      sp.setRenderHint(QPainter::Antialiasing);
      paint_rings(sp, QRectF(QPointF(spread, spread), size), shade, strength, spread);
      // Painting must end before the pixmap is moved into the cache.
      sp.end();
      it = sprites_.emplace(key, Sprite{std::move(pm)}).first;
      ++built_;
    }
    it->second.used = true;
    const QPointF at = cover.rect.topLeft() + QPointF(-spread, dy - spread);
    // lay gets the first chance; if it is empty or declines, the sprite is drawn within the
    // repaint pieces.
    if (!lay || !lay(it->second.pixmap, at)) draw_within(p, at, it->second.pixmap, pieces);
  }
  // Sprites this call did not use are dropped, so old sizes do not pile up during a resize.
  std::erase_if(sprites_, [](const auto& entry) { return !entry.second.used; });
}

}  // namespace korvane::sky
