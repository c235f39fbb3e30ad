/*
 * Paints a seated cat from its look, mood and animation time. draw_pet_in fits the cat into a
 * rectangle and calls draw_pet, which runs paint_cat on the painter that the fill engine supplies.
 * paint_cat works from back to front, and the order matters because later shapes hide the roots
 * and seams of earlier ones. Outlines and strokes are painted as filled areas by helpers that
 * leave the pen at NoPen, so many plain shapes set only a brush and rely on that. Movement comes
 * from sines of the time, so the same arguments give the same picture.
 */
#include "art/cat/cat.h"

#include "art/cat/outline.h"
#include "art/raster/fill_engine.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::pet {
namespace {

// Mirror factors for x: -1 is the viewer's left, 1 the right. Some loops also use them as a plain
// minus and plus.
constexpr std::array<int, 2> SIDES{-1, 1};

bool has(const PetLook& lk, const char* key) {
  return lk.acc.count(key) != 0;
}

// The angle, in degrees as QPainterPath::arcTo counts them, of a point of the ellipse with centre c
// and half-axes a and b.
double arc_angle(const QPointF& c, double a, double b, const QPointF& at) {
  // Dividing by the half-axes gives the ellipse's parameter angle, which arcTo expects, rather
  // than the angle seen from the centre. The minus sign is there because y runs downward while
  // arcs count counter-clockwise: the top point (0, -b) gives 90.
  return std::atan2(-(at.y() - c.y()) / b, (at.x() - c.x()) / a) * 180 / std::numbers::pi;
}

// Where the segment from `from` (inside) to `to` (outside) leaves the ellipse x²/a² + y²/b² = 1.
QPointF leaving(double a, double b, const QPointF& from, const QPointF& to) {
  // Putting from + u·d into the ellipse equation gives qa·u² + qb·u + qc = 0. As `from` is inside,
  // qc is negative and the roots have opposite signs; the plus root is the exit ahead. On a unit
  // circle, from (0, 0) to (2, 0) gives u = 0.5 and the point (1, 0). The two points must differ,
  // or qa is 0.
  const QPointF d = to - from;
  const double qa = d.x() * d.x() / (a * a) + d.y() * d.y() / (b * b);
  const double qb = 2 * (from.x() * d.x() / (a * a) + from.y() * d.y() / (b * b));
  const double qc = from.x() * from.x() / (a * a) + from.y() * from.y() / (b * b) - 1;
  const double u = (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
  return from + u * d;
}

// The head's outline: its ellipse with a tuft of cheek fur pointing out and down on each side,
// as one path of arcs and lines. Each tuft is a triangle whose inner side lies inside the ellipse,
// so the outline leaves the ellipse on the tuft's upper side, runs to its tip and comes back on its
// lower side; building it so spares a path union per frame, whose flattened result also made the
// stroke around it far dearer.
QPainterPath head_outline(double hr) {
  const double a = 1.12 * hr, b = 0.92 * hr;
  const QRectF oval(-a, -b, 2 * a, 2 * b);
  const QPointF root(0.95 * hr, 0.05 * hr), tip(1.28 * hr, 0.42 * hr), heel(0.9 * hr, 0.5 * hr);
  const QPointF out = leaving(a, b, root, tip), back = leaving(a, b, heel, tip);
  // Both angles are negative, as the points lie below the centre line: about -13 and -32 degrees.
  // They do not depend on hr, since every length here scales with it.
  const double up = arc_angle({}, a, b, out), down = arc_angle({}, a, b, back);
  QPainterPath head;
  head.arcMoveTo(oval, up);
  // Counter-clockwise over the top of the head, about 206 degrees, to the mirror image of the
  // right tuft's upper point.
  head.arcTo(oval, up, 180 - 2 * up);
  head.lineTo(tip.x() * -1, tip.y());
  head.lineTo(back.x() * -1, back.y());
  // Under the chin from the left tuft to the right one: it starts near 212 degrees, sweeps about
  // 116 and ends at `down`.
  head.arcTo(oval, 180 - down, 180 + 2 * down);
  head.lineTo(tip);
  head.closeSubpath();
  return head;
}

// The outer edge of the wild cat's mane: fourteen tufts round the head, each a circle that swings
// a little with time. Neighbouring circles overlap and the others do not meet, so the edge is one
// arc of each circle between its crossings with its two neighbours. The ring inside the circles
// is left filled: the head covers it.
// The open arc of the ellipse inscribed in `box`, from `start` degrees over `sweep` degrees, as
// QPainter::drawArc draws it.
QPainterPath arc(const QRectF& box, double start, double sweep) {
  QPainterPath path;
  // Without this move, arcTo would first draw a line from the path's current position to the start
  // of the arc.
  path.arcMoveTo(box, start);
  path.arcTo(box, start, sweep);
  return path;
}

// Works in three passes: place the circles, find where each crosses the next on the outer side,
// then join those crossings with one arc per circle.
QPainterPath mane_outline(double hr, double t) {
  constexpr int N = 14;
  const double r = 0.36 * hr;
  const QPointF ring(0, 2);
  std::array<QPointF, N> c;
  for (int k = 0; k < N; ++k) {
    // The swing is at most 0.05 radian, under 2 units at a head radius of 35, and adding k to the
    // phase keeps the tufts out of step.
    const double a = k * 2 * std::numbers::pi / N + 0.05 * std::sin(1.5 * t + k);
    c[k] = QPointF(hr * std::cos(a), 0.9 * hr * std::sin(a) + 2);
  }
  // The crossing of circles k and k + 1 away from the ring's middle.
  std::array<QPointF, N> cross;
  for (int k = 0; k < N; ++k) {
    const QPointF p0 = c[k], p1 = c[(k + 1) % N];
    const QPointF mid = (p0 + p1) / 2, d = p1 - p0;
    const double len = std::hypot(d.x(), d.y());
    // Two equal circles cross at half their distance along the line of centres and h to either
    // side of it. With r = 12.6 and centres 15.6 apart, h is about 9.9. The clamp keeps the root
    // real if they do not reach each other.
    const double h = std::sqrt(std::max(0.0, r * r - len * len / 4));
    QPointF n(-d.y() / len, d.x() / len);
    // Of the two crossings, the one wanted lies away from the ring's middle, so the normal is
    // turned to point outward.
    if (QPointF::dotProduct(n, mid - ring) < 0) n = -n;
    cross[k] = mid + h * n;
  }
  QPainterPath mane;
  for (int k = 0; k < N; ++k) {
    const QRectF box(c[k].x() - r, c[k].y() - r, 2 * r, 2 * r);
    const double from = arc_angle(c[k], r, r, cross[(k + N - 1) % N]);
    // Angles from atan2 jump by 360 at the left side of a circle. Going from -170 to 170 gives
    // 340, which the loops fold to -20, the short way round; unfolded, the arc would run through
    // the inside of the mane.
    double sweep = arc_angle(c[k], r, r, cross[k]) - from;
    while (sweep > 180) sweep -= 360;
    while (sweep <= -180) sweep += 360;
    // Only the first arc needs a move. Each later one starts at the crossing where the one before
    // it ended.
    if (k == 0) mane.arcMoveTo(box, from);
    mane.arcTo(box, from, sweep);
  }
  mane.closeSubpath();
  return mane;
}

}  // namespace

Dims dims(const std::string& stage) {
  if (stage == "chaton") return DIMS_CHATON;
  if (stage == "jeune") return DIMS_JEUNE;
  if (stage == "fauve") return DIMS_FAUVE;
  return DIMS_ADULTE;
}

QColor INK() {
  return QColor(42, 27, 20);
}

QColor _outline(const PetLook& lk) {
  if (lk.coat == "noir") return QColor("#0E0E12");
  // darker(165) divides the colour's HSV value by 1.65, so 200 becomes about 121.
  return lk.fur.darker(165);
}

QPen _pen(const QColor& col, double w) {
  QPen pen(col, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

// ---------------------------------------------------------------- tail and coat marks

void _tail(QPainter& p, const PetLook& lk, const std::string& md, double t, double bw, double bh,
           const QColor& line) {
  double sweep = 0.0;
  // A sulking cat keeps its tail still; a delighted one swings it in about 2 seconds, the other
  // moods in about 4.5.
  if (md != "boude") sweep = md == "ravi" ? std::sin(3.2 * t) : std::sin(1.4 * t);
  QPainterPath path;
  path.moveTo(0.75 * bw, -7);
  // Sulking lays the tail along the ground. Otherwise it rises, and the swing moves the tip by up
  // to 8 units but its nearer control point by only 6, so the curve bends as it sways.
  if (md == "boude")
    path.cubicTo(1.4 * bw, -3, 1.9 * bw, -2, 2.3 * bw, -4);
  else
    path.cubicTo(1.6 * bw, -5, 1.75 * bw + 6 * sweep, -0.6 * bh, 1.3 * bw + 8 * sweep, -0.95 * bh);
  const double thick = lk.coat == "gris" && lk.stage == "fauve" ? 12 : 9;
  // The wide line colour goes first and the fur over it, which leaves a rim of 2 units on each
  // side. The tip mark below has the fur's width, so it keeps that rim.
  round_stroke(p, path, line, thick + 4);
  round_stroke(p, path, lk.fur, thick);
  if (lk.pattern && (*lk.pattern == "rayures" || *lk.pattern == "criniere") && lk.pat)
    round_line(p, path.pointAtPercent(0.88), path.pointAtPercent(1.0), *lk.pat, thick);
}

void _pattern_body(QPainter& p, const PetLook& lk, double bw, double bh) {
  // The optional values are read only after this test. A "criniere" look has its mark on the head
  // and tail instead; a pattern that is neither stripes nor rosettes ends up as filled spots.
  if (!lk.pattern || lk.pattern->empty() || !lk.pat || *lk.pattern == "criniere") return;
  const std::string& pat = *lk.pattern;
  const QColor col = *lk.pat;
  if (pat == "rayures") {
    QPainterPath stripes;
    for (int k = 0; k < 3; ++k) {
      const double y = -bh * (0.3 + 0.2 * k);
      for (int sx : SIDES) {
        stripes.moveTo(0.98 * sx * bw, y + 3);
        stripes.quadTo(0.82 * sx * bw, y - 2, 0.64 * sx * bw, y + 1);
      }
    }
    round_stroke(p, stripes, col, 2.8);
  } else {
    struct Spot {
      double fx, fy, r;
    };
    // fx and fy are fractions of the half-width and height, so the spots follow the stage, while r
    // stays in drawing units. fy counts upward and is negated when used.
    static constexpr std::array<Spot, 6> SPOTS{{{-0.75, 0.3, 3.2},
                                                {0.76, 0.36, 2.9},
                                                {-0.6, 0.62, 2.6},
                                                {0.62, 0.64, 3.0},
                                                {-0.86, 0.5, 2.2},
                                                {0.86, 0.18, 2.1}}};
    QPainterPath spots;
    for (const Spot& s : SPOTS) spots.addEllipse(QPointF(s.fx * bw, -s.fy * bh), s.r, 0.85 * s.r);
    if (pat == "rosettes") {
      round_stroke(p, spots, col, 1.6);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(col);
      p.drawPath(spots);
    }
  }
  p.setPen(Qt::NoPen);
}

void _pattern_head(QPainter& p, const PetLook& lk, double hr) {
  if (!lk.pat) return;
  // Only spots and stripes have a form on the head, so "rosettes" marks the body and leaves the
  // head plain.
  const std::string pat = lk.pattern.value_or("");
  const QColor col = *lk.pat;
  if (pat == "taches") {
    p.setBrush(col);
    static constexpr std::array<std::pair<double, double>, 5> SPOTS{
        {{-0.6, -0.45}, {0.55, -0.5}, {-0.85, 0.0}, {0.86, -0.05}, {0, -0.7}}};
    for (const auto& [fx, fy] : SPOTS) p.drawEllipse(QPointF(fx * hr, fy * hr), 2.4, 2.1);
    return;
  }
  if (pat != "rayures") return;
  QPainterPath stripes;
  for (double dx : {-6.0, 0.0, 6.0}) {
    // The lower end is drawn in to three quarters of dx, so the three forehead stripes lean
    // together towards the nose.
    stripes.moveTo(dx, -0.84 * hr);
    stripes.lineTo(0.75 * dx, -0.58 * hr);
  }
  for (int sx : SIDES)
    for (int k = 0; k < 2; ++k) {
      const double y = 0.16 * k * hr;
      // Cheek stripes start at 1.1 hr, just inside the head ellipse's half-width of 1.12 hr.
      stripes.moveTo(1.1 * sx * hr, y);
      stripes.lineTo(0.86 * sx * hr, y + 1.5);
    }
  round_stroke(p, stripes, col, 2.6);
}

// ---------------------------------------------------------------- ears and eyes

void _ears(QPainter& p, const PetLook& lk, const std::string& md, double t, double hr, const QColor& line) {
  const QColor inner(lk.coat == "noir" ? "#8A5566" : "#F4A9BC");
  for (int sx : SIDES) {
    // The wild stage has round ears that neither twitch nor droop, so it skips the rest of the
    // loop.
    if (lk.stage == "fauve") {
      ellipse_outlined(p, QPointF(sx * 0.72 * hr, -0.72 * hr), 0.3 * hr, 0.28 * hr, line, 2.2, lk.fur);
      p.setBrush(lk.coat == "gris" || lk.coat == "tigre" ? inner : QColor("#2A1A0E"));
      p.drawEllipse(QPointF(sx * 0.72 * hr, -0.7 * hr), 0.15 * hr, 0.14 * hr);
      continue;
    }
    // Only the ear on the viewer's right twitches. The slow sine passes 0.96 for about 0.7 second
    // in every 7.9, and the fast one shakes the ear by up to 2.5 units meanwhile.
    const double twitch = sx == 1 && std::sin(0.8 * t) > 0.96 ? 2.5 * std::sin(9 * t) : 0.0;
    const double droop = md == "boude" ? 6.0 : 0.0;
    const double out = twitch + droop;
    QPainterPath ear;
    // Both ends of the ear's base lie inside the head ellipse, so the head painted afterwards
    // hides the closing edge.
    ear.moveTo(sx * hr, -0.2 * hr);
    ear.quadTo(sx * (1.05 * hr + out), -1.05 * hr + droop, sx * (0.82 * hr + out), -1.22 * hr + droop);
    ear.quadTo(sx * 0.5 * hr, -1.0 * hr, sx * 0.2 * hr, -0.82 * hr);
    ear.closeSubpath();
    fill_outlined(p, ear, line, 2.2, lk.fur);
    QPainterPath in;
    in.moveTo(sx * 0.86 * hr, -0.4 * hr);
    in.quadTo(sx * (0.9 * hr + out), -0.95 * hr + droop, sx * (0.78 * hr + out), -1.06 * hr + droop);
    in.quadTo(sx * 0.52 * hr, -0.92 * hr, sx * 0.36 * hr, -0.76 * hr);
    in.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(inner);
    p.drawPath(in);
  }
}

void _eye(QPainter& p, double cx, double cy, double rx, double ry, const QColor& col, const std::string& md,
          double look, double t, double gaze) {
  const QColor ink = INK();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(cx, cy), rx, ry);
  QLinearGradient grad(QPointF(cx, cy - ry), QPointF(cx, cy + ry));
  grad.setColorAt(0.0, col.darker(175));
  grad.setColorAt(0.55, col);
  grad.setColorAt(1.0, col.lighter(150));
  p.setBrush(grad);
  // The iris must stay within the ink disc so that a dark rim remains. At full look it reaches
  // 0.15 + 0.84 = 0.99 of rx, at full gaze 0.18 + 0.80 = 0.98 of ry; larger shifts would spill
  // over.
  p.drawEllipse(QPointF(cx + 0.15 * look * rx, cy + (0.06 + 0.12 * gaze) * ry), 0.84 * rx,
                (0.86 - 0.06 * gaze) * ry);
  p.setBrush(ink);
  // The pupil moves twice as far as the iris with look and almost three times as far with gaze,
  // which makes the direction readable.
  p.drawEllipse(QPointF(cx + 0.3 * look * rx, cy + (0.1 + 0.34 * gaze) * ry), 0.36 * rx, 0.52 * ry);
  const QColor white("#FFFFFF");
  p.setBrush(white);
  // The two highlights ignore look and gaze, so they stay put while the iris and pupil slide
  // beneath them.
  p.drawEllipse(QPointF(cx - 0.32 * rx, cy - 0.38 * ry), 0.38 * rx, 0.3 * ry);
  p.drawEllipse(QPointF(cx + 0.36 * rx, cy + 0.42 * ry), 0.14 * rx, 0.14 * rx);
  if (md == "faim") {
    QColor shine(255, 255, 255);
    // The opacity swings between 60 and 180, inside the 0 to 255 that setAlpha accepts.
    shine.setAlpha(120 + static_cast<int>(60 * std::sin(4 * t)));
    round_stroke(p, arc(QRectF(cx - 0.7 * rx, cy - 0.2 * ry, 1.4 * rx, 1.0 * ry), 200, 140), shine, 1.6);
    p.setBrush(white);
    p.drawEllipse(QPointF(cx + 0.05 * rx, cy - 0.05 * ry), 0.1 * rx, 0.1 * rx);
  }
  // The sign of cx tells which way the outer corner points. That holds because the eyes sit at
  // least 13 units from the middle and a turned head shifts them by only 3.
  const double side = cx > 0 ? 1 : -1;
  QPainterPath lid = arc(QRectF(cx - 1.05 * rx, cy - 1.05 * ry, 2.1 * rx, 2.1 * ry), 20, 140);
  lid.moveTo(cx + side * 0.95 * rx, cy - 0.45 * ry);
  lid.lineTo(cx + side * 1.3 * rx, cy - 0.7 * ry);
  round_stroke(p, lid, ink, 3.0);
}

// ---------------------------------------------------------------- face

void _face(QPainter& p, const PetLook& lk, double hr, const std::string& md, bool blink, double t,
           double turn, double gaze) {
  const QColor ink = INK();
  const double ex = 0.42 * hr, ey = 0.02 * hr, rx = 0.22 * hr, ry = 0.29 * hr;
  // The order decides which eyes win: a delighted cat keeps its arches even when blink is set, and
  // a blink replaces the open eyes of the other moods.
  if (md == "ravi") {
    QPainterPath arches;
    for (int sx : SIDES) {
      arches.moveTo(sx * ex - rx, ey + 0.3 * ry);
      arches.quadTo(sx * ex, ey - 0.9 * ry, sx * ex + rx, ey + 0.3 * ry);
    }
    round_stroke(p, arches, ink, 3.2);
  } else if (blink) {
    QPainterPath shut;
    for (int sx : SIDES) {
      shut.moveTo(sx * ex - rx, ey);
      shut.quadTo(sx * ex, ey + 0.45 * ry, sx * ex + rx, ey);
    }
    round_stroke(p, shut, ink, 3.0);
  } else {
    const double big = md == "faim" ? 1.12 : 1.0;
    for (int sx : SIDES) _eye(p, sx * ex + 3 * turn, ey, rx * big, ry * big, lk.eyes, md, turn, t, gaze);
    if (md == "boude") {
      p.setPen(Qt::NoPen);
      // Fur-coloured rectangles cover each eye from 1.5 ry to 0.35 ry above its middle, giving
      // half-shut lids. They have to follow _eye, and the brows come after them to line the cut
      // edge.
      p.setBrush(lk.fur);
      for (int sx : SIDES) {
        const double cx = sx * ex + 3 * turn;
        p.drawRect(QRectF(cx - 1.4 * rx, ey - 1.5 * ry, 2.8 * rx, 1.15 * ry));
      }
      QPainterPath brows;
      for (int sx : SIDES) {
        const double cx = sx * ex + 3 * turn;
        brows.moveTo(cx - 1.05 * rx, ey - 0.32 * ry);
        brows.lineTo(cx + 1.05 * rx, ey - 0.38 * ry);
      }
      round_stroke(p, brows, ink, 3.0);
    }
  }
  if (md == "ravi" || md == "faim") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(244, 114, 182, 95));
    for (int sx : SIDES) p.drawEllipse(QPointF(sx * 0.66 * hr, 0.36 * hr), 0.17 * hr, 0.10 * hr);
  }
  if (md == "ravi") {
    // The strokes lie apart, so one fill of them all blends each pixel once, as each line did.
    QPainterPath strokes;
    for (int sx : SIDES)
      for (int k = -1; k <= 1; ++k) {
        const double x = sx * 0.66 * hr + 4 * k;
        strokes.moveTo(x + 1.5, 0.31 * hr);
        strokes.lineTo(x - 1.5, 0.41 * hr);
      }
    round_stroke(p, strokes, QColor(219, 39, 119, 150), 1.2);
  }
  const double ny = 0.3 * hr, mx = 3 * turn;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#E57A93"));
  QPainterPath nose;
  nose.moveTo(mx - 2.8, ny);
  nose.quadTo(mx, ny - 1.2, mx + 2.8, ny);
  nose.lineTo(mx, ny + 2.6);
  nose.closeSubpath();
  p.drawPath(nose);
  if (md == "faim") {
    // The mouth's half-height runs from 3.2 to 4.4. Adding it to the centre as well keeps the
    // upper edge at ny + 4, so only the lower jaw seems to move.
    const double open_h = 3.2 + 1.2 * std::abs(std::sin(3 * t));
    ellipse_outlined(p, QPointF(mx, ny + 4 + open_h), 3.4, open_h, ink, 1.5, QColor("#9F2A44"));
    p.setBrush(QColor("#F28AA3"));
    p.drawEllipse(QPointF(mx, ny + 4 + 1.5 * open_h), 2.2, 1.2);
  } else if (md == "boude") {
    QPainterPath mouth;
    mouth.moveTo(mx - 4, ny + 6);
    mouth.quadTo(mx - 2, ny + 4, mx, ny + 6);
    mouth.quadTo(mx + 2, ny + 8, mx + 4, ny + 6);
    round_stroke(p, mouth, ink, 1.7);
  } else {
    QPainterPath mouth;
    mouth.moveTo(mx - 5.5, ny + 3.5);
    mouth.quadTo(mx - 2.75, ny + 7.5, mx, ny + 3.5);
    mouth.quadTo(mx + 2.75, ny + 7.5, mx + 5.5, ny + 3.5);
    round_stroke(p, mouth, ink, 1.7);
  }
  // Apart from one another too: one fill.
  QPainterPath whiskers;
  for (int sx : SIDES)
    for (int k : SIDES) {
      // Roots lie 4 units apart and tips 10, so each pair fans out; the tips pass the head's edge.
      whiskers.moveTo(sx * 0.78 * hr + mx, ny + 2 + 2 * k);
      whiskers.lineTo(sx * 1.22 * hr + mx, ny + 5 * k);
    }
  round_stroke(p, whiskers, QColor(ink.red(), ink.green(), ink.blue(), 120), 1.1);
}

