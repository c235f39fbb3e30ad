/*
 * Paints the head from the skin outwards to the features, each layer covering part of the one
 * before. _face lays skin and shading, then the jaw lines, ears, brows and eyes, and lastly nose,
 * mouth, facial hair and glasses, so its order of calls is the stacking order. Paired features are
 * written once for sx = 1 and mirrored about x = 80 by multiplying each offset by sx. The stroke
 * helpers leave no pen and a coloured brush, so direct drawing sets both first.
 */
#include "art/portrait/ink_face.h"

#include <QPainter>
#include <vector>

#include "art/portrait/ink_base.h"
#include "art/portrait/ink_hair.h"

namespace korvane::ink {

namespace {

using Pts = std::vector<QPointF>;

void ears(QPainter& p, const flat::AvatarLook& lk) {
  if (lk.hijab) return;
  // A "court" cut leaves the ears bare only with homme set; otherwise its side locks hang over
  // them.
  const bool hidden = lk.cut == "long" || (lk.cut == "court" && !lk.homme);
  if (hidden) return;
  for (int sx : {-1, 1}) {
    const double x = 80 + 22.6 * sx;
    const Pts rim =
        _bez({QPointF(x, 66), QPointF(x + 8 * sx, 63), QPointF(x + 7 * sx, 80), QPointF(x + 0.6 * sx, 85)});
    // Closing the open rim curve gives the area for the skin, while the ink follows only the curve
    // and leaves the side towards the head open. Its paper also covers the part of the jaw line it
    // overlaps.
    _skin(p, lk, _poly(rim));
    stroke(p, rim, 1.3, {0.15, 0.3});
    stroke(p, _bez({QPointF(x + 2 * sx, 70), QPointF(x + 4.6 * sx, 72), QPointF(x + 2.6 * sx, 79)}), 0.8,
           {0.3, 0.3}, PENCIL);
  }
}

void brow(QPainter& p, int sx, bool homme) {
  // The long end taper of 0.55 thins the outer half into a tail.
  stroke(p, _bez({QPointF(80 + 6.5 * sx, 67.6), QPointF(80 + 12 * sx, 64.2), QPointF(80 + 19.5 * sx, 65.6)}),
         homme ? 2.6 : 1.7, {0.15, 0.55});
  if (homme) stroke_line(p, {80 + 5.5 * sx, 66.2}, {80 + 4.6 * sx, 68.6}, 0.7, {0.3, 0.3}, PENCIL);
}

void glasses(QPainter& p) {
  for (int sx : {-1, 1}) {
    const double cx = 80 + 12 * sx;
    // Pen and brush are set inside the loop because the glint's stroke_line leaves no pen and a
    // grey brush; the second lens would otherwise be a grey slab without a rim.
    p.setPen(QPen(INK, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(cx - 9, 69.6, 18, 11), 2.4, 2.4);
    stroke_line(p, {cx - 4.5 * sx, 71.4}, {cx - 1.5 * sx, 70.8}, 0.6, {0.3, 0.3}, PENCIL);
  }
  // The lenses span x 59 to 77 and 83 to 101, so the bridge starts and ends on their inner edges.
  const QPointF bridge[] = {{77, 73.4}, {80, 72.2}, {83, 73.4}};
  stroke(p, bridge, 1.0, {0.2, 0.2});
  stroke_line(p, {60.5, 72}, {57.6, 70.5}, 1.0, {0.1, 0.5});
  stroke_line(p, {99.5, 72}, {102.4, 70.5}, 1.0, {0.1, 0.5});
}

}  // namespace

void _eye(QPainter& p, int sx, bool homme, bool blink) {
  const double xi = 80 + 5.5 * sx, xo = 80 + 18.5 * sx, cx = 80 + 12 * sx, cy = 75.6;
  if (blink) {
    stroke(p, _bez({QPointF(xi, 75.5), QPointF(cx, 78), QPointF(xo, 75)}), 2.0, {0.2, 0.3});
    return;
  }
  // A smaller y is higher on screen, so without homme the lid arches one unit higher and the eye
  // is larger.
  const double peak = homme ? 72.2 : 71.2;
  const Pts lid = _bez(
      {QPointF(xi, 75.2), QPointF(80 + 9 * sx, peak - 1.2), QPointF(80 + 14 * sx, peak), QPointF(xo, 74.2)});
  Pts almond = lid;
  const Pts lower = _bez({QPointF(xo, 74.2), QPointF(80 + 13 * sx, 80.2), QPointF(xi, 76.2)});
  // The lower lid runs back from the outer corner to the inner one, closing the loop; its first
  // sample repeats the lid's last and is dropped.
  almond.insert(almond.end(), lower.begin() + 1, lower.end());
  const QPainterPath eye = _poly(almond);
  p.setPen(Qt::NoPen);
  p.setBrush(PAPER);
  p.drawPath(eye);

  p.save();
  // From here to the restore, iris, shadow and highlights are cut to the almond, so they may be
  // drawn larger than what is visible.
  p.setClipPath(eye, Qt::IntersectClip);
  const double ix = cx - 0.6 * sx;
  QPainterPath iris;
  iris.addEllipse(QPointF(ix, cy + 0.2), 3.9, 4.5);
  p.setBrush(QColor("#9C9C9C"));
  p.drawPath(iris);
  // Seeds 59 and 61 give the two irises different pencil lines.
  hatch(p, iris, {.angle = -70, .gap = 1.15, .w = 0.45, .seed = static_cast<unsigned>(60 + sx), .col = INK});
  p.setOpacity(0.55);
  p.setBrush(PAPER);
  p.drawEllipse(QPointF(ix, cy + 3.0), 3.0, 1.8);
  p.setOpacity(1.0);
  p.setPen(QPen(INK, 0.9));
  p.setBrush(Qt::NoBrush);
  p.drawPath(iris);
  p.setPen(Qt::NoPen);
  p.setBrush(INK);
  p.drawEllipse(QPointF(ix, cy + 0.2), 1.75, 2.2);
  // A band of ink as the upper lid's shadow. With peak at 72.2 it is 2.6 + 0.35 × 3.4 = 3.79 high
  // and ends at y 72.99; whatever lies above the lid is clipped away.
  p.drawRect(QRectF(ix - 5, peak - 3, 10, 2.6 + 0.35 * (cy - peak)));
  p.setBrush(PAPER);
  p.drawEllipse(QPointF(ix - 1.3 * sx - 0.4, cy - 1.4), 1.15, 1.0);
  p.drawEllipse(QPointF(ix + 1.4 * sx, cy + 1.9), 0.55, 0.55);
  p.restore();

  Pts upper = lid;
  // One more point past the corner makes a flick. The end taper of 0.12 touches little more than
  // the last two points, so the line stays thick up to the corner.
  upper.emplace_back(xo + 1.6 * sx, 75.8);
  stroke(p, upper, homme ? 2.6 : 2.9, {0.35, 0.12});
  stroke(p,
         _bez({QPointF(80 + 8 * sx, 70.4), QPointF(80 + 13 * sx, peak - 3.6), QPointF(80 + 17 * sx, 70.6)}),
         0.8, {0.3, 0.3}, PENCIL);
  stroke(p, _bez({QPointF(80 + 9.5 * sx, 79.4), QPointF(80 + 14 * sx, 79.6), QPointF(xo - 0.8 * sx, 76.6)}),
         0.9, {0.4, 0.15});
  if (!homme) {
    // A start taper of 0 keeps the lash at its full 1.3 on the lid, and it narrows to 0.26 at the
    // tip.
    stroke_line(p, {xo, 73.6}, {xo + 3.2 * sx, 71.2}, 1.3, {0, 0.7});
    stroke_line(p, {xo - 1.6 * sx, 72.4}, {xo + 1.4 * sx, 69.6}, 1.1, {0, 0.7});
  }
}

void _face(QPainter& p, const flat::AvatarLook& lk, bool blink) {
  _skin(p, lk, _face_path());
  hatch(p,
        _poly({QPointF(96, 56), QPointF(102.5, 56), QPointF(103, 70), QPointF(101, 81), QPointF(95, 94),
               QPointF(85, 105.5), QPointF(93, 86), QPointF(97, 72)}),
        {.angle = -58, .gap = 2.1, .w = 0.6, .seed = 6});
  // From the second point on, both jaw lines follow corners of _face_path, so a change to either
  // outline must be made in both. The right line is heavier, on the same side as the cheek's
  // hatching.
  const QPointF jaw_l[] = {{57.5, 62}, {57, 70}, {59, 81}, {65, 94}, {76, 106.5}, {80, 108.5}};
  const QPointF jaw_r[] = {{102.5, 62}, {103, 70}, {101, 81}, {95, 94}, {84, 106.5}, {80, 108.5}};
  stroke(p, jaw_l, 1.7, {0.12, 0.25});
  stroke(p, jaw_r, 2.2, {0.12, 0.25});
  ears(p, lk);
  for (int sx : {-1, 1}) {
    brow(p, sx, lk.homme);
    _eye(p, sx, lk.homme, blink);
  }
  stroke(p, _bez({QPointF(82.4, 76.5), QPointF(83.2, 83), QPointF(84, 87.6)}), 1.0, {0.4, 0.1}, PENCIL);
  stroke(p, _bez({QPointF(84, 87.6), QPointF(82.4, 89.6), QPointF(80.2, 89.2)}), 1.3, {0.1, 0.4});
  stroke_line(p, {77.6, 89.4}, {78.8, 89.8}, 0.8, {0.3, 0.3});
  stroke(p, _bez({QPointF(75, 97), QPointF(80, 98.2), QPointF(85.4, 96.6)}), 1.3, {0.35, 0.3});
  stroke_line(p, {78.4, 100.4}, {81.6, 100.4}, 0.8, {0.3, 0.3}, PENCIL);
  if (lk.mustache) {
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawPath(_poly({QPointF(72.5, 94.6), QPointF(79.8, 92.4), QPointF(87.6, 94.4), QPointF(84.6, 95.2),
                      QPointF(80, 94.4), QPointF(75.4, 95.4)}));
  }
  if (lk.beard == "bouc") {
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawPath(_poly({QPointF(74.5, 101.5), QPointF(85.5, 101.5), QPointF(84.6, 106.2), QPointF(80, 109.6),
                      QPointF(75.4, 106.2)}));
    // These paper-coloured lines show only because they come after the ink fill.
    stroke_line(p, {77, 104}, {79, 107.6}, 0.7, {0.2, 0.2}, PAPER);
    stroke_line(p, {82.6, 104}, {81, 107.6}, 0.7, {0.2, 0.2}, PAPER);
  }
  if (lk.glasses) glasses(p);
}

}  // namespace korvane::ink
