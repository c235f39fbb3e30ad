/*
 * Paints strokes and tells whether the eraser touches one. paint_stroke and hit read a record
 * through the same small accessors and then choose by its kind, so a change to a shape's geometry
 * has to be made in both. The painter carries its pen and brush from one stroke to the next, so
 * the order of the settings matters.
 */
#include "core/annotation/strokes.h"

#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "core/text/codepoints.h"

namespace korvane::annotation {

namespace {

// A reference to the shared empty array stands in for missing points, so callers can test empty()
// without copying.
const Json& points(const Stroke& st) {
  static const Json none = Json::array();
  const auto it = st.find("pts");
  return it != st.end() && it->is_array() ? *it : none;
}

double width_of(const Stroke& st, double fallback) {
  const auto it = st.find("w");
  return it == st.end() ? fallback : it->get<double>();
}

QString kind(const Stroke& st) {
  const auto it = st.find("t");
  return it != st.end() && it->is_string() ? text::qstr(it->get<std::string>()) : QString();
}

QString color_of(const Stroke& st) {
  return text::qstr(st.at("c").get<std::string>());
}

QPointF xy(const Json& pt) {
  return {pt.at(0).get<double>(), pt.at(1).get<double>()};
}

QStringList text_lines(const Stroke& st) {
  const auto it = st.find("s");
  const QString s = it != st.end() && it->is_string() ? text::qstr(it->get<std::string>()) : QString();
  return s.split('\n');
}

}  // namespace

QPen stroke_pen(const QString& color, double width, int alpha) {
  QColor c(color);
  c.setAlpha(alpha);
  QPen pen(c, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QPainterPath polyline(const Json& pts) {
  // Needs at least one point. With exactly one the path has no line to stroke, hence the separate
  // single-point branches in paint_stroke.
  QPainterPath path(xy(pts.at(0)));
  for (size_t i = 1; i < pts.size(); ++i) path.lineTo(xy(pts[i]));
  return path;
}

void paint_stroke(QPainter& p, const Stroke& st) {
  const QString t = kind(st);
  const Json& pts = points(st);
  const double w = width_of(st, 2);
  if (pts.empty()) return;
  // An earlier dot, arrow or text leaves its fill brush set, which would fill the next open line
  // or frame.
  p.setBrush(Qt::NoBrush);
  if (t == QStringLiteral("pen")) {
    if (pts.size() == 1) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(color_of(st)));
      p.drawEllipse(xy(pts[0]), w / 2, w / 2);
      return;
    }
    const bool constant = std::all_of(
        pts.begin(), pts.end(), [](const Json& pt) { return pt.size() < 3 || pt[2].get<double>() >= 0.999; });
    if (constant) {
      p.setPen(stroke_pen(color_of(st), w));
      p.drawPath(polyline(pts));
      return;
    }
    for (size_t i = 1; i < pts.size(); ++i) {
      const Json &a = pts[i - 1], &b = pts[i];
      // Width 4 with pressures 0.4 and 0.6 averages 0.5 and draws at 4 * (0.35 + 0.45) = 3.2; a
      // point without pressure makes the segment count as 1.0.
      const double pr = a.size() >= 3 && b.size() >= 3 ? (a[2].get<double>() + b[2].get<double>()) / 2 : 1.0;
      p.setPen(stroke_pen(color_of(st), w * (0.35 + 0.9 * pr)));
      p.drawLine(xy(a), xy(b));
    }
  } else if (t == QStringLiteral("hl")) {
    // The whole line goes down in one call: translucent segments drawn one by one would darken
    // where their round caps overlap.
    p.setPen(stroke_pen(color_of(st), w, 95));
    if (pts.size() == 1)
      p.drawPoint(xy(pts[0]));
    else
      p.drawPath(polyline(pts));
  } else if (t == QStringLiteral("arrow") || t == QStringLiteral("rect") || t == QStringLiteral("ellipse")) {
    if (pts.size() < 2) return;
    const QPointF a = xy(pts.front()), b = xy(pts.back());
    p.setPen(stroke_pen(color_of(st), w));
    const QRectF r = QRectF(a, b).normalized();
    if (t == QStringLiteral("rect")) {
      p.drawRoundedRect(r, w, w);
    } else if (t == QStringLiteral("ellipse")) {
      p.drawEllipse(r);
    } else {
      const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
      const double head = std::max(4.5 * w, 10.0);
      // Stops short of the tip, inside the head, so that the thick round end does not show beyond
      // the point.
      p.drawLine(a, QPointF(b.x() - std::cos(ang) * head * 0.8, b.y() - std::sin(ang) * head * 0.8));
      QPolygonF tri;
      tri << b << QPointF(b.x() - std::cos(ang - 0.45) * head, b.y() - std::sin(ang - 0.45) * head)
          << QPointF(b.x() - std::cos(ang + 0.45) * head, b.y() - std::sin(ang + 0.45) * head);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(color_of(st)));
      p.drawPolygon(tri);
    }
  } else if (t == QStringLiteral("text")) {
    const auto s = st.find("s");
    if (s == st.end() || !s->is_string() || s->get<std::string>().empty()) return;
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(std::max(6, int(w)));
    font.setBold(true);
    QPainterPath path;
    const QPointF o = xy(pts[0]);
    const QStringList lines = text_lines(st);
    for (int i = 0; i < lines.size(); ++i) path.addText(QPointF(o.x(), o.y() + i * w * 1.25), font, lines[i]);
    const QColor c(color_of(st));
    const QString halo = c.lightness() > 200 ? QStringLiteral("#111827") : QStringLiteral("#FFFFFF");
    // The halo goes first and the fill covers its inner half: at width 20 the outline is 4 wide,
    // of which 2 show around the letters.
    p.setPen(stroke_pen(halo, std::max(2.0, w / 5), 210));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
  }
}