// ---------------------------------------------------------------- the whole cat

namespace {

void paint_cat(QPainter& p, const PetLook& lk, double t, bool blink, double purr, double gaze) {
  const std::string& md = lk.mood;
  const bool fauve = lk.stage == "fauve";
  const QColor line = _outline(lk);
  const auto [hr, bw, bh] = dims(lk.stage);
  // At rest the height varies by 2 percent. A full purr adds another 2 percent at about 3.5 beats
  // a second, so the factor stays between 0.96 and 1.04.
  const double breathe = 1.0 + 0.02 * std::sin(2.2 * t) + 0.02 * purr * std::sin(22 * t);
  // Sulking turns the cat to the viewer's left: the head shifts by 5 units, the open eyes, nose
  // and mouth by 3 more, and the pupils follow.
  const double turn = md == "boude" ? -1.0 : 0.0;
  // For an adult this is -42 - 17.6 = -59.6, and the chin reaches about -30, so the head overlaps
  // the top of the body and hides it.
  const double head_y = -bh - 0.55 * hr;

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 34));
  p.drawEllipse(QPointF(0, 2), 1.5 * bw, 6);

  if (has(lk, "coussin")) {
    rounded_outlined(p, QRectF(-1.7 * bw, -9, 3.4 * bw, 15), 7.5, QColor("#1E3A8A"), 1.6, QColor("#2563EB"));
    p.setBrush(QColor("#93C5FD"));
    p.drawRoundedRect(QRectF(-1.45 * bw, -8, 2.9 * bw, 4), 2, 2);
  }

  // The cape comes before the tail and body, which cover its middle and leave the sides showing.
  if (has(lk, "cape")) {
    QPainterPath cape;
    cape.moveTo(-0.6 * bw, -0.98 * bh);
    cape.cubicTo(-1.4 * bw, -0.4 * bh, -1.35 * bw, -5, -1.05 * bw, -2);
    cape.lineTo(1.05 * bw, -2);
    cape.cubicTo(1.35 * bw, -5, 1.4 * bw, -0.4 * bh, 0.6 * bw, -0.98 * bh);
    cape.closeSubpath();
    fill_outlined(p, cape, QColor("#7F1D1D"), 1.6, QColor("#DC2626"));
  }

  _tail(p, lk, md, t, bw, bh, line);

  p.save();
  // Scaling about the ground line keeps the cat's base in place while its back rises. The restore
  // comes before the head, which therefore does not stretch with the breath.
  p.scale(1.0, breathe);
  {
    QPainterPath body;
    body.moveTo(-bw, 0);
    body.cubicTo(-1.15 * bw, -0.7 * bh, -0.55 * bw, -bh, 0, -bh);
    body.cubicTo(0.55 * bw, -bh, 1.15 * bw, -0.7 * bh, bw, 0);
    body.closeSubpath();
    fill_outlined(p, body, line, 2.2, lk.fur);
    p.setBrush(lk.chest);
    p.drawEllipse(QPointF(0, -0.48 * bh), 0.48 * bw, 0.4 * bh);
    _pattern_body(p, lk, bw, bh);
    QPainterPath toes;
    for (int sx : SIDES) {
      ellipse_outlined(p, QPointF(0.4 * sx * bw, -5), 0.3 * bw, 6.5, line, 2.0, lk.fur);
      for (int k : SIDES) {
        const double x = 0.4 * sx * bw + 0.09 * k * bw;
        toes.moveTo(x, -1.5);
        toes.lineTo(x, -4);
      }
    }
    // The toe lines are stroked after both paws, whose fill would otherwise hide them.
    round_stroke(p, toes, line, 1.3);
  }
  p.restore();

  p.save();
  p.translate(5 * turn, head_y);
  // The mane must come before the ears and head, since its outline is filled right through the
  // middle.
  if (fauve && lk.pattern == std::optional<std::string>("criniere") && lk.pat) {
    fill_outlined(p, mane_outline(hr, t), lk.pat->darker(140), 2.0, *lk.pat);
  }
  _ears(p, lk, md, t, hr, line);
  fill_outlined(p, head_outline(hr), line, 2.4, lk.fur);
  p.setBrush(lk.chest);
  p.drawEllipse(QPointF(0, 0.42 * hr), 0.36 * hr, 0.24 * hr);
  _pattern_head(p, lk, hr);
  _face(p, lk, hr, md, blink, t, turn, gaze);
  if (has(lk, "noeud")) {
    const double bx = -0.6 * hr, by = -0.68 * hr;
    const QColor gold("#8A6A12"), ribbon("#E3B341");
    for (int sx : SIDES) {
      QPainterPath bow;
      bow.moveTo(bx, by);
      bow.cubicTo(bx + 6 * sx, by - 9, bx + 13 * sx, by - 6, bx + 12 * sx, by);
      bow.cubicTo(bx + 13 * sx, by + 6, bx + 6 * sx, by + 9, bx, by);
      fill_outlined(p, bow, gold, 1.4, ribbon);
    }
    // The knot goes last to cover the point where the two loops meet.
    ellipse_outlined(p, QPointF(bx, by), 3.2, 3.2, gold, 1.4, ribbon);
  }
  if (has(lk, "couronne")) {
    const double cy = -0.9 * hr;
    QPainterPath crown;
    crown.moveTo(-13, cy);
    crown.lineTo(-14, cy - 11);
    crown.lineTo(-7, cy - 5);
    crown.lineTo(0, cy - 15);
    crown.lineTo(7, cy - 5);
    crown.lineTo(14, cy - 11);
    crown.lineTo(13, cy);
    crown.closeSubpath();
    fill_outlined(p, crown, QColor("#0E7490"), 1.4, QColor("#67E8F9"));
    p.setBrush(QColor("#ECFEFF"));
    for (const QPointF& gem : {QPointF(-14, cy - 11), QPointF(0, cy - 15), QPointF(14, cy - 11)})
      p.drawEllipse(gem, 2.3, 2.3);
  }
  p.restore();

  // The head's translation has been undone here, so the collar and bell add the 5 * turn shift
  // themselves to stay under the chin.
  const double neck = head_y + 0.86 * hr;
  // A bell alone also brings the band it hangs from.
  if (has(lk, "collier") || has(lk, "clochette")) {
    rounded_outlined(p, QRectF(5 * turn - 0.6 * hr, neck - 3, 1.2 * hr, 6.5), 3, QColor("#7C4A1E"), 1.2,
                     QColor("#C07A3A"));
  }
  if (has(lk, "clochette")) {
    ellipse_outlined(p, QPointF(5 * turn, neck + 7.5), 5.4, 5.4, QColor("#6B7280"), 1.2, QColor("#D1D5DB"));
    p.setBrush(QColor("#FFFFFF"));
    p.drawEllipse(QPointF(5 * turn - 1.8, neck + 5.8), 1.6, 1.6);
    p.setBrush(QColor("#4B5563"));
    p.drawEllipse(QPointF(5 * turn, neck + 10), 1.3, 1.3);
  }
  if (has(lk, "pelote")) {
    const double bx = -1.95 * bw;
    const QColor wool("#9D174D");
    ellipse_outlined(p, QPointF(bx, -9), 9, 9, wool, 1.4, QColor("#F472B6"));
    QPainterPath threads;
    for (int k = 0; k < 3; ++k) threads.addPath(arc(QRectF(bx - 8 + 3 * k, -17, 12, 16), 30, 120));
    round_stroke(p, threads, wool, 1.4);
  }
  if (has(lk, "souris")) {
    const double mx = 2.0 * bw + (md == "ravi" ? 2 * std::sin(2 * t) : 0.0);
    const QColor grey("#4B5563"), coat("#B6BCC6");
    ellipse_outlined(p, QPointF(mx, -6), 9, 6, grey, 1.2, coat);
    ellipse_outlined(p, QPointF(mx - 6, -11), 3.4, 3.4, grey, 1.2, coat);
    round_line(p, QPointF(mx + 8, -5), QPointF(mx + 14, -10), grey, 1.2);
    p.setBrush(INK());
    p.drawEllipse(QPointF(mx - 8, -7), 1.2, 1.2);
  }
  p.setPen(Qt::NoPen);
}

}  // namespace

