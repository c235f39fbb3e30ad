/*
 * Builds and paints the hair together with the skin and the neck it lies on. A cut becomes a cap
 * or back shape plus a row of Lock entries; lock turns each into an outline and a strand line,
 * _united melts the outlines into one region, and _draw_hair paints that region by tone with the
 * strands on top. Keeping the strands apart matters, because the union loses the edges between
 * locks. _hair_back and _hair_front are separate so that the face can be drawn between them.
 */
#include "art/portrait/ink_hair.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace korvane::ink {

QPainterPath _face_path() {
  QPainterPath path(QPointF(58, 56));
  // The curve is pulled towards y 28 but peaks at (2 × 56 + 6 × 28) / 8 = 35, the top of the
  // skull.
  path.cubicTo(57, 28, 103, 28, 102, 56);
  for (const QPointF pt :
       {QPointF(103, 70), QPointF(101, 81), QPointF(95, 94), QPointF(84, 106.5), QPointF(80, 108.5),
        QPointF(76, 106.5), QPointF(65, 94), QPointF(59, 81), QPointF(57, 70)})
    path.lineTo(pt);
  path.closeSubpath();
  return path;
}

void _skin(QPainter& p, const AvatarLook& lk, const QPainterPath& path) {
  const double v = _lum(lk.skin);
  p.setPen(Qt::NoPen);
  p.setBrush(PAPER);
  p.drawPath(path);
  // The dots cover about 15 % of the paper below a luminance of 150 and about 6 % from there to
  // 205; lighter skin stays plain.
  if (v < 205) dots(p, path, v < 150 ? DotOptions{.gap = 2.7, .r = 0.55} : DotOptions{.gap = 3.4, .r = 0.45});
}

void _neck(QPainter& p, const AvatarLook& lk) {
  // The neck starts above the chin at y 108.5 and ends below the coat's neckline at y 113, so the
  // overlaps leave no gap at either end.
  _skin(p, lk, _poly({QPointF(70, 96), QPointF(90, 96), QPointF(91, 118), QPointF(69, 118)}));
  hatch(p, _poly({QPointF(69, 96), QPointF(91, 96), QPointF(91, 110), QPointF(80, 105), QPointF(69, 109)}),
        {.angle = -40, .gap = 1.7, .w = 0.6, .seed = 4});
  const QPointF left[] = {{70.5, 99}, {70, 108}, {69, 118}};
  const QPointF right[] = {{89.5, 99}, {90, 108}, {91, 118}};
  stroke(p, left, 1.4, {0.2, 0.2});
  stroke(p, right, 1.6, {0.2, 0.2});
  if (lk.homme) {
    const QPointF apple[] = {{78, 109}, {79.5, 113}};
    stroke(p, apple, 0.9, {0.3, 0.3}, PENCIL);
  }
}

// Both edges bow to the same side of the line from the middle of the roots to the tip, the second
// by only 0.55 of the bend, so the lock curves as a whole. Roots (76, 46) and (88, 47), tip (84,
// 78) and bend 5 give control points near (75, 62.3) and (83.3, 62.7).
LockShape lock(QPointF a, QPointF b, QPointF tip, double bend) {
  const double mx = (a.x() + b.x()) / 2, my = (a.y() + b.y()) / 2;
  const double dx = tip.x() - mx, dy = tip.y() - my;
  double d = std::hypot(dx, dy);
  // A tip lying on the middle of the roots has no direction; the normal is then zero and the bend
  // has no effect.
  if (d == 0) d = 1.0;
  const double nx = -dy / d, ny = dx / d;
  const QPointF c1((a.x() + tip.x()) / 2 + nx * bend, (a.y() + tip.y()) / 2 + ny * bend);
  const QPointF c2((b.x() + tip.x()) / 2 + nx * bend * 0.55, (b.y() + tip.y()) / 2 + ny * bend * 0.55);
  LockShape out;
  out.path.moveTo(a);
  out.path.quadTo(c1, tip);
  out.path.quadTo(c2, b);
  out.path.closeSubpath();
  // The strand starts between the roots and ends 60 % of the way to the tip, shifted by 0.45 of
  // the bend to stay inside the curve.
  out.line = {QPointF(mx, my), QPointF(0.4 * mx + 0.6 * tip.x() + 0.45 * bend * nx,
                                       0.4 * my + 0.6 * tip.y() + 0.45 * bend * ny)};
  return out;
}

