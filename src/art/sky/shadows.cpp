#include "art/sky/shadows.h"

#include <cmath>

namespace korvane::sky {

ShadowStyle sky_shadow_style(bool dark) {
  return dark ? ShadowStyle{QColor(0, 0, 0), 7} : ShadowStyle{QColor(24, 60, 96), 5};
}

int shadow_ring_alpha(int i, int spread, double strength) {
  return static_cast<int>(strength * std::pow(1.0 - static_cast<double>(i) / (spread + 2), 0.6)) + 1;
}

void draw_soft_shadows(QPainter& p, const std::vector<Cover>& covers, const QColor& shade, double strength,
                       int spread, double dy) {
  p.save();
  p.setPen(Qt::NoPen);
  for (const Cover& cover : covers) {
    if (!cover.visible || cover.rect.width() < MIN_CARD_W) continue;
    const QRectF r = cover.rect.translated(0, dy);
    for (int i = spread; i >= 2; i -= 2) {
      QColor col = shade;
      col.setAlpha(shadow_ring_alpha(i, spread, strength));
      p.setBrush(col);
      p.drawRoundedRect(r.adjusted(-i, -i, i, i), 16 + i, 16 + i);
    }
  }
  p.restore();
}

}  // namespace korvane::sky
