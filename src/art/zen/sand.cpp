/*
 * Draws the sand, the rake's strokes, and the wavy outline and shadow that other painters build
 * on. paint_sand and paint_rake paint straight onto the given painter and change its pen, while
 * soft_shadow restores what it changes. Random draws are made one per statement, so that their
 * order, and with it the picture, is fixed.
 */
#include "art/zen/sand.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "core/zen/garden.h"

namespace korvane::zen {

namespace {

struct Grains {
  QColor rgb;
  int count;
  int alpha_max;
};

}  // namespace

void paint_sand(QPainter& p) {
  p.fillRect(QRectF(0, 0, W, H), QColor("#E8DCC0"));
  p.setPen(Qt::NoPen);
  QRadialGradient glow(QPointF(0.42 * W, 0.38 * H), 0.75 * W);
  glow.setColorAt(0, QColor(255, 248, 228, 70));
  glow.setColorAt(0.6, QColor(255, 248, 228, 0));
  glow.setColorAt(1, QColor(150, 120, 80, 40));
  p.setBrush(glow);
  p.drawRect(QRectF(0, 0, W, H));
  // The fixed seed gives the same grains on each call; reordering the families or the draws below
  // would move them.
  Mt19937 rnd(11);
  const Grains families[] = {
      {QColor(120, 100, 70), 4200, 34}, {QColor(255, 255, 255), 3800, 60}, {QColor(175, 145, 100), 1600, 40}};
  for (const Grains& g : families)
    for (int i = 0; i < g.count; ++i) {
      QColor c = g.rgb;
      c.setAlpha(static_cast<int>(rnd.randint(10, g.alpha_max)));
      p.setBrush(c);
      const double s = rnd.uniform(0.8, 1.9);
      const double x = rnd.uniform(0, W);
      const double y = rnd.uniform(0, H);
      p.drawEllipse(QPointF(x, y), 0.6 * s, 0.6 * s);
    }
}

void paint_rake(QPainter& p, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  double n = std::hypot(dx, dy);
  // A step of no length would divide by zero. With n = 1 the normal is (0, 0), and all tines fall
  // on the same point.
  if (n == 0) n = 1.0;
  const double nx = -dy / n, ny = dx / n;
  struct Line {
    QPen pen;
    double d;
  };
  auto make = [](QColor c, double width, Qt::PenCapStyle cap) {
    QPen pen(c, width);
    pen.setCapStyle(cap);
    return pen;
  };
  // Painted in this order, so the groove covers part of the band. For a stroke to the right the
  // normal points down: the band lies 0.6 below the tine and the ridge 2 above.
  const Line lines[] = {{make(QColor(222, 209, 181), 4.6, Qt::FlatCap), 0.6},
                        {make(QColor(197, 183, 154), 2.4, Qt::RoundCap), 0.0},
                        {make(QColor(244, 237, 223), 1.2, Qt::RoundCap), -2.0}};
  // The three lines of a tine lie within 2.9 units of it and the tines are 7 apart, so two tines
  // never reach the same pixel: one pen's five lines drawn at once leave the pixels that tine
  // after tine would, at a fifth of the pen changes and strokes.
  const double half = (TINES - 1) / 2.0;
  for (const Line& l : lines) {
    QLineF tines[TINES];
    for (int k = 0; k < TINES; ++k) {
      // Centres the tines on the stroke, at -14, -7, 0, 7 and 14 before the line's own offset.
      const double s = (k - half) * TINE_GAP + l.d;
      tines[k] = QLineF(QPointF(x1 + nx * s, y1 + ny * s), QPointF(x2 + nx * s, y2 + ny * s));
    }
    p.setPen(l.pen);
    p.drawLines(tines, TINES);
  }
}

QPainterPath noisy(Mt19937& rnd, double rx, double ry, double amp, double flat, int n) {
  double ph[4], wt[4];
  // Whole numbers of waves per turn make the outline meet itself without a step.
  for (int f = 2; f <= 5; ++f) {
    ph[f - 2] = rnd.uniform(0, TAU);
    const double u = rnd.uniform(0.6, 1.2);
    wt[f - 2] = amp / std::pow(f, 0.8) * u;
  }
  QPainterPath path;
  for (int i = 0; i < n; ++i) {
    const double a = i * TAU / n;
    double k = 1.0;
    for (int f = 2; f <= 5; ++f) k += wt[f - 2] * std::sin(f * a + ph[f - 2]);
    const double x = std::cos(a) * rx * k;
    double y = std::sin(a) * ry * k;
    if (y > 0) y *= (1 - flat);
    if (i == 0)
      path.moveTo(x, y);
    else
      path.lineTo(x, y);
  }
  path.closeSubpath();
  return path;
}

void soft_shadow(QPainter& p, double cx, double cy, double rx, double ry, int alpha) {
  p.save();
  p.translate(cx, cy);
  // A circle squeezed vertically makes the gradient elliptic as well. rx must not be 0.
  p.scale(1, ry / rx);
  QRadialGradient g(QPointF(0, 0), rx);
  g.setColorAt(0, QColor(45, 35, 20, alpha));
  g.setColorAt(0.55, QColor(45, 35, 20, alpha / 2));
  g.setColorAt(1, QColor(45, 35, 20, 0));
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), rx, rx);
  p.restore();
}

}  // namespace korvane::zen