double seg_dist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, n = dx * dx + dy * dy;
  // k is the projection of P along AB, held to the segment. From (13, 4) to the segment (0,
  // 0)-(10, 0), k is 1.3, cut to 1, and the distance is 5. Equal ends take k = 0 to avoid dividing
  // by zero.
  const double k = n == 0 ? 0 : std::max(0.0, std::min(1.0, ((px - ax) * dx + (py - ay) * dy) / n));
  return std::hypot(px - (ax + k * dx), py - (ay + k * dy));
}

bool hit(const Stroke& st, double x, double y, double tol) {
  const Json& pts = points(st);
  const QString t = kind(st);
  // Points lie on the middle of the line, so half the width moves the tolerance out to its painted
  // edge.
  tol += width_of(st, 2) / 2;
  if (pts.empty()) return false;
  if (t == QStringLiteral("text")) {
    const double w = width_of(st, 10);
    const QStringList lines = text_lines(st);
    qsizetype longest = 0;
    for (const auto& l : lines) longest = std::max(longest, qsizetype(text::to_u32(l).size()));
    const QPointF o = xy(pts[0]);
    // Estimated without font metrics, starting one width above the first baseline: at width 20,
    // ten characters on one line take 124 by 25 before the tolerance.
    const QRectF box(o.x() - tol, o.y() - w - tol, double(longest) * w * 0.62 + 2 * tol,
                     w * 1.25 * double(lines.size()) + 2 * tol);
    return x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom();
  }
  if ((t == QStringLiteral("rect") || t == QStringLiteral("ellipse")) && pts.size() >= 2) {
    const QRectF r = QRectF(xy(pts.front()), xy(pts.back())).normalized();
    if (t == QStringLiteral("ellipse")) {
      const double rx = std::max(r.width() / 2, 1.0), ry = std::max(r.height() / 2, 1.0);
      const double d = std::hypot((x - r.center().x()) / rx, (y - r.center().y()) / ry);
      // d is 1 on the outline; the smaller radius turns the difference back into pixels, exact for
      // a circle and short along the long axis. With radii 50 and 20, a point 55 right of the
      // centre measures 2, not 5.
      return std::abs(d - 1) * std::min(rx, ry) <= tol;
    }
    // Corners run round the frame, so neighbours in the array form the sides and % 4 closes the
    // last one.
    const QPointF c[4] = {r.topLeft(), QPointF(r.right(), r.top()), r.bottomRight(),
                          QPointF(r.left(), r.bottom())};
    for (int i = 0; i < 4; ++i)
      if (seg_dist(x, y, c[i].x(), c[i].y(), c[(i + 1) % 4].x(), c[(i + 1) % 4].y()) <= tol) return true;
    return false;
  }
  if (t == QStringLiteral("arrow") && pts.size() >= 2) {
    const QPointF a = xy(pts.front()), b = xy(pts.back());
    return seg_dist(x, y, a.x(), a.y(), b.x(), b.y()) <= tol;
  }
  if (pts.size() == 1) {
    const QPointF a = xy(pts[0]);
    return std::hypot(x - a.x(), y - a.y()) <= tol;
  }
  for (size_t i = 1; i < pts.size(); ++i) {
    const QPointF a = xy(pts[i - 1]), b = xy(pts[i]);
    if (seg_dist(x, y, a.x(), a.y(), b.x(), b.y()) <= tol) return true;
  }
  return false;
}

}  // namespace korvane::annotation
