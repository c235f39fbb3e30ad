#include "art/cat/outline.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace korvane::pet {
namespace {

// The largest angle one straight piece of a rounded corner or end turns through, whatever its size.
constexpr double MAX_STEP = std::numbers::pi / 4;

// The points of one subpath, curves followed by straight pieces; a closed one does not repeat its
// first point at the end.
struct Run {
  std::vector<QPointF> pts;
  bool closed = false;
};

// std::hypot guards against overflow that lengths of a few hundred units never reach, at several
// times the cost.
double norm(const QPointF& v) {
  return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

void add_point(std::vector<QPointF>& pts, const QPointF& at) {
  if (pts.empty() || std::abs(pts.back().x() - at.x()) + std::abs(pts.back().y() - at.y()) > 1e-7)
    pts.push_back(at);
}

// A cubic of control-polygon length L is cut into about 0.4√(L / tol) pieces: for any circular arc
// that keeps the pieces within tol of the curve, whatever its radius.
void add_cubic(std::vector<QPointF>& pts, const QPointF& p0, const QPointF& c1, const QPointF& c2,
               const QPointF& p3, double tol) {
  const double len = norm(c1 - p0) + norm(c2 - c1) + norm(p3 - c2);
  const int n = std::clamp(int(std::ceil(0.4 * std::sqrt(len / tol))), 2, 64);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, s = 1 - t;
    add_point(pts, s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3);
  }
}

std::vector<Run> runs_of(const QPainterPath& path, double tol) {
  std::vector<Run> runs;
  QPointF at;
  const int n = path.elementCount();
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo() || runs.empty()) {
      runs.push_back({{QPointF(e)}, false});
    } else if (e.isLineTo()) {
      add_point(runs.back().pts, e);
    } else if (e.isCurveTo() && i + 2 < n) {
      add_cubic(runs.back().pts, at, e, path.elementAt(i + 1), path.elementAt(i + 2), tol);
      i += 2;
    }
    at = path.elementAt(i);
  }
  for (Run& r : runs) {
    const QPointF d = r.pts.front() - r.pts.back();
    if (r.pts.size() > 2 && std::abs(d.x()) + std::abs(d.y()) < 1e-6) {
      r.pts.pop_back();
      r.closed = true;
    }
  }
  return runs;
}

double signed_area(const std::vector<QPointF>& pts) {
  double a = 0;
  for (size_t i = 0, n = pts.size(); i < n; ++i) {
    const QPointF &p = pts[i], &q = pts[(i + 1) % n];
    a += p.x() * q.y() - q.x() * p.y();
  }
  return a / 2;
}

QPointF unit(const QPointF& v) {
  const double len = norm(v);
  return len > 0 ? v / len : QPointF(1, 0);
}

// The closed loop `pts` moved by d along each piece's right-hand normal (x, y) → (y, −x). Where
// the moved pieces part, an arc round the corner joins them; where they cross, their crossing
// point does.
QPolygonF offset_loop(const std::vector<QPointF>& pts, double d, double tol,
                      Qt::PenJoinStyle join = Qt::RoundJoin) {
  // Pieces of an arc of radius |d| turning through `step` stay within tol of it.
  const double step = std::min(MAX_STEP, 2 * std::acos(std::max(0.0, 1 - tol / std::abs(d))));
  const double cos_step = std::cos(step);
  QPolygonF out;
  const size_t n = pts.size();
  out.reserve(int(2 * n + 32));
  for (size_t i = 0; i < n; ++i) {
    const QPointF& at = pts[i];
    const QPointF u1 = unit(at - pts[(i + n - 1) % n]), u2 = unit(pts[(i + 1) % n] - at);
    const QPointF n1(u1.y(), -u1.x()), n2(u2.y(), -u2.x());
    const double cross = u1.x() * u2.y() - u1.y() * u2.x(), dot = QPointF::dotProduct(u1, u2);
    const bool reverses = std::abs(cross) < 1e-9 && dot < 0;
    // A corner of a followed curve turns so little that the moved pieces' crossing lies within a
    // hair of the arc: one point does.
    const bool sharp = reverses || dot < cos_step;
    if (sharp && cross * d > 0 && join == Qt::BevelJoin) {
      out << at + d * n1 << at + d * n2;
    } else if (sharp && (cross * d > 0 || reverses)) {
      const double turn = reverses ? (d > 0 ? std::numbers::pi : -std::numbers::pi) : std::atan2(cross, dot);
      const int steps = std::max(1, int(std::ceil(std::abs(turn) / step)));
      const double c = std::cos(turn / steps), s = std::sin(turn / steps);
      QPointF r = d * n1;
      out << at + r;
      for (int k = 1; k <= steps; ++k) {
        r = QPointF(r.x() * c - r.y() * s, r.x() * s + r.y() * c);
        out << at + r;
      }
    } else if (1 + dot > 0.1) {
      out << at + d * (n1 + n2) / (1 + dot);
    } else {
      out << at + d * n1 << at + d * n2;
    }
  }
  return out;
}

