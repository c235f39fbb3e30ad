/*
 * Builds and draws the hair in two layers, `_hair_back` for what lies behind the body and
 * `_hair_front` for what lies over the face, both choosing by `lk.cut`. A cap and a table of locks
 * go into `_mass`, which merges them into one path and keeps the locks. `_draw_hair` then washes
 * the path, sketches its outlines, adds two strokes near each tip and, if asked, the shine. The
 * order of a table matters, because the tip strokes take their numbers from one generator, lock by
 * lock.
 */
#include "art/portrait/line_hair.h"

#include <QPainter>
#include <cmath>

#include "art/portrait/ink_hair.h"
#include "art/portrait/line_base.h"
#include "core/random/mt19937.h"

namespace korvane::line {

// A row is root a, root b, tip and bend. The first six tips rise above their roots as spikes, the
// next two stick out at the sides and the last five fall as a fringe.
const std::array<Lock, 13> LOCKS_SPIKY{{
    {{55, 52}, {62, 42}, {44, 34}, 4},
    {{60, 42}, {70, 35}, {56, 18}, 4},
    {{67, 37}, {80, 33}, {71, 12}, -3},
    {{78, 33}, {91, 35}, {92, 13}, -4},
    {{88, 36}, {99, 42}, {111, 21}, -5},
    {{97, 43}, {105, 53}, {119, 40}, -4},
    {{53, 60}, {56, 50}, {44, 64}, 3},
    {{104, 50}, {107, 61}, {116, 64}, -3},
    {{57, 50}, {68, 47}, {60, 67}, -4},
    {{66, 47}, {78, 46}, {70, 70}, -4},
    {{76, 46}, {88, 47}, {84, 80}, 5},
    {{86, 47}, {97, 50}, {95, 66}, 4},
    {{95, 50}, {104, 55}, {104, 67}, 3},
}};
// The first two locks hang beside the face down to y = 106; the other four are the fringe.
const std::array<Lock, 6> LOCKS_LONG_FRONT{{
    {{54, 52}, {61, 48}, {50, 106}, 5},
    {{99, 48}, {106, 52}, {110, 106}, -5},
    {{58, 49}, {70, 46}, {63, 74}, -4},
    {{68, 46}, {81, 45}, {77, 88}, 5},
    {{79, 45}, {91, 47}, {92, 72}, 4},
    {{89, 47}, {100, 50}, {101, 64}, 3},
}};
// Two locks on each side end at 98 and 102, above the chin at 107.5; the last four are the fringe.
const std::array<Lock, 8> LOCKS_BOB{{
    {{53, 50}, {59, 46}, {49, 98}, 3},
    {{55, 58}, {61, 54}, {57, 102}, 2},
    {{101, 46}, {107, 50}, {111, 98}, -3},
    {{99, 54}, {105, 58}, {103, 102}, -2},
    {{58, 48}, {70, 45}, {63, 72}, -4},
    {{68, 45}, {81, 44}, {78, 84}, 5},
    {{79, 44}, {91, 46}, {90, 70}, 4},
    {{89, 46}, {101, 49}, {100, 62}, 3},
}};
const std::array<Lock, 6> LOCKS_BUN{{
    {{55, 52}, {61, 48}, {54, 88}, 4},
    {{99, 48}, {105, 52}, {106, 88}, -4},
    {{58, 49}, {70, 46}, {64, 70}, -4},
    {{68, 46}, {81, 45}, {77, 80}, 5},
    {{79, 45}, {91, 47}, {91, 66}, 4},
    {{89, 47}, {100, 50}, {100, 62}, 3},
}};

QPainterPath _cap(double hairline_y, double top, double left, double right) {
  return ink::_cap(hairline_y, top, left, right);
}

Mass _mass(const QPainterPath& cap, std::span<const Lock> locks) {
  Mass out;
  std::vector<QPainterPath> pieces;
  for (const Lock& l : locks) {
    // Only the lock's path is used. Its LockLine is dropped, since `tip_curves` makes this style's
    // lines from the roots, tip and bend.
    pieces.push_back(ink::lock(l.a, l.b, l.tip, l.bend).path);
    out.tips.push_back(l);
  }
  out.path = ink::_united(cap, pieces);
  return out;
}

std::vector<std::array<QPointF, 3>> tip_curves(std::span<const Lock> tips, int seed) {
  Mt19937 rnd(static_cast<uint32_t>(seed < 0 ? -static_cast<long long>(seed) : seed));
  std::vector<std::array<QPointF, 3>> out;
  for (const Lock& l : tips)
    for (int k = 0; k < 2; ++k) {
      const double t0 = rnd.uniform(0.35, 0.6);
      // The stroke starts 35 to 60 % of the way from the roots' midpoint to the tip and ends 8 %
      // short of the tip, plus the random shift. For roots (76, 46) and (88, 47), tip (84, 80),
      // bend 5, t0 = 0.5 and no shift, it runs from (83, 63.25) to (83.84, 77.32) with its control
      // at x = 84.67.
      const QPointF m = (l.a + l.b) / 2;
      const QPointF s(m.x() + (l.tip.x() - m.x()) * t0, m.y() + (l.tip.y() - m.y()) * t0);
      const double ex = l.tip.x() + rnd.uniform(-2.5, 2.5) - (l.tip.x() - m.x()) * 0.08;
      const double ey = l.tip.y() + rnd.uniform(-1.5, 1.5) - (l.tip.y() - m.y()) * 0.08;
      out.push_back({s, QPointF((s.x() + ex) / 2 + l.bend * 0.25, (s.y() + ey) / 2), QPointF(ex, ey)});
    }
  return out;
}

std::vector<QPointF> shine_points(std::optional<double> crown) {
  const double y0 = crown && *crown != 0 ? *crown : 40;
  std::vector<QPointF> pts;
  for (int k = 0; k < 15; ++k) {
    // x runs from 60 to 100.6. The squared sine lowers the line by up to 2.2 towards both sides,
    // and odd points sit 2 lower than even ones, which makes the zigzag. With a crown of 38, the
    // first point is at about 39.8 and the eighth at 39.6.
    const double x = 60 + 2.9 * k, s = std::sin((x - 80) / 13);
    pts.emplace_back(x, y0 + 2.2 * s * s + (k % 2 ? 1.6 : -0.4));
  }
  return pts;
}

void _draw_hair(QPainter& p, const flat::AvatarLook& lk, const QPainterPath& path, std::span<const Lock> tips,
                int seed, bool shine, std::optional<double> crown) {
  _fill(p, path, _wash(lk.hair));
  // Each outline of the mass (locks standing apart, a gap between curls) is sketched on its own:
  // sampled as one, the pencil would cross the hair from the end of one outline to the next.
  QPainterPath outline;
  const auto sketch_outline = [&] {
    // The first move calls this while the outline is still empty, so there is nothing to stroke.
    // The last outline has no move after it and needs the call behind the loop.
    if (outline.elementCount() > 1) sk(p, _path_pts(outline, 1.4), 1.15, seed);
    outline = QPainterPath();
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      sketch_outline();
      outline.moveTo(e);
    } else if (e.isLineTo()) {
      outline.lineTo(e);
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      outline.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
      i += 2;
    }
  }
  sketch_outline();
  const auto curves = tip_curves(tips, seed);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const auto& [a, b, c] = curves[i];
    sk(p, ink::_bez({a, b, c}), 0.6, seed + 13 * static_cast<int>(i % 2), SOFT, 1, 0);
  }
  if (!shine) return;
  std::vector<QPointF> line = shine_points(crown);
  sk(p, line, 0.7, seed + 99, SOFT, 1, 0);
  // `shine_points` gives 15 points, so this range holds. The second line repeats ten of them 2.4
  // lower and stops short of both ends.
  std::vector<QPointF> under(line.begin() + 2, line.begin() + 12);
  for (QPointF& pt : under) pt.ry() += 2.4;
  sk(p, under, 0.5, seed + 98, SOFT, 1, 0);
}

