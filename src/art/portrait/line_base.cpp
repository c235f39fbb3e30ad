/*
 * Turns paths into point lists and point lists into pencil strokes, and builds the washes, skin,
 * face outline and neck on top of that. A path goes through `_path_pts` to become points, `sketch`
 * adds wobble and overshoot and returns paths with pens, and `sk` paints those. Fills have to come
 * before strokes, since a fill covers what is under it. The painter's pen and brush are left
 * changed by these calls.
 */
#include "art/portrait/line_base.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "art/portrait/coverage.h"
#include "art/portrait/ink_base.h"
#include "core/random/mt19937.h"

namespace korvane::line {

std::vector<SketchPass> sketch(std::span<const QPointF> pts, double w, int seed, const QColor& col,
                               int passes, double overshoot) {
  std::vector<SketchPass> out;
  const std::size_t n = pts.size();
  if (n < 2) return out;
  // The generator's key is the seed's magnitude; the portrait's seeds are small.
  const long long key = static_cast<long long>(seed) * 7919 + static_cast<long long>(n);
  // One generator serves all passes, so the second pass wobbles differently from the first. Seed
  // 11 with 6 points gives key 87115. The order of the draws below fixes the picture: adding or
  // swapping one changes the strokes.
  Mt19937 rnd(static_cast<uint32_t>(key < 0 ? -key : key));
  const QPointF p0 = pts[0], p1 = pts[1], pa = pts[n - 2], pb = pts[n - 1];
  double d0 = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
  double d1 = std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
  // Two equal end points give no direction. Their difference is zero too, so dividing by 1 leaves
  // that end without overshoot instead of producing NaN.
  if (d0 == 0) d0 = 1;
  if (d1 == 0) d1 = 1;
  for (int k = 0; k < passes; ++k) {
    const double o0 = rnd.uniform(0, overshoot);
    const double o1 = rnd.uniform(0, overshoot);
    QPainterPath path(QPointF(p0.x() - (p1.x() - p0.x()) / d0 * o0, p0.y() - (p1.y() - p0.y()) / d0 * o0));
    // Only inner points wobble, by at most 0.28 on each axis; the ends move only along the stroke.
    // With two points this loop is skipped and just the overshoots vary.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double dx = rnd.uniform(-0.28, 0.28);
      const double dy = rnd.uniform(-0.28, 0.28);
      path.lineTo(pts[i].x() + dx, pts[i].y() + dy);
    }
    path.lineTo(pb.x() + (pb.x() - pa.x()) / d1 * o1, pb.y() + (pb.y() - pa.y()) / d1 * o1);
    QColor c = col;
    c.setAlphaF(k == 0 ? 0.9f : 0.45f);
    out.push_back({path, QPen(c, k == 0 ? w : 0.7 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)});
  }
  return out;
}

void sk(QPainter& p, std::span<const QPointF> pts, double w, int seed, const QColor& col, int passes,
        double overshoot) {
  for (const SketchPass& pass : sketch(pts, w, seed, col, passes, overshoot)) {
    p.setBrush(Qt::NoBrush);
    if (!ink::paint_round_stroke(p, pass.path, pass.pen)) {
      p.setPen(pass.pen);
      p.drawPath(pass.path);
    }
    // Set here as well so that the painter ends with the same pen whichever way the pass was
    // painted.
    p.setPen(pass.pen);
  }
}

void sk_line(QPainter& p, QPointF a, QPointF b, double w, int seed, const QColor& col, int passes,
             double overshoot) {
  const QPointF pts[] = {a, b};
  sk(p, pts, w, seed, col, passes, overshoot);
}

namespace {

// One drawn segment of a path: a straight line or a cubic curve (a line keeps its end points as
// both controls), with its length as the path measures it.
struct Segment {
  QPointF a, c1, c2, b;
  bool curve;
  double length;
};

std::vector<Segment> segments(const QPainterPath& path) {
  std::vector<Segment> out;
  QPointF at;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      at = e;
    } else if (e.isLineTo()) {
      out.push_back({at, at, e, e, false, QLineF(at, e).length()});
      at = e;
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      // A cubic takes three elements, so all are read here and the index then skips the last two.
      // A move adds no segment, so a gap between two outlines counts for no length.
      const QPointF c2 = path.elementAt(i + 1), b = path.elementAt(i + 2);
      QPainterPath one(at);
      one.cubicTo(e, c2, b);
      out.push_back({at, e, c2, b, true, one.length()});
      at = b;
      i += 2;
    }
  }
  return out;
}

