/*
 * Builds portrait pictures from fixed shapes in a 160-unit frame and from ink strokes, hatching
 * and dots laid on them. Curves go from control points through _bez to sample lists, which
 * stroke_path widens into filled polygons. hatch and dots compute their geometry in portrait
 * coordinates, then paint it through a Coverage where device_box gives a box, else through the
 * painter's own clip. No state outlives a call, but stroke and _outline leave their pen and brush
 * on the painter, so a caller must set its own before the next shape.
 */
#include "art/portrait/ink_base.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "art/portrait/coverage.h"
#include "core/random/mt19937.h"

namespace korvane::ink {

// The sign of a bend follows the normal computed in lock: a tip below its roots bows left on
// screen for a positive bend, a tip above them bows right. The first six locks rise from the
// crown, two stick out at the sides and the last five fall over the forehead.
const std::array<Lock, 13> LOCKS_SPIKY{{
    {{55, 52}, {62, 42}, {42, 33}, 4},
    {{60, 42}, {70, 35}, {54, 16}, 4},
    {{67, 37}, {80, 33}, {70, 9}, -3},
    {{78, 33}, {91, 35}, {93, 10}, -4},
    {{88, 36}, {99, 42}, {113, 19}, -5},
    {{97, 43}, {105, 53}, {121, 38}, -4},
    {{53, 60}, {56, 50}, {43, 63}, 3},
    {{104, 50}, {107, 61}, {117, 64}, -3},
    {{57, 50}, {68, 47}, {60, 67}, -4},
    {{66, 47}, {78, 46}, {70, 70}, -4},
    {{76, 46}, {88, 47}, {84, 78}, 5},
    {{86, 47}, {97, 50}, {95, 66}, 4},
    {{95, 50}, {104, 55}, {104, 67}, 3},
}};
const std::array<Lock, 8> LOCKS_BOB{{
    {{53, 50}, {59, 46}, {50, 96}, 3},
    {{55, 58}, {61, 54}, {58, 100}, 2},
    {{101, 46}, {107, 50}, {110, 96}, -3},
    {{99, 54}, {105, 58}, {102, 100}, -2},
    {{58, 48}, {70, 45}, {63, 70}, -4},
    {{68, 45}, {81, 44}, {78, 80}, 5},
    {{79, 44}, {91, 46}, {90, 68}, 4},
    {{89, 46}, {101, 49}, {100, 62}, 3},
}};
const std::array<Lock, 6> LOCKS_BUN{{
    {{55, 52}, {61, 48}, {54, 86}, 4},
    {{99, 48}, {105, 52}, {106, 86}, -4},
    {{58, 49}, {70, 46}, {64, 70}, -4},
    {{68, 46}, {81, 45}, {77, 78}, 5},
    {{79, 45}, {91, 47}, {91, 66}, 4},
    {{89, 47}, {100, 50}, {100, 62}, 3},
}};
const std::array<Lock, 6> LOCKS_FRINGE_LONG{{
    {{55, 52}, {61, 48}, {52, 104}, 5},
    {{99, 48}, {105, 52}, {108, 104}, -5},
    {{58, 49}, {70, 46}, {64, 74}, -4},
    {{68, 46}, {81, 45}, {76, 86}, 5},
    {{79, 45}, {91, 47}, {92, 70}, 4},
    {{89, 47}, {100, 50}, {101, 64}, 3},
}};

double _lum(const QColor& c) {
  if (!c.isValid()) return 0.0;
  return (0.299 * c.red() + 0.587 * c.green()) + 0.114 * c.blue();
}
double _lum(const char* c) {
  return _lum(QColor(c));
}

std::string _tone(const QColor& col) {
  // Pure blue weighs 0.114 × 255 = 29.1 and is "noir", pure red 76.2 and "hachure"; pure green, at
  // 149.7, stays just under the limit of "blanc".
  const double v = _lum(col);
  if (v < 70) return "noir";
  if (v < 150) return "hachure";
  return "blanc";
}
std::string _tone(const char* col) {
  return _tone(QColor(col));
}

std::vector<QPointF> _bez(std::initializer_list<QPointF> pts, int n) {
  return _bez(std::span<const QPointF>(pts.begin(), pts.size()), n);
}

std::vector<QPointF> _bez(std::span<const QPointF> pts, int n) {
  // The loop below takes any count but three as a cubic and reads pts[3], and it divides by n, so
  // both are checked first.
  if ((pts.size() != 3 && pts.size() != 4) || n < 1)
    throw std::invalid_argument("a curve takes three or four points and at least one interval");
  std::vector<QPointF> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    // Dividing i by n, instead of adding up steps, makes t exactly 0 and 1 at the ends. Curves
    // that share a control point therefore meet exactly, and callers can drop the repeated sample
    // when joining them.
    const double t = static_cast<double>(i) / n;
    const double u = 1 - t;
    if (pts.size() == 3) {
      const double a = u * u, b = 2 * u * t, c = t * t;
      out.emplace_back(a * pts[0].x() + b * pts[1].x() + c * pts[2].x(),
                       a * pts[0].y() + b * pts[1].y() + c * pts[2].y());
    } else {
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out.emplace_back(a * pts[0].x() + b * pts[1].x() + c * pts[2].x() + d * pts[3].x(),
                       a * pts[0].y() + b * pts[1].y() + c * pts[2].y() + d * pts[3].y());
    }
  }
  return out;
}