std::vector<Lock> _curl_locks() {
  return ink::_curls();
}

void _hair_back(QPainter& p, const flat::AvatarLook& lk) {
  if (lk.cut == "long") {
    QPainterPath back(QPointF(50, 60));
    back.cubicTo(44, 22, 116, 22, 110, 60);
    for (const QPointF pt :
         {QPointF(114, 92), QPointF(120, 128), QPointF(111, 120), QPointF(114, 140), QPointF(102, 128),
          QPointF(99, 144), QPointF(90, 130), QPointF(80, 142), QPointF(70, 130), QPointF(61, 144),
          QPointF(58, 128), QPointF(46, 140), QPointF(49, 120), QPointF(40, 128), QPointF(46, 92)})
      back.lineTo(pt);
    back.closeSubpath();
    // The roots lie just inside the back shape, so merging leaves no edge there, while the tips
    // reach out past its hem.
    const Lock sides[] = {{{50, 66}, {58, 66}, {37, 134}, 7}, {{102, 66}, {110, 66}, {123, 134}, -7}};
    const Mass mass = _mass(back, sides);
    _draw_hair(p, lk, mass.path, mass.tips, 70, false);
  } else if (lk.cut == "chignon") {
    QPainterPath bun;
    bun.addEllipse(QPointF(80, 26), 13, 10.5);
    _fill(p, bun, _wash(lk.hair));
    sk(p, _path_pts(bun), 1.1, 71);
    sk(p, ink::_bez({QPointF(70, 28), QPointF(78, 18), QPointF(89, 22)}), 0.6, 72, SOFT, 1);
    sk(p, ink::_bez({QPointF(74, 33), QPointF(84, 26), QPointF(91, 28)}), 0.6, 73, SOFT, 1);
  }
}