QPointF point_on(const Segment& s, double t) {
  if (!s.curve) return s.a + (s.b - s.a) * t;
  const double m = 1 - t;
  const QPointF ab = s.a * m + s.c1 * t, bc = s.c1 * m + s.c2 * t, cd = s.c2 * m + s.b * t;
  const QPointF abc = ab * m + bc * t, bcd = bc * m + cd * t;
  return abc * m + bcd * t;
}

}  // namespace

// The points at equal fractions of the path's length. The segments are measured once, so a long
// outline costs one pass rather than one pass per point.
std::vector<QPointF> _path_pts(const QPainterPath& path, double step) {
  const std::vector<Segment> segs = segments(path);
  double total = 0;
  for (const Segment& s : segs) total += s.length;
  // The step must be above zero. A length of 10 at step 1.6 gives 6, raised to 8, hence nine
  // points 1.25 apart.
  const int n = std::max(8, static_cast<int>(total / step));
  std::vector<QPointF> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  // With no segments the length is 0 and n is 8, so nine copies of one point come back. The loop
  // below would index an empty vector.
  if (segs.empty()) {
    out.assign(static_cast<std::size_t>(n) + 1, path.isEmpty() ? QPointF() : QPointF(path.elementAt(0)));
    return out;
  }
  // The wanted length only grows, so k never moves back. With segments of 6 and 10 and n = 8, i =
  // 4 wants 8: the first segment is passed and t is (8 − 6) / 10 = 0.2.
  std::size_t k = 0;
  double before = 0;  // length of the segments ahead of segs[k]
  for (int i = 0; i <= n; ++i) {
    const double want = total * (static_cast<double>(i) / n);
    while (k + 1 < segs.size() && before + segs[k].length < want) before += segs[k++].length;
    const double t = segs[k].length > 0 ? (want - before) / segs[k].length : 0;
    out.push_back(point_on(segs[k], std::clamp(t, 0.0, 1.0)));
  }
  return out;
}

QColor _wash(const QColor& col) {
  const double v = ink::_lum(col);
  if (v < 70) return QColor("#CFCFCF");
  if (v < 150) return QColor("#E6E6E6");
  return PAPER;
}

void _fill(QPainter& p, const QPainterPath& path, const QColor& col) {
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(path);
}

void _skin(QPainter& p, const AvatarLook& lk, const QPainterPath& path) {
  _fill(p, path, PAPER);
  const double v = ink::_lum(lk.skin);
  if (v < 205) {
    const QColor grey("#9A9A9A");
    ink::dots(p, path,
              v < 150 ? ink::DotOptions{.gap = 3.2, .r = 0.42, .col = grey}
                      : ink::DotOptions{.gap = 4.0, .r = 0.36, .col = grey});
  }
}

QPainterPath _face_path() {
  QPainterPath path(QPointF(58, 56));
  path.cubicTo(57, 28, 103, 28, 102, 56);
  // The skull curve already ends beside FACE_R[0], so the right jaw starts at its second point.
  // The left jaw is walked backwards from index 4, leaving out the chin both tables share. Testing
  // before the decrement lets the unsigned index reach 0 and stop.
  for (std::size_t i = 1; i < FACE_R.size(); ++i) path.lineTo(FACE_R[i]);
  for (std::size_t i = FACE_L.size() - 1; i-- > 0;) path.lineTo(FACE_L[i]);
  path.closeSubpath();
  return path;
}

void _neck(QPainter& p, const AvatarLook& lk) {
  _skin(p, lk, ink::_poly({QPointF(70.5, 96), QPointF(89.5, 96), QPointF(91, 118), QPointF(69, 118)}));
  sk(p, ink::_bez({QPointF(71, 99), QPointF(70.4, 110), QPointF(69, 118)}), 1.0, 1);
  sk(p, ink::_bez({QPointF(89, 99), QPointF(89.6, 110), QPointF(91, 118)}), 1.0, 2);
  sk(p, ink::_bez({QPointF(72, 104), QPointF(80, 109), QPointF(88, 104)}), 0.6, 3, SOFT);
}

}  // namespace korvane::line