// Walks the samples once, pushing each out to both sides along the local normal, and joins the two
// edges into one closed polygon. The taper goes by sample index, not by length, so unevenly spaced
// points stretch or shorten it. Fewer than two points give an empty path.
QPainterPath stroke_path(std::span<const QPointF> pts, double w, Taper taper) {
  const std::size_t n = pts.size();
  QPainterPath path;
  if (n < 2) return path;
  std::vector<QPointF> left, right;
  left.reserve(n);
  right.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The direction at a sample runs from its previous to its next neighbour; at the ends the
    // sample itself stands in for the missing one.
    const QPointF a = pts[i == 0 ? 0 : i - 1], b = pts[std::min(n - 1, i + 1)];
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double d = std::hypot(dx, dy);
    // When both neighbours coincide the normal becomes zero instead of NaN, and the edges meet in
    // the sample.
    if (d == 0) d = 1.0;
    const double nx = -dy / d, ny = dx / d;
    const double t = static_cast<double>(i) / static_cast<double>(n - 1);
    double k = 1.0;
    // A zero taper is skipped, which avoids the division and keeps that end at full width.
    if (taper.start != 0 && t < taper.start) k = t / taper.start;
    if (taper.end != 0 && t > 1 - taper.end) k = std::min(k, (1 - t) / taper.end);
    // With w = 1.6 and a taper of 0.25, the third of 17 samples has t = 0.125 and k = 0.5, so hw =
    // 0.8 × 0.6 = 0.48.
    const double hw = std::max(0.1, w * 0.5 * (0.2 + 0.8 * k));
    left.emplace_back(pts[i].x() + nx * hw, pts[i].y() + ny * hw);
    right.emplace_back(pts[i].x() - nx * hw, pts[i].y() - ny * hw);
  }
  path.moveTo(left[0]);
  for (std::size_t i = 1; i < n; ++i) path.lineTo(left[i]);
  // The right edge runs backwards, so the outline goes round the stroke instead of crossing itself
  // between the ends.
  for (std::size_t i = n; i-- > 0;) path.lineTo(right[i]);
  path.closeSubpath();
  return path;
}

void stroke(QPainter& p, std::span<const QPointF> pts, double w, Taper taper, const QColor& col) {
  if (pts.size() < 2) return;
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(stroke_path(pts, w, taper));
}

void stroke_line(QPainter& p, QPointF a, QPointF b, double w, Taper taper, const QColor& col) {
  const QPointF pts[] = {a, b};
  stroke(p, pts, w, taper, col);
}

void in_portrait_frame(QPainter& p, const QColor& paper, double scale, const std::function<void()>& layers) {
  QPainterPath frame;
  frame.addEllipse(QPointF(80, 80), 78, 78);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(paper);
  p.drawPath(frame);
  // The clip is set before the transform, so the disc keeps its radius of 78 while the layers are
  // enlarged; intersecting keeps a clip of the caller's in force.
  p.setClipPath(frame, Qt::IntersectClip);
  // Read from the bottom up for a point: (80, 88) moves to the origin, is scaled and lands on (80,
  // 92). At a scale of 1.12, (80, 38) goes to 92 − 56 = 36.
  p.translate(80, 92);
  p.scale(scale, scale);
  p.translate(-80, -88);
  layers();
  p.restore();
}

