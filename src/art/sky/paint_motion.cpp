/*
 * Draws the sky's small moving things from their records, each as a few curves around a local
 * origin. Birds and leaves are placed by fractions of the sky's size, hearts in pixels, and the
 * ball by a fraction across and pixels down.
 */
#include "art/sky/paint_motion.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::sky {

// Wing tips swing 0.65 * s above and below the body. The caller's brush must be empty, because
// drawPath would fill the wings too.
void draw_bird(QPainter& p, const Bird& b, double w, double h, double t) {
  const double s = b.s;
  const double tip = -s * 0.65 * std::sin(t * b.f + b.ph);
  p.save();
  p.translate(b.x * w, b.y * h);
  QPainterPath path(QPointF(-s, tip));
  path.quadTo(-s * 0.45, -s * 0.4, 0, 0);
  path.quadTo(s * 0.45, -s * 0.4, s, tip);
  p.drawPath(path);
  p.restore();
}

// Here life is the time left: 0.3 gives 0.5. Clamping keeps setAlphaF within its range.
double heart_alpha(double life) {
  return std::clamp(life / 0.6, 0.0, 1.0);
}

void draw_hearts(QPainter& p, const std::vector<Heart>& hearts) {
  p.setPen(Qt::NoPen);
  for (const Heart& ht : hearts) {
    QColor col("#F472B6");
    col.setAlphaF(heart_alpha(ht.life));
    p.setBrush(col);
    const double x = ht.x, y = ht.y;
    QPainterPath path(QPointF(x, y + 3.78));
    path.cubicTo(x - 6.72, y - 0.84, x - 2.52, y - 5.46, x, y - 1.68);
    path.cubicTo(x + 2.52, y - 5.46, x + 6.72, y - 0.84, x, y + 3.78);
    p.drawPath(path);
  }
}

double ball_alpha(double life) {
  return std::clamp(life / 0.8, 0.0, 1.0);
}

double ball_radius(double cat_scale) {
  return 4.2 * cat_scale / BASE_CAT_SCALE;
}

void draw_ball(QPainter& p, const Ball& b, double w, double cat_scale) {
  const double a = ball_alpha(b.life);
  QColor col("#E85D75");
  col.setAlphaF(a);
  QColor line("#B83A55");
  line.setAlphaF(a);
  const double r = ball_radius(cat_scale);
  p.save();
  // Subtracting the radius keeps the ball's lowest point at b.y + 4 whatever the cat scale.
  p.translate(b.x * w, b.y + 4 - r);
  p.rotate(b.rot);
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawEllipse(QPointF(0, 0), r, r);
  p.setPen(QPen(line, 1.0));
  p.setBrush(Qt::NoBrush);
  // Qt takes arc angles in sixteenths of a degree, hence the factor 16.
  p.drawArc(QRectF(-0.9 * r, -1.6 * r, 1.8 * r, 2.4 * r), 200 * 16, 140 * 16);
  p.drawArc(QRectF(-1.4 * r, -0.6 * r, 2.4 * r, 2.0 * r), 20 * 16, 140 * 16);
  p.drawLine(QPointF(0.7 * r, 0.7 * r), QPointF(1.9 * r, 1.2 * r));
  p.restore();
}

// Runs from 1 at 0 degrees to 0.55 at 45 and back to 1 at 90.
double leaf_width_factor(double rot) {
  return 0.55 + 0.45 * std::abs(std::cos(2 * rot * std::numbers::pi / 180.0));
}

void draw_leaf(QPainter& p, const Leaf& lf, double w, double h, const std::vector<QColor>& cols) {
  const double s = lf.s;
  // An index outside the palette, negative ones included, throws here, before the painter's state
  // is saved.
  const QColor col = cols.at(static_cast<std::size_t>(lf.col));
  p.save();
  p.translate(lf.x * w, lf.y * h);
  p.rotate(lf.rot);
  // Scaling after the rotation narrows the leaf across its own vein, not across the screen.
  p.scale(1.0, leaf_width_factor(lf.rot));
  QPainterPath leaf(QPointF(-s, 0));
  leaf.quadTo(0, -0.75 * s, s, 0);
  leaf.quadTo(0, 0.75 * s, -s, 0);
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(leaf);
  p.setPen(QPen(col.darker(135), 1));
  p.drawLine(QPointF(-0.85 * s, 0), QPointF(0.9 * s, 0));
  p.restore();
}

}  // namespace korvane::sky