namespace {

// The shape turned, if need be, so that it runs counter-clockwise on screen (positive area).
QPainterPath counter_clockwise(const QPainterPath& shape) {
  const QPolygonF poly = shape.toFillPolygon();
  double area = 0;
  for (qsizetype i = 0; i < poly.size(); ++i) {
    const QPointF u = poly[i], v = poly[(i + 1) % poly.size()];
    // The shoelace sum, twice the signed area; only its sign is used. The square (0, 0), (1, 0),
    // (1, 1), (0, 1) sums to 2 and is kept, its reverse gives −2 and is turned.
    area += u.x() * v.y() - v.x() * u.y();
  }
  return area < 0 ? shape.toReversed() : shape;
}

}  // namespace

QPainterPath _united(const QPainterPath& cap, std::span<const QPainterPath> pieces) {
  // One simplification of all the pieces, each turned the same way and filled by winding, costs
  // a fraction of uniting them one after another (which measures the growing outline anew each
  // time) and gives the same region.
  QPainterPath all = counter_clockwise(cap);
  // With winding fill, overlapping pieces that run the same way add up to 2 or more and stay
  // filled; opposite ones would cancel to 0 and leave a hole.
  all.setFillRule(Qt::WindingFill);
  for (const QPainterPath& piece : pieces) all.addPath(counter_clockwise(piece));
  return all.simplified();
}

HairMass _hair_mass(const QPainterPath& cap, std::span<const Lock> locks) {
  HairMass out;
  std::vector<QPainterPath> pieces;
  for (const Lock& l : locks) {
    LockShape s = lock(l.a, l.b, l.tip, l.bend);
    pieces.push_back(std::move(s.path));
    out.lines.push_back(s.line);
  }
  out.path = _united(cap, pieces);
  return out;
}

void _draw_hair(QPainter& p, const QPainterPath& path, std::span<const LockLine> lines,
                const std::string& tone, unsigned seed) {
  p.setPen(Qt::NoPen);
  // The midpoint gives the taper a place to swell. At width 1.1 the strand is 0.22 wide at its
  // ends and 1.1 × 0.7 = 0.77 in the middle; from two points alone it would be 0.22 throughout.
  const auto through = [](const LockLine& l) { return std::array<QPointF, 3>{l.m, (l.m + l.q) / 2, l.q}; };
  if (tone == "noir") {
    p.setBrush(INK);
    p.drawPath(path);
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    for (const LockLine& l : lines) stroke(p, through(l), 1.1, {0.1, 0.8}, PAPER);
    p.restore();
    return;
  }
  p.setBrush(PAPER);
  p.drawPath(path);
  if (tone == "hachure") hatch(p, path, {.angle = 58, .gap = 1.9, .w = 0.6, .seed = seed});
  for (const LockLine& l : lines) stroke(p, through(l), 0.9, {0.1, 0.8}, PENCIL);
  // Drawn last, so the contour covers the ends of hatching and strands at the edge.
  _outline(p, path, 1.6);
}

// The parameters steer the curves and are not all reached. For hairline_y 48 and top 26 the lower
// corners lie at y 58, the fringe edge rises to 50 in the middle, and the crown peaks at 34.
QPainterPath _cap(double hairline_y, double top, double left, double right) {
  QPainterPath path(QPointF(left, hairline_y + 10));
  path.cubicTo(left - 2, top, right + 2, top, right, hairline_y + 10);
  path.quadTo(80, hairline_y - 6, left, hairline_y + 10);
  path.closeSubpath();
  return path;
}

