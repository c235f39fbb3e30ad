/*
 * Builds the frame in two coordinate systems. The cat and its bowl are painted in cat units, with
 * the origin at the cat's seat and the scale taken from draw_scale; the sparkles and hearts follow
 * in widget pixels, once that transform has been undone. The values in Motion decide which extras
 * appear and how strongly they show, and painting leaves them unchanged.
 */
#include "art/cat/pet_scene.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/cat/cat.h"
#include "art/raster/fill_engine.h"

namespace korvane::pet_view {

QPointF cat_origin(double w, double h) {
  return {w / 2, h - 14};
}

// Odd croquettes sit 2 units higher than even ones, which makes a zigzag heap: k = 2 lands at (-5,
// -5), k = 3 at (-0.5, -7).
QPointF croquette_at(int k) {
  return {-14 + 4.5 * k, -5.0 - 2.0 * (k % 2)};
}

// The stars share a ring that turns 1.5 radians per unit of t. Its radius swings between 30 and
// 90, shifted in phase by k, and the factor 0.7 flattens it to at most 63 pixels up or down.
QPointF sparkle_at(int k, double t, double w, double h) {
  const double ang = k * 2 * std::numbers::pi / SPARKLES + 1.5 * t;
  const double r = 60 + 30 * std::sin(3 * t + k);
  return {w / 2 + std::cos(ang) * r, 0.48 * h + std::sin(ang) * r * 0.7};
}

namespace {

QColor with_alpha(const char* hex, double a) {
  QColor c(hex);
  c.setAlphaF(static_cast<float>(a));
  return c;
}

void paint_bowl(QPainter& p, double eat) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#2563EB"));
  p.drawRoundedRect(QRectF(-22, -4, 44, 12), 6, 6);
  p.setBrush(QColor("#A0652B"));
  const int n = bowl_count(eat);
  for (int k = 0; k < n; ++k) p.drawEllipse(croquette_at(k), 2.6, 2.2);
}

void paint_sparkles(QPainter& p, const Motion& m, double w, double h) {
  p.setPen(Qt::NoPen);
  p.setBrush(with_alpha("#F5C542", sparkle_alpha(m.sparkle)));
  for (int k = 0; k < SPARKLES; ++k) {
    const QPointF c = sparkle_at(k, m.t, w, h);
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
      // Eight vertices at alternating radii 5 and 2 give a star of four points.
      const double rho = i % 2 == 0 ? 5.0 : 2.0;
      const QPointF v(c.x() + std::cos(i * std::numbers::pi / 4) * rho,
                      c.y() + std::sin(i * std::numbers::pi / 4) * rho);
      if (i == 0)
        star.moveTo(v);
      else
        star.lineTo(v);
    }
    star.closeSubpath();
    p.drawPath(star);
  }
}

void paint_hearts(QPainter& p, const std::vector<Heart>& hearts) {
  p.setPen(Qt::NoPen);
  const double r = HEART_R;
  for (const Heart& ht : hearts) {
    p.setBrush(with_alpha("#F472B6", heart_alpha(ht.life)));
    const double x = ht.x, y = ht.y;
    QPainterPath path;
    path.moveTo(x, y + 0.9 * r);
    path.cubicTo(x - 1.6 * r, y - 0.2 * r, x - 0.6 * r, y - 1.3 * r, x, y - 0.4 * r);
    path.cubicTo(x + 0.6 * r, y - 1.3 * r, x + 1.6 * r, y - 0.2 * r, x, y + 0.9 * r);
    p.drawPath(path);
  }
}

}  // namespace

void paint_scene(QPainter& p, const std::optional<pet::PetLook>& look, const Motion& m, double w, double h,
                 double zoom) {
  if (!look) return;
  p.setRenderHint(QPainter::Antialiasing);
  raster::paint_filled(p, QRectF(0, 0, w, h), [&](QPainter& q) {
    q.save();
    q.translate(cat_origin(w, h));
    const double s = draw_scale(look->scale, w, zoom);
    q.scale(s, s);
    pet::draw_pet(q, *look, m.t, m.blink > 0, std::min(1.0, m.purr));
    if (m.eat > 0) paint_bowl(q, m.eat);
    // Sparkles and hearts hold widget coordinates, so the cat's transform has to go first.
    q.restore();
    if (m.sparkle > 0) paint_sparkles(q, m, w, h);
    paint_hearts(q, m.hearts);
  });
}

}  // namespace korvane::pet_view
