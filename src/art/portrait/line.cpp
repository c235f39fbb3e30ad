/*
 * Paints the fine-line portrait from back to front: back hair or hijab, body, neck, face, then
 * front hair or hijab. A filled shape hides the strokes already under it before its own lines are
 * sketched with `sk`, so the order of the layers decides what shows. Shapes taken from `ink::`
 * come as point lists or as paths that `_path_pts` samples. Strokes have fixed seeds and no state
 * outlives a call.
 */
#include "art/portrait/line.h"

#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/portrait/ink_base.h"
#include "art/portrait/line_base.h"
#include "art/portrait/line_face.h"
#include "art/portrait/line_hair.h"

namespace korvane::line {

namespace {

using Pts = std::vector<QPointF>;

Pts curve(QPointF a, QPointF b, QPointF c) {
  return ink::_bez({a, b, c});
}

// A closed shape filled white and outlined at a fine step without overshoot.
void badge_shape(QPainter& p, const QPainterPath& path, double w, int seed) {
  _fill(p, path, PAPER);
  // The sampled outline ends where it starts, so an overshoot would leave two tails sticking out
  // at that point.
  sk(p, _path_pts(path, 1.0), w, seed, LINE, 2, 0);
}

}  // namespace

void _hijab_back(QPainter& p, const flat::AvatarLook& lk) {
  const QPainterPath back = ink::hijab_back_path();
  _fill(p, back, _wash(lk.hijab_col));
  sk(p, _path_pts(back), 1.2, 90);
}

void _hijab_front(QPainter& p, const flat::AvatarLook& lk) {
  const QColor wash = _wash(lk.hijab_col);
  const QPainterPath frame = ink::hijab_frame_path(), drape = ink::hijab_drape_path();
  _fill(p, frame, wash);
  sk(p, _path_pts(frame), 1.1, 91);
  _fill(p, drape, wash);
  sk(p, _path_pts(drape), 1.1, 92);
  for (int k = 0; k < 4; ++k) {
    const auto& [a, b, c] = ink::HIJAB_FOLDS[static_cast<std::size_t>(k)];
    sk(p, curve(a, b, c), 0.7, 93 + k, SOFT, 1);
  }
}

void _body(QPainter& p, const flat::AvatarLook& lk) {
  const std::string& outfit = lk.outfit;
  const QPainterPath coat = ink::coat_path();
  // An outfit other than blouse and vert gets the darkest grey. The coat is only filled here; the
  // next two curves sketch its sides.
  _fill(p, coat, outfit == "blouse" ? PAPER : outfit == "vert" ? QColor("#EFEFEF") : QColor("#E3E3E3"));
  sk(p, curve({24, 164}, {28, 124}, {67, 113}), 1.2, 100);
  sk(p, curve({136, 164}, {132, 124}, {93, 113}), 1.3, 101);
  _fill(p, ink::collar_path(), PAPER);
  const QPointF vee[] = {{67, 113}, {80, 133}, {93, 113}};
  sk(p, vee, 1.1, 102);
  if (outfit == "blouse") {
    sk(p, curve({67, 113}, {73, 134}, {70, 164}), 1.0, 103);
    sk(p, curve({93, 113}, {87, 134}, {90, 164}), 1.0, 104);
    QPainterPath pocket;
    pocket.addRect(45, 128, 13, 11);
    sk(p, _path_pts(pocket, 1.6), 0.8, 105);
    sk_line(p, {49, 128}, {49, 121.5}, 1.0, 106);
    sk_line(p, {54, 128}, {54, 122.5}, 1.0, 107);
  }
  sk(p, curve({38, 140}, {40, 150}, {44, 160}), 0.6, 108, SOFT, 1);
  sk(p, curve({120, 138}, {118, 148}, {116, 158}), 0.6, 109, SOFT, 1);

  const bool gold = lk.rewards.count("stetho_or") > 0;
  const Pts tube = ink::stetho_tube();
  sk(p, tube, 1.5, 110, LINE, 2, 0);
  // A second line along the tube, moved 1.6 to the right and two points shorter at both ends. The
  // tube needs at least four points for this range to be valid.
  Pts edge(tube.begin() + 2, tube.end() - 2);
  for (QPointF& pt : edge) pt.rx() += 1.6;
  sk(p, edge, 0.6, 111, SOFT, 1, 0);
  QPainterPath head;
  head.addEllipse(QPointF(97, 128), 4.4, 4.4);
  badge_shape(p, head, 1.0, 112);
  if (gold) {
    // Each stroke passes through (103, 120), so four angles give eight rays, long upright and
    // level, short on the diagonals. At 45° r is 3 and the stroke runs from about (100.9, 117.9)
    // to (105.1, 122.1).
    for (int a : {0, 90, 45, 135}) {
      const double r = a % 90 == 0 ? 5.5 : 3.0, ra = a * std::numbers::pi / 180;
      sk_line(p, {103 - r * std::cos(ra), 120 - r * std::sin(ra)},
              {103 + r * std::cos(ra), 120 + r * std::sin(ra)}, 0.8, 113 + a, LINE, 1);
    }
  }
  if (lk.rewards.count("badge")) {
    QPainterPath star;
    // Ten corners 36° apart, alternating radius 4.6 and 2.0, make five points. The first angle is
    // −90°, which is up because y grows downwards: (113, 114.4).
    for (int i = 0; i < 10; ++i) {
      const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, rr = i % 2 == 0 ? 4.6 : 2.0;
      const QPointF v(113 + rr * std::cos(a), 119 + rr * std::sin(a));
      if (i == 0)
        star.moveTo(v);
      else
        star.lineTo(v);
    }
    star.closeSubpath();
    badge_shape(p, star, 0.8, 120);
  }
  if (lk.rewards.count("chef")) {
    QPainterPath tag;
    tag.addRect(98, 135, 18, 8);
    badge_shape(p, tag, 0.9, 121);
    sk_line(p, {98, 137.4}, {116, 137.4}, 1.4, 122, LINE, 1, 0);
    sk_line(p, {100.5, 140.4}, {113.5, 140.4}, 0.5, 123, SOFT, 1, 0);
  }
}

void draw_avatar(QPainter& p, const flat::AvatarLook& lk, const QColor& bg, bool blink) {
  (void)bg;  // the fine-line portrait is always on white paper
  ink::in_portrait_frame(p, PAPER, 1.14, [&] {
    if (lk.hijab)
      _hijab_back(p, lk);
    else
      _hair_back(p, lk);
    _body(p, lk);
    _neck(p, lk);
    _face(p, lk, blink);
    if (lk.hijab)
      _hijab_front(p, lk);
    else
      _hair_front(p, lk);
  });
  // Drawn after the frame call, so the 1.14 enlargement does not reach it. Radius 77.6 plus half
  // the pen gives 78.4, inside the frame's 80.
  p.setPen(QPen(QColor("#2A2A2A"), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(80, 80), 77.6, 77.6);
}

}  // namespace korvane::line