std::vector<Lock> _curls() {
  std::vector<Lock> rows;
  for (int k = 0; k <= 10; ++k) {
    // Eleven curls from 192° to 348°, which with y pointing down is the arc over the top of the
    // head. Their centres are about 6.8 apart and their roots 14 wide, so neighbours overlap
    // without gaps.
    const double a = (192 + 15.6 * k) * std::numbers::pi / 180;
    const double ox = std::cos(a), oy = std::sin(a), tx = -oy, ty = ox;
    const QPointF c(80 + 25 * ox, 56 + 25 * oy);
    // Roots lie 7 to each side along the ring and 3 inwards, the tip 7 outwards and 7 along it,
    // which makes the curl lean. At 270° the roots are (73, 34) and (87, 34) and the tip is (87,
    // 24).
    rows.push_back({QPointF(c.x() - 7 * tx - 3 * ox, c.y() - 7 * ty - 3 * oy),
                    QPointF(c.x() + 7 * tx - 3 * ox, c.y() + 7 * ty - 3 * oy),
                    QPointF(c.x() + 7 * ox + 7 * tx, c.y() + 7 * oy + 7 * ty), 6});
  }
  // Mirroring a fringe curl takes both the tip and the bend with the sign of s, since the normal
  // of a downward lock keeps pointing left.
  for (const auto& [x, s] : {std::pair{60, 1}, {70, 1}, {81, -1}, {91, -1}, {100, -1}})
    rows.push_back({QPointF(x - 6, 47), QPointF(x + 6, 47), QPointF(x + 6 * s, 59), 6.0 * s});
  return rows;
}

// Cuts other than "long" and "chignon" have nothing behind the head and draw nothing here.
void _hair_back(QPainter& p, const AvatarLook& lk, const std::string& tone) {
  if (lk.cut == "long") {
    QPainterPath back(QPointF(50, 60));
    back.cubicTo(44, 22, 116, 22, 110, 60);
    for (const QPointF pt :
         {QPointF(114, 92), QPointF(120, 126), QPointF(112, 118), QPointF(115, 138), QPointF(103, 126),
          QPointF(100, 142), QPointF(90, 128), QPointF(80, 140), QPointF(70, 128), QPointF(60, 142),
          QPointF(57, 126), QPointF(45, 138), QPointF(48, 118), QPointF(40, 126), QPointF(46, 92)})
      back.lineTo(pt);
    back.closeSubpath();
    const Lock locks[] = {{{50, 66}, {58, 66}, {38, 132}, 7},
                          {{102, 66}, {110, 66}, {122, 132}, -7},
                          {{56, 90}, {64, 92}, {50, 146}, 4},
                          {{96, 92}, {104, 90}, {110, 146}, -4}};
    const HairMass mass = _hair_mass(back, locks);
    _draw_hair(p, mass.path, mass.lines, tone, 22);
  } else if (lk.cut == "chignon") {
    QPainterPath bun;
    bun.addEllipse(QPointF(80, 27), 13.5, 11);
    // The bun has no locks, so its strand lines are given directly as start and end.
    const LockLine lines[] = {{{70, 29}, {80, 19}}, {{78, 34}, {90, 22}}, {{86, 33}, {92, 26}}};
    _draw_hair(p, bun, lines, tone, 23);
  }
}

void _hair_front(QPainter& p, const AvatarLook& lk, const std::string& tone) {
  const std::string& cut = lk.cut;
  if (cut == "rase") {
    // Drawn as bare pencil stubble without fill or outline, whatever the tone; the skin shows
    // through.
    hatch(p, _cap(48, 30, 58, 102), {.angle = -25, .gap = 1.4, .w = 0.45, .seed = 30});
    stroke(p, _bez({QPointF(58, 58), QPointF(80, 40), QPointF(102, 58)}), 0.8, {0.4, 0.4}, PENCIL);
    return;
  }
  HairMass mass;
  if (cut == "boucle") {
    const auto curls = _curls();
    mass = _hair_mass(_cap(50, 28, 55, 105), curls);
  } else if (cut == "court" && lk.homme) {
    mass = _hair_mass(_cap(48, 26, 54, 106), LOCKS_SPIKY);
  } else if (cut == "court") {
    mass = _hair_mass(_cap(47, 25, 52, 108), LOCKS_BOB);
  } else if (cut == "chignon") {
    mass = _hair_mass(_cap(48, 28, 54, 106), LOCKS_BUN);
  } else {
    // Takes "long" and also any cut name not matched above, so an unknown cut still gets hair.
    mass = _hair_mass(_cap(48, 26, 53, 107), LOCKS_FRINGE_LONG);
  }
  // The length of the name varies the hatching: "long" gets seed 37, "boucle" 39, and both "court"
  // shapes share 38.
  _draw_hair(p, mass.path, mass.lines, tone, 33 + static_cast<unsigned>(cut.size()));
}

}  // namespace korvane::ink