void draw_pet(QPainter& p, const PetLook& lk, double t, bool blink, double purr, double gaze) {
  // The box holds every stage with every accessory; the margin takes the breathing and the tail.
  raster::paint_filled(p, cat_box().adjusted(-8, -8, 8, 8),
                       [&](QPainter& q) { paint_cat(q, lk, t, blink, purr, gaze); });
}

// ---------------------------------------------------------------- fitting a cat into a rectangle

QRectF cat_box() {
  // The wild stage at its own scale, from the ball of wool to the mouse's tail, from the crown's
  // top point down to the cushion's lower edge.
  const Dims d = DIMS_FAUVE;
  const double s = 1.08;
  // The 16 units past the mouse's centre are the 14 of its tail plus the 2 it may slide when the
  // cat is delighted.
  const double half = (2.0 * d.bw + 16) * s;
  // The crown's middle point is 15 units above its base at 0.9 hr; 17 leaves room for the gem on
  // it. At the bottom, 8 is the lower edge of the ground shadow.
  const double top = (d.bh + 0.55 * d.hr + 0.9 * d.hr + 17) * s;
  return QRectF(-half, -top, 2 * half, top + 8 * s);
}

void draw_pet_in(QPainter& p, const PetLook& lk, const CatPose& pose, const QRectF& rect) {
  const QRectF box = cat_box();
  const double fit = std::min(rect.width() / box.width(), rect.height() / box.height());
  // An empty or inverted rectangle paints nothing and leaves the painter as it was, pen included.
  if (!(fit > 0)) return;
  p.save();
  // The ground line is placed with fit alone, without the look's scale, so every stage sits at the
  // same height. With a fit of 2 it lies 8 * 1.08 * 2, about 17 pixels, above the bottom edge.
  p.translate(rect.center().x(), rect.bottom() - box.bottom() * fit);
  p.scale(fit * lk.scale, fit * lk.scale);
  draw_pet(p, lk, pose.t, pose.blink, pose.purr, pose.gaze);
  p.restore();
  // restore() also brings back the caller's pen, so NoPen has to be set again after it.
  p.setPen(Qt::NoPen);
}

}  // namespace korvane::pet