// The loop that runs along an open subpath and back again: moved outward it is the band of a
// round pen, its two turnings back the round ends.
std::vector<QPointF> there_and_back(const std::vector<QPointF>& pts) {
  std::vector<QPointF> loop(pts);
  for (size_t i = pts.size() - 1; i-- > 1;) loop.push_back(pts[i]);
  return loop;
}

QPainterPath traced_offset(const QPainterPath& path, double d, Qt::PenJoinStyle join, double tol) {
  QPainterPath out;
  out.setFillRule(Qt::WindingFill);
  for (const Run& r : runs_of(path, tol)) {
    if (r.pts.size() < 3) continue;
    out.addPolygon(offset_loop(r.pts, signed_area(r.pts) > 0 ? d : -d, tol, join));
    out.closeSubpath();
  }
  return out;
}

QPainterPath traced_stroke(const QPainterPath& path, double h, double tol) {
  QPainterPath out;
  out.setFillRule(Qt::WindingFill);
  for (const Run& r : runs_of(path, tol)) {
    if (r.pts.size() == 1) continue;  // as Qt's pen, a line of no length paints nothing
    if (!r.closed) {
      out.addPolygon(offset_loop(there_and_back(r.pts), h, tol));
      out.closeSubpath();
      continue;
    }
    // A ring: the grown loop, and the shrunk one run the other way round.
    const double outward = signed_area(r.pts) > 0 ? h : -h;
    out.addPolygon(offset_loop(r.pts, outward, tol));
    out.closeSubpath();
    QPolygonF inner = offset_loop(r.pts, -outward, tol);
    std::reverse(inner.begin(), inner.end());
    out.addPolygon(inner);
    out.closeSubpath();
  }
  return out;
}

// Most shapes of a drawing come back unchanged from one frame to the next (a head, an ear, a lid
// that does not move): the outlines traced last are kept, each thread its own, and one asked for
// again with the very same path, distance, join and tolerance is handed back as it was traced.
class Traced {
 public:
  template <typename Trace>
  QPainterPath get(const QPainterPath& path, int kind, double d, double tol, const Trace& trace) {
    const uint64_t key = hash(path, kind, d, tol);
    ++clock_;
    for (Entry& e : kept_) {
      if (e.key == key && e.kind == kind && e.d == d && e.tol == tol && same(e.path, path)) {
        e.used = clock_;
        return e.out;
      }
    }
    QPainterPath out = trace();
    Entry fresh{key, kind, d, tol, path, out, clock_};
    if (kept_.size() < KEPT) {
      kept_.push_back(std::move(fresh));
    } else {
      const auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
      *oldest = std::move(fresh);
    }
    return out;
  }

 private:
  // About twice the outlines of the most dressed cat, with its book and cushion.
  static constexpr size_t KEPT = 160;
  struct Entry {
    uint64_t key;
    int kind;
    double d, tol;
    QPainterPath path, out;
    uint64_t used;
  };