QPainterPath hijab_back_path() {
  QPainterPath back(QPointF(40, 128));
  back.cubicTo(30, 90, 36, 24, 80, 22);
  back.cubicTo(124, 24, 130, 90, 120, 128);
  back.closeSubpath();
  return back;
}

QPainterPath hijab_frame_path() {
  QPainterPath frame(QPointF(54, 96));
  // The inner edge is drawn left to right over the face and the outer edge back again, so one
  // closed path forms a band with the face left open.
  frame.cubicTo(50, 60, 54, 38, 80, 36);
  frame.cubicTo(106, 38, 110, 60, 106, 96);
  frame.lineTo(114, 92);
  frame.cubicTo(120, 50, 108, 24, 80, 24);
  frame.cubicTo(52, 24, 40, 50, 46, 92);
  frame.closeSubpath();
  return frame;
}

QPainterPath hijab_drape_path() {
  QPainterPath drape(QPointF(56, 100));
  drape.cubicTo(66, 114, 94, 114, 104, 100);
  drape.lineTo(118, 126);
  drape.cubicTo(98, 140, 62, 140, 42, 126);
  drape.closeSubpath();
  return drape;
}

QPainterPath coat_path() {
  QPainterPath coat(QPointF(24, 164));
  coat.cubicTo(26, 128, 46, 117, 67, 113);
  coat.lineTo(93, 113);
  coat.cubicTo(114, 117, 134, 128, 136, 164);
  coat.closeSubpath();
  return coat;
}

QPainterPath collar_path() {
  // Two nested V shapes, with tips at y 133 and 127, leave a band between them. Its outer corners
  // are the coat's neckline corners, (67, 113) and (93, 113), so the two must move together.
  return _poly({QPointF(67, 113), QPointF(80, 133), QPointF(93, 113), QPointF(89, 113), QPointF(80, 127),
                QPointF(71, 113)});
}

const std::array<std::array<QPointF, 3>, 4> HIJAB_FOLDS{{{{{62, 112}, {58, 122}, {52, 132}}},
                                                         {{{80, 116}, {81, 126}, {79, 137}}},
                                                         {{{98, 112}, {102, 122}, {108, 132}}},
                                                         {{{64, 40}, {56, 60}, {56, 84}}}}};

std::vector<QPointF> stetho_tube() {
  std::vector<QPointF> tube = _bez({QPointF(67, 115), QPointF(57, 148), QPointF(82, 148)});
  const std::vector<QPointF> rise = _bez({QPointF(82, 148), QPointF(99, 148), QPointF(97, 130)});
  // The first sample of the rise repeats the last of the fall and is skipped. Both halves run
  // level at (82, 148), which keeps the bend free of a kink.
  tube.insert(tube.end(), rise.begin() + 1, rise.end());
  return tube;
}

std::vector<HatchLine> hatch_lines(const QPainterPath& clip, const HatchOptions& o) {
  std::vector<HatchLine> lines;
  // Written so that NaN is refused too; a gap that does not advance k would keep the loop below
  // running.
  if (!(o.gap > 0)) return lines;
  Mt19937 rng(o.seed);
  const QRectF rect = clip.boundingRect().adjusted(-4, -4, 4, 4);
  const QPointF c = rect.center();
  // Half the diagonal plus a margin lets lines laid out from the centre sweep the whole box at any
  // angle.
  const double span = std::hypot(rect.width(), rect.height()) / 2 + 2;
  const double angles[] = {o.angle, o.angle + 75};
  for (int pass = 0; pass < (o.cross ? 2 : 1); ++pass) {
    const double rad = angles[pass] * std::numbers::pi / 180.0;
    const double dx = std::cos(rad), dy = std::sin(rad);
    const double nx = -dy, ny = dx;
    for (double k = -span; k < span;) {
      // The order of the draws is part of the picture: offset, width, both half lengths, then the
      // step. Moving, adding or removing one changes every later line for a given seed. The offset
      // is not added to k, so its jitter does not build up from line to line.
      const double off = k + rng.uniform(-0.4, 0.4);
      const double ox = c.x() + nx * off, oy = c.y() + ny * off;
      const double width = o.w * rng.uniform(0.7, 1.2);
      const double s0 = rng.uniform(0.85, 1.0) * span;
      const double s1 = rng.uniform(0.85, 1.0) * span;
      lines.push_back({QLineF(ox - dx * s0, oy - dy * s0, ox + dx * s1, oy + dy * s1), width});
      k = k + o.gap * rng.uniform(0.85, 1.15);
    }
  }
  return lines;
}