void _hair_front(QPainter& p, const flat::AvatarLook& lk) {
  const std::string& cut = lk.cut;
  // Nothing is filled for this cut, so the skin of the skull shows between the two arcs and the
  // hairline.
  if (cut == "rase") {
    sk(p, ink::_bez({QPointF(57, 60), QPointF(56, 30), QPointF(80, 30)}), 0.7, 80, SOFT);
    sk(p, ink::_bez({QPointF(80, 30), QPointF(104, 30), QPointF(103, 60)}), 0.7, 81, SOFT);
    sk(p, ink::_bez({QPointF(58, 52), QPointF(80, 41), QPointF(102, 52)}), 0.6, 82, SOFT, 1);
    return;
  }
  if (cut == "boucle") {
    const auto curls = _curl_locks();
    const Mass mass = _mass(_cap(50, 28, 55, 105), curls);
    _draw_hair(p, lk, mass.path, mass.tips, 83, false);
    return;
  }
  Mass mass;
  double crown = 38;
  if (cut == "court" && lk.homme) {
    mass = _mass(_cap(48, 26, 54, 106), LOCKS_SPIKY);
  } else if (cut == "court") {
    mass = _mass(_cap(47, 25, 52, 108), LOCKS_BOB);
    crown = 37;
  } else if (cut == "chignon") {
    mass = _mass(_cap(48, 28, 54, 106), LOCKS_BUN);
    crown = 39;
  } else {
    // The long cut ends up here, and so does a cut that no branch names.
    mass = _mass(_cap(48, 26, 53, 107), LOCKS_LONG_FRONT);
  }
  // The seed depends on the length of the cut's name: 88 for long, 89 for court, 91 for chignon.
  // Renaming a cut to another length would redraw its strokes differently.
  _draw_hair(p, lk, mass.path, mass.tips, 84 + static_cast<int>(cut.size()), true, crown);
}

}  // namespace korvane::line