  static uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
  static uint64_t hash(const QPainterPath& path, int kind, double d, double tol) {
    uint64_t h =
        mix(mix(mix(static_cast<uint64_t>(kind), std::bit_cast<uint64_t>(d)), std::bit_cast<uint64_t>(tol)),
            static_cast<uint64_t>(path.fillRule()));
    for (int i = 0, n = path.elementCount(); i < n; ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      h = mix(mix(mix(h, static_cast<uint64_t>(e.type)), std::bit_cast<uint64_t>(e.x)),
              std::bit_cast<uint64_t>(e.y));
    }
    return h;
  }
  // Equal element for element, to the last bit of every coordinate.
  static bool same(const QPainterPath& a, const QPainterPath& b) {
    const int n = a.elementCount();
    if (n != b.elementCount() || a.fillRule() != b.fillRule()) return false;
    for (int i = 0; i < n; ++i) {
      const QPainterPath::Element x = a.elementAt(i), y = b.elementAt(i);
      if (x.type != y.type || x.x != y.x || x.y != y.y) return false;
    }
    return true;
  }

  std::vector<Entry> kept_;
  uint64_t clock_ = 0;
};

Traced& traced() {
  thread_local Traced t;
  return t;
}

}  // namespace

double tolerance(const QPainter& p) {
  const QTransform m = p.deviceTransform();
  const double scale = std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21()));
  return scale > 0 ? std::min(FINE, PIXEL_TOLERANCE / scale) : FINE;
}

QPainterPath offset_outline(const QPainterPath& path, double d, Qt::PenJoinStyle join, double tol) {
  if (d == 0) return path;
  return traced().get(path, join == Qt::BevelJoin ? 1 : 0, d, tol,
                      [&] { return traced_offset(path, d, join, tol); });
}

QPainterPath stroke_area(const QPainterPath& path, double w, double tol) {
  const double h = w / 2;
  if (h <= 0) {
    QPainterPath none;
    none.setFillRule(Qt::WindingFill);
    return none;
  }
  return traced().get(path, 2, h, tol, [&] { return traced_stroke(path, h, tol); });
}

void fill_outlined(QPainter& p, const QPainterPath& shape, const QColor& line, double w, const QBrush& fill,
                   Qt::PenJoinStyle join) {
  p.setPen(Qt::NoPen);
  p.setBrush(line);
  const double tol = tolerance(p);
  p.drawPath(offset_outline(shape, w / 2, join, tol));
  p.setBrush(fill);
  p.drawPath(offset_outline(shape, -w / 2, join, tol));
}

void ellipse_outlined(QPainter& p, const QPointF& c, double rx, double ry, const QColor& line, double w,
                      const QBrush& fill) {
  const double h = w / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(line);
  p.drawEllipse(c, rx + h, ry + h);
  p.setBrush(fill);
  if (rx > h && ry > h) p.drawEllipse(c, rx - h, ry - h);
}

void rounded_outlined(QPainter& p, const QRectF& r, double radius, const QColor& line, double w,
                      const QBrush& fill) {
  const double h = w / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(line);
  p.drawRoundedRect(r.adjusted(-h, -h, h, h), radius + h, radius + h);
  p.setBrush(fill);
  const QRectF inner = r.adjusted(h, h, -h, -h);
  if (inner.width() > 0 && inner.height() > 0)
    p.drawRoundedRect(inner, std::max(0.0, radius - h), std::max(0.0, radius - h));
}

void round_line(QPainter& p, const QPointF& a, const QPointF& b, const QColor& col, double w) {
  QPainterPath line(a);
  line.lineTo(b);
  round_stroke(p, line, col, w);
}

void round_stroke(QPainter& p, const QPainterPath& path, const QColor& col, double w) {
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(stroke_area(path, w, tolerance(p)));
}

}  // namespace korvane::pet
