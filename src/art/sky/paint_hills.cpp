/*
 * Computes the scenery outlines from the sky's size: hill_y gives the crest of a row, HillOutlines
 * samples it into closed shapes kept for the last size asked, and mountain_shapes feeds
 * draw_mountains. Heights follow the sky while crest swings and mountain widths stay in pixels.
 */
#include "art/sky/paint_hills.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::sky {

// A row outside 0 to 2 is clamped, and widths below 1 count as 1 so the division holds. For k = 1,
// x = 0, h = 700 the crest is 532 - 12 * sin(1.7), about 520.
double hill_y(int k, double x, double w, double h) {
  const HillRow& row = HILLS[static_cast<std::size_t>(std::clamp(k, 0, 2))];
  const double u = x / std::max(1.0, w);
  const double pi = std::numbers::pi;
  return h * row.base -
         row.amp * (std::sin(pi * row.waves * u + row.shift) + 0.35 * std::sin(2.7 * pi * row.waves * u));
}

// A call with another size replaces the stored paths, so references to single paths from an
// earlier call dangle.
const std::vector<QPainterPath>& HillOutlines::paths(int w, int h) {
  const QSize size(w, h);
  if (size_ && *size_ == size) return paths_;
  constexpr int steps = 48;
  std::vector<QPainterPath> made;
  for (int k = 0; k < static_cast<int>(HILLS.size()); ++k) {
    QPainterPath path(QPointF(0, h));
    for (int i = 0; i <= steps; ++i) {
      const double x = static_cast<double>(w) * i / steps;
      path.lineTo(x, hill_y(k, x, w, h));
    }
    path.lineTo(w, h);
    path.closeSubpath();
    made.push_back(std::move(path));
  }
  paths_ = std::move(made);
  size_ = size;
  ++builds_;
  return paths_;
}

std::array<MountainShape, 2> mountain_shapes(double w, double h) {
  const double base = 0.7 * h;
  struct Peak {
    double px, py, half;
  };
  // Half-widths are pixels, so the bodies overlap only when 0.09 * w is under 147. The second
  // mountain is painted later and covers the first there.
  const std::array<Peak, 2> peaks{{{0.3 * w, 0.44 * h, 85}, {0.39 * w, 0.52 * h, 62}}};
  std::array<MountainShape, 2> out;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const auto [px, py, half] = peaks[i];
    out[i].body = QPolygonF({{px - half, base},
                             {px - 0.35 * half, py + 0.35 * (base - py)},
                             {px, py},
                             {px + 0.3 * half, py + 0.28 * (base - py)},
                             {px + half, base}});
    const double d = 0.24 * (base - py);
    out[i].cap = QPolygonF({{px, py},
                            {px + 0.24 * half, py + 0.95 * d},
                            {px + 0.06 * half, py + 0.7 * d},
                            {px - 0.12 * half, py + 1.05 * d},
                            {px - 0.23 * half, py + 0.9 * d}});
  }
  return out;
}

void draw_mountains(QPainter& p, double w, double h, const QColor& body, const QColor& snow) {
  p.setPen(Qt::NoPen);
  for (const MountainShape& m : mountain_shapes(w, h)) {
    QPainterPath b;
    b.addPolygon(m.body);
    b.closeSubpath();
    p.setBrush(body);
    p.drawPath(b);
    QPainterPath c;
    c.addPolygon(m.cap);
    c.closeSubpath();
    p.setBrush(snow);
    p.drawPath(c);
  }
}

}  // namespace korvane::sky