void hatch(QPainter& p, const QPainterPath& clip, const HatchOptions& o) {
  if (!(o.gap > 0)) return;
  const std::vector<HatchLine> lines = hatch_lines(clip, o);
  if (const auto d = device_box(p, clip.boundingRect())) {
    if (d->box.isEmpty()) return;
    const QImage mask = clip_mask(p, *d, clip);
    Coverage cov(d->box.size(), p.testRenderHint(QPainter::Antialiasing));
    cov.limit_to(mask);
    for (const HatchLine& l : lines) {
      const QPointF a = d->to_box.map(l.line.p1()), b = d->to_box.map(l.line.p2());
      const double w = l.width * d->scale;
      // Widths are compared in device pixels, after scaling. A line of 0.6 units at a scale of 3
      // is 1.8 pixels wide and becomes a capsule of radius 0.9, whose round ends match the round
      // caps used below.
      if (w <= 1)
        cov.thin_line(a, b, w);
      else
        cov.capsule(a, b, w / 2);
    }
    draw_layer(p, *d, cov.image(o.col, mask));
    return;
  }
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  QPen pen(o.col, o.w, Qt::SolidLine, Qt::RoundCap);
  for (const HatchLine& l : lines) {
    pen.setWidthF(l.width);
    p.setPen(pen);
    p.drawLine(l.line);
  }
  p.restore();
}

std::vector<QPointF> dot_centres(const QRectF& rect, double gap) {
  std::vector<QPointF> out;
  if (!(gap > 0)) return out;
  int row = 0;
  // Rows 0.87 gaps apart, with every second row shifted by half a gap, put neighbours at nearly
  // equal distances: for a gap of 3.4, 2.96 down and 1.7 across make 3.41. Running past the right
  // and bottom edges keeps dots that are cut by the border.
  for (double y = rect.top(); y < rect.bottom() + gap; y += gap * 0.87, ++row)
    for (double x = rect.left() + (row % 2 ? gap / 2 : 0); x < rect.right() + gap; x += gap)
      out.emplace_back(x, y);
  return out;
}

void dots(QPainter& p, const QPainterPath& clip, const DotOptions& o) {
  if (!(o.gap > 0)) return;
  const std::vector<QPointF> centres = dot_centres(clip.boundingRect(), o.gap);
  if (const auto d = device_box(p, clip.boundingRect())) {
    if (d->box.isEmpty()) return;
    const QImage mask = clip_mask(p, *d, clip);
    Coverage cov(d->box.size(), p.testRenderHint(QPainter::Antialiasing));
    cov.limit_to(mask);
    for (const QPointF& c : centres) cov.disc(d->to_box.map(c), o.r * d->scale);
    draw_layer(p, *d, cov.image(o.col, mask));
    return;
  }
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  p.setPen(Qt::NoPen);
  p.setBrush(o.col);
  for (const QPointF& c : centres) p.drawEllipse(c, o.r, o.r);
  p.restore();
}

QPainterPath _poly(std::span<const QPointF> pts) {
  QPainterPath path;
  if (pts.empty()) return path;
  path.moveTo(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
  path.closeSubpath();
  return path;
}
QPainterPath _poly(std::initializer_list<QPointF> pts) {
  return _poly(std::span<const QPointF>(pts.begin(), pts.size()));
}

void _outline(QPainter& p, const QPainterPath& path, double w, const QColor& col) {
  const QPen pen(col, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // Set before drawing, since drawPath would otherwise fill the shape with whatever brush the last
  // primitive left.
  p.setBrush(Qt::NoBrush);
  if (!paint_round_stroke(p, path, pen)) {
    p.setPen(pen);
    p.drawPath(path);
  }
  // Set again so that the painter ends in the same state whichever way the stroke was painted.
  p.setPen(pen);
}

}  // namespace korvane::ink
