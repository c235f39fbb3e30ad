/*
 * Draws the portrait as an ink drawing: flat areas of paper or ink, hatching for tone and tapered
 * lines. A tone name decides how cloth is filled, and the outfit decides how the coat is hatched.
 * draw_avatar paints the layers from back to front inside the portrait frame, with the hijab or
 * hair split into a part behind the body and a part over the face, and adds the ring last.
 */
#include "art/portrait/ink.h"

#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/portrait/ink_base.h"
#include "art/portrait/ink_face.h"
#include "art/portrait/ink_hair.h"

namespace korvane::ink {

namespace {

using Pts = std::vector<QPointF>;

Pts curve(QPointF a, QPointF b, QPointF c) {
  return _bez({a, b, c});
}

}  // namespace

// A noir cloth is solid ink without an outline, hachure is paper with hatching and an outline, and
// any other tone is plain outlined paper.
void _cloth(QPainter& p, const QPainterPath& path, const std::string& tone, unsigned seed, double outline) {
  p.setPen(Qt::NoPen);
  p.setBrush(tone == "noir" ? INK : PAPER);
  p.drawPath(path);
  if (tone == "hachure") hatch(p, path, {.angle = -35, .gap = 2.0, .w = 0.6, .seed = seed});
  if (tone != "noir") _outline(p, path, outline);
}

void _hijab_back(QPainter& p, const AvatarLook& lk) {
  _cloth(p, hijab_back_path(), _tone(lk.hijab_col), 40);
}

void _hijab_front(QPainter& p, const AvatarLook& lk) {
  const std::string tone = _tone(lk.hijab_col);
  _cloth(p, hijab_frame_path(), tone, 41);
  _cloth(p, hijab_drape_path(), tone, 42);
  // On a noir hijab, ink folds would vanish into the fill, so they are drawn in paper colour.
  const QColor col = tone == "noir" ? PAPER : INK;
  for (const auto& [a, b, c] : HIJAB_FOLDS) stroke(p, curve(a, b, c), 1.0, {0.2, 0.5}, col);
}

void _body(QPainter& p, const AvatarLook& lk) {
  const std::string& outfit = lk.outfit;
  const QPainterPath coat = coat_path();
  p.setPen(Qt::NoPen);
  p.setBrush(PAPER);
  p.drawPath(coat);
  // Blue scrubs get crossed hatching with a gap of 2.2, green ones single lines with a wider gap
  // of 2.8; other outfits leave the coat white.
  if (outfit == "bleu") hatch(p, coat, {.angle = -35, .gap = 2.2, .w = 0.6, .seed = 50, .cross = true});
  if (outfit == "vert") hatch(p, coat, {.angle = -35, .gap = 2.8, .w = 0.6, .seed = 50});
  // This shading falls on the right side of the coat whatever the outfit, and its gap of 1.5 is
  // closer than either scrub pattern.
  hatch(p,
        _poly({QPointF(96, 113), QPointF(136, 132), QPointF(136, 164), QPointF(104, 164), QPointF(99, 132)}),
        {.angle = -35, .gap = 1.5, .w = 0.65, .seed = 51});
  // The two shoulder lines mirror each other about x = 80, as 24 and 136 do; the right one is
  // heavier, on the shaded side.
  const QPointF left[] = {{24, 164}, {30, 134}, {48, 120}, {67, 113}};
  const QPointF right[] = {{136, 164}, {130, 134}, {112, 120}, {93, 113}};
  stroke(p, left, 2.0, {0.1, 0.2});
  stroke(p, right, 2.5, {0.1, 0.2});
  // The band is filled right after the strokes, which left no pen: it has no outline.
  p.setBrush(PAPER);
  p.drawPath(collar_path());
  const QPointF vee[] = {{67, 113}, {80, 133}, {93, 113}};
  stroke(p, vee, 1.7, {0.05, 0.05});
  if (outfit == "blouse") {
    stroke(p, curve({67, 113}, {73, 134}, {70, 164}), 1.5, {0.1, 0.3});
    stroke(p, curve({93, 113}, {87, 134}, {90, 164}), 1.5, {0.1, 0.3});
    p.setPen(QPen(INK, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(45, 128, 13, 11));
    stroke_line(p, {49, 128}, {49, 121.5}, 1.5, {0.05, 0.3});
    stroke_line(p, {54, 128}, {54, 122.5}, 1.5, {0.05, 0.3});
  }
  stroke(p, curve({38, 140}, {40, 150}, {44, 160}), 0.9, {0.2, 0.6}, PENCIL);
  stroke(p, curve({120, 138}, {118, 148}, {116, 158}), 0.9, {0.2, 0.6}, PENCIL);
  stroke(p, curve({60, 148}, {61, 154}, {62, 160}), 0.9, {0.2, 0.6}, PENCIL);

  const bool gold = lk.rewards.count("stetho_or") > 0;
  const Pts tube = stetho_tube();
  stroke(p, tube, 2.3, {0.03, 0.03});
  if (gold) {
    // Takes points 4 to 28 of the tube, so stetho_tube must return at least 29. The copy is moved
    // 1.5 to the right, leaving the tube itself as it is.
    Pts shine(tube.begin() + 4, tube.begin() + 29);
    for (QPointF& pt : shine) pt.rx() += 1.5;
    stroke(p, shine, 0.6, {0.2, 0.2}, PAPER);
    _sparkle(p, 103, 121, 5.5);
  }
  p.setPen(QPen(INK, 1.5));
  p.setBrush(PAPER);
  // Drawn after the tube, so its paper fill hides whatever part of the tube runs beneath it.
  p.drawEllipse(QPointF(97, 128), 4.4, 4.4);
  if (lk.rewards.count("badge")) _star(p, 113, 119, 4.6);
  if (lk.rewards.count("chef")) {
    p.setPen(QPen(INK, 1.2));
    p.setBrush(PAPER);
    p.drawRect(QRectF(98, 135, 18, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawRect(QRectF(98, 135, 18, 2.4));
    stroke_line(p, {100.5, 140}, {113.5, 140}, 0.7, {0.2, 0.2}, PENCIL);
  }
}

QPainterPath star_path(double x, double y, double r) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36° apart, starting straight up and alternating between r and 0.45 r. For the
    // badge at (113, 119) with r = 4.6 the first is (113, 114.4), and the next lies 2.07 from the
    // centre.
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double rr = i % 2 == 0 ? r : 0.45 * r;
    const QPointF v(x + std::cos(a) * rr, y + std::sin(a) * rr);
    if (i == 0)
      path.moveTo(v);
    else
      path.lineTo(v);
  }
  path.closeSubpath();
  return path;
}

void _star(QPainter& p, double x, double y, double r) {
  p.setPen(QPen(INK, 1.0));
  p.setBrush(PAPER);
  p.drawPath(star_path(x, y, r));
}

void _sparkle(QPainter& p, double x, double y, double r) {
  stroke_line(p, {x - r, y}, {x + r, y}, 1.2, {0.5, 0.5});
  stroke_line(p, {x, y - r}, {x, y + r}, 1.2, {0.5, 0.5});
}

void draw_avatar(QPainter& p, const AvatarLook& lk, const QColor& bg, bool blink) {
  (void)bg;  // the ink portrait is always on white paper
  in_portrait_frame(p, PAPER, 1.12, [&] {
    const std::string tone = _tone(lk.hair);
    if (lk.hijab)
      _hijab_back(p, lk);
    else
      _hair_back(p, lk, tone);
    _body(p, lk);
    _neck(p, lk);
    _face(p, lk, blink);
    // The front part comes after the face so that it can overlap its edge.
    if (lk.hijab)
      _hijab_front(p, lk);
    else
      _hair_front(p, lk, tone);
  });
  p.setPen(QPen(INK, 2.0));
  // With a brush set, the ring would be filled and cover the finished portrait. Its line of width
  // 2 spans radii 76.5 to 78.5.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(80, 80), 77.5, 77.5);
}

}  // namespace korvane::ink
