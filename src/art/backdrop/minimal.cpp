/*
 * Fills the page with a slowly shifting two-colour gradient and lays a cached vignette over it.
 * Time enters only through sines, so nothing but the vignette is kept between frames.
 */
#include "art/backdrop/minimal.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace korvane::backdrop {

std::pair<QColor, QColor> minimal_colours(double t, const Look& look) {
  if (look.dark)
    return {blend_q(look.panel, QColor(0, 0, 0), 0.25 + 0.05 * std::sin(0.2 * t)),
            blend_q(look.panel, QColor(0, 0, 0), 0.45)};
  // The accent's share swings from 0.03 to 0.06 at the top and from 0.09 to 0.13 at the bottom, so
  // the bottom stays the more tinted.
  return {blend_q(look.panel, look.accent, 0.03 + 0.03 * (1 + std::sin(0.2 * t)) / 2),
          blend_q(look.panel, look.accent, 0.09 + 0.04 * (1 + std::sin(0.15 * t + 1)) / 2)};
}

const QPixmap& vignette(LayerCache& cache, int w, int h, const Look& look) {
  const LayerKey k{"vign", {}, w, h};
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter ip(&img);
    // On a 1000 × 600 page the radius is 750: clear up to 337 pixels from the centre, while the
    // corners, 583 away, stay short of the full alpha.
    QRadialGradient v(QPointF(w / 2.0, h / 2.0), 0.75 * std::max(w, h));
    v.setColorAt(0.45, QColor(0, 0, 0, 0));
    v.setColorAt(1, look.dark ? QColor(0, 0, 0, 70) : QColor(30, 50, 90, 22));
    ip.fillRect(img.rect(), v);
  }
  return cache.emplace(k, QPixmap::fromImage(img)).first->second;
}

void draw_minimal(QPainter& p, int w, int h, double t, const Look& look, const QPixmap& vign) {
  const auto [top, bot] = minimal_colours(t, look);
  // The end point sways by up to 0.3 w to either side, which tilts the gradient.
  QLinearGradient g(QPointF(0, 0), QPointF(0.3 * w * std::sin(0.05 * t), h));
  g.setColorAt(0, top);
  g.setColorAt(1, bot);
  p.fillRect(QRectF(0, 0, w, h), g);
  p.drawPixmap(0, 0, vign);
}

void paint_minimal(QPainter& p, int w, int h, double t, const Look& look, LayerCache& cache) {
  draw_minimal(p, w, h, t, look, vignette(cache, w, h, look));
}

}  // namespace korvane::backdrop
