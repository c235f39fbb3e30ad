/*
 * Draws the face over the neck and back hair: skin, jaw, ears, brows and eyes, nose and mouth,
 * then moustache, goatee and glasses as the look asks. `_face` fixes that order, so the glasses
 * lie on finished eyes and the ears on the edge of the skin. Paired parts use one set of numbers
 * with a side factor of −1 or 1 about x = 80. `_eye` clips the iris to the lids, and returns early
 * for a blink.
 */
#include "art/portrait/line_face.h"

#include <QPainter>
#include <cstdlib>
#include <vector>

#include "art/portrait/ink_base.h"
#include "art/portrait/line_base.h"

namespace korvane::line {

namespace {

using ink::_bez;
using Pts = std::vector<QPointF>;

Pts curve(QPointF a, QPointF b, QPointF c) {
  return _bez({a, b, c});
}

void ears(QPainter& p, const flat::AvatarLook& lk) {
  // Ears are hidden by a hijab, by the long cut, and by court unless homme is set; other cuts show
  // them.
  const bool hidden =
      lk.hijab || ((lk.cut == "long" || lk.cut == "court") && !(lk.cut == "court" && lk.homme));
  if (hidden) return;
  for (int sx : {-1, 1}) {
    const double x = 80 + 22.6 * sx;
    const Pts rim =
        _bez({QPointF(x, 66), QPointF(x + 8 * sx, 63), QPointF(x + 7 * sx, 80), QPointF(x + 0.6 * sx, 85)});
    _skin(p, lk, ink::_poly(rim));
    sk(p, rim, 1.0, 13 + sx);
    sk(p, curve({x + 2 * sx, 70}, {x + 4.6 * sx, 72}, {x + 2.6 * sx, 79}), 0.6, 15 + sx, SOFT);
  }
}

void glasses(QPainter& p) {
  // The centres fall at 68 and 92, the same as the irises. The frames are stroked without a fill,
  // so the eyes stay visible.
  for (int sx : {-1, 1}) {
    const double cx = 80 + 12 * sx;
    QPainterPath fr;
    fr.addRoundedRect(QRectF(cx - 9.5, 68.6, 19, 12), 3, 3);
    sk(p, _path_pts(fr), 0.9, 60 + sx);
    sk_line(p, {cx - 5 * sx, 71}, {cx - 2.4 * sx, 70.3}, 0.5, 62 + sx, SOFT, 1);
  }
  sk(p, curve({77.4, 73}, {80, 71.6}, {82.6, 73}), 0.9, 64);
  sk_line(p, {61, 72}, {57.6, 70.4}, 0.9, 65);
  sk_line(p, {99, 72}, {102.4, 70.4}, 0.9, 66);
}

}  // namespace

void _eye(QPainter& p, int side, bool homme, bool blink, int seed) {
  const double sx = side;
  const double xi = 80 + 5.2 * sx, xo = 80 + 19 * sx;
  if (blink) {
    const Pts lid = curve({xi, 75}, {80 + 12 * sx, 78.4}, {xo, 75.2});
    sk(p, lid, 1.4, seed);
    // The fraction picks a sampled point of the lid, and 10 × t is cut to 3, 5 and 7, which gives
    // each lash its own seed.
    for (const double t : {0.35, 0.55, 0.75}) {
      const QPointF at = lid[static_cast<std::size_t>(t * static_cast<double>(lid.size() - 1))];
      sk_line(p, at, {at.x() + 0.8 * sx, at.y() + 2.2}, 0.6, seed + static_cast<int>(10 * t));
    }
    return;
  }
  const double peak = homme ? 70.8 : 69.6;
  const Pts lid = _bez({QPointF(xi, 75.4), QPointF(80 + 9 * sx, peak - 0.8),
                        QPointF(80 + 15 * sx, peak - 0.2), QPointF(xo, 74)});
  const Pts low = curve({xo - 0.6 * sx, 75.4}, {80 + 14 * sx, 81.6}, {80 + 8 * sx, 80.6});
  Pts almond = lid;
  // The lid runs from the nose outwards and low runs back, so joined end to end they go round the
  // eye without crossing.
  almond.insert(almond.end(), low.begin(), low.end());
  const QPainterPath eye = ink::_poly(almond);
  _fill(p, eye, PAPER);
  const double ix = 80 + 12 * sx, r = homme ? 4.1 : 4.6;
  p.save();
  // Intersecting keeps the clip already set by the frame, while the lids cut the iris. It must be
  // restored before the lid strokes, or those would be cut too.
  p.setClipPath(eye, Qt::IntersectClip);
  p.setPen(QPen(LINE, 1.0));
  p.setBrush(QColor("#EDEDED"));
  p.drawEllipse(QPointF(ix, 75.6), r, 1.12 * r);
  p.setPen(QPen(SOFT, 0.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(ix, 75.8), 0.62 * r, 0.72 * r);
  p.setPen(Qt::NoPen);
  p.setBrush(LINE);
  p.drawEllipse(QPointF(ix, 75.9), 0.3 * r, 0.38 * r);
  p.setBrush(QColor("#7A7A7A"));
  // A grey band as wide as the iris, darkening it under the upper lid. With peak 69.6 it starts at
  // 66.6, above the lid, and ends at 71.48. The white highlight comes afterwards so that the band
  // does not cover it.
  p.drawRect(QRectF(ix - r - 1, peak - 3, 2 * r + 2, 0.3 * (75.2 - peak) + 3.2));
  p.setBrush(PAPER);
  p.setPen(QPen(SOFT, 0.5));
  p.drawEllipse(QPointF(ix - 1.6 * sx - 0.5, 73.7), 1.35, 1.2);
  p.restore();

  Pts upper = lid;
  upper.emplace_back(xo + 2 * sx, 76.2);
  sk(p, upper, homme ? 1.7 : 1.9, seed);
  sk(p, curve({80 + 7.5 * sx, 69.2}, {80 + 13 * sx, peak - 3.6}, {80 + 18.5 * sx, 70.6}), 0.6, seed + 1,
     SOFT);
  sk(p, low, 0.8, seed + 2, SOFT);
  if (homme) return;
  const QPointF outer[] = {{2.8, -2.2}, {2.4, -0.4}};
  for (int k = 0; k < 2; ++k)
    sk_line(p, {xo, 74.6 - k}, {xo + outer[k].x() * sx, 74.6 - k + outer[k].y()}, 0.9, seed + 3 + k);
  for (const double t : {0.5, 0.75}) {
    const QPointF at = low[static_cast<std::size_t>(t * static_cast<double>(low.size() - 1))];
    sk_line(p, at, {at.x() + 0.6 * sx, at.y() + 1.4}, 0.5, seed + 6, SOFT, 1);
  }
}

void _face(QPainter& p, const flat::AvatarLook& lk, bool blink) {
  _skin(p, lk, _face_path());
  sk(p, FACE_L, 1.15, 11);
  sk(p, FACE_R, 1.3, 12);
  ears(p, lk);
  // An eye adds at most 7 to its seed, so bases 20 and 40 keep the two eyes' seeds apart.
  for (int side : {-1, 1}) {
    const double sx = side;
    sk(p, curve({80 + 6.4 * sx, 66.6}, {80 + 12 * sx, 62.6}, {80 + 19.4 * sx, 64.6}), lk.homme ? 1.5 : 1.1,
       20 + side);
    _eye(p, side, lk.homme, blink, 30 + 10 * side);
  }
  sk(p, curve({83, 79}, {84, 85.5}, {82.6, 88.6}), 0.9, 50);
  sk_line(p, {79.4, 89.6}, {81.2, 89.8}, 0.6, 51, SOFT, 1);
  sk(p, curve({76, 96.8}, {80, 97.6}, {84.4, 96.4}), 1.0, 52);
  if (lk.mustache) {
    sk(p, curve({73.4, 94}, {80, 91.4}, {86.6, 94}), 1.6, 53);
    sk(p, curve({74.6, 94.6}, {80, 92.6}, {85.4, 94.6}), 0.8, 54, SOFT);
  }
  if (lk.beard == "bouc") {
    sk(p, curve({75, 101.5}, {80, 113}, {85, 101.5}), 1.0, 55);
    for (int k = 0; k < 5; ++k) {
      // m is the distance from the middle hair, so the tuft tapers: the middle one runs from 102.5
      // to 106, the outer two only from 103.3 to 103.6.
      const double x = 76.5 + 1.8 * k, m = std::abs(k - 2);
      sk_line(p, {x, 102.5 + 0.4 * m}, {x + 0.4, 106 - 1.2 * m}, 0.5, 56 + k, SOFT, 1);
    }
  }
  if (lk.glasses) glasses(p);
}

}  // namespace korvane::line
