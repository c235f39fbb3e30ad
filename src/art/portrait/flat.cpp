/*
 * Paints the portrait from constant tables of path commands, which _path turns into painter paths.
 * draw_avatar clips to the disc and works from back to front: back hair or hijab, body, neck and
 * ears, head, beard, front hair, face. The layers share one painter and its current pen and brush.
 * fill outlines with whatever pen is set, and curve leaves its pen on, so the pen has to be
 * switched off between the two.
 */
#include "art/portrait/flat.h"

#include <QPainter>

namespace korvane::flat {

namespace {

using Shape = std::span<const Cmd>;

const QColor INK("#2A1B14");

// Drawn by draw_avatar and the hair and beard layers (all closed).
constexpr Cmd HIJAB_BACK[] = {{'M', {40, 74}},           {'Q', {38, 26, 80, 24}},
                              {'Q', {122, 26, 120, 74}}, {'Q', {124, 112, 108, 124}},
                              {'L', {52, 124}},          {'Q', {36, 112, 40, 74}}};
// The last command ends at (48, 122); closing the path draws the left edge back to (52, 96).
constexpr Cmd HIJAB_DRAPE[] = {
    {'M', {52, 96}}, {'Q', {80, 128, 108, 96}}, {'L', {112, 122}}, {'Q', {80, 134, 48, 122}}};
constexpr Cmd LONG_BACK[] = {{'M', {44, 70}},   {'Q', {40, 30, 80, 26}},    {'Q', {120, 30, 116, 70}},
                             {'L', {122, 132}}, {'Q', {100, 140, 80, 138}}, {'Q', {60, 140, 38, 132}}};
// The base under the CURLS circles; both are joined into one shape in _hair_front.
constexpr Cmd CURL_CAP[] = {{'M', {50, 66}},
                            {'Q', {48, 30, 80, 30}},
                            {'Q', {112, 30, 110, 66}},
                            {'Q', {98, 52, 80, 54}},
                            {'Q', {62, 52, 50, 66}}};
constexpr Cmd SHORT_MAN[] = {{'M', {51, 66}},          {'Q', {50, 34, 80, 34}}, {'Q', {110, 34, 109, 66}},
                             {'Q', {104, 50, 92, 48}}, {'Q', {80, 54, 66, 48}}, {'Q', {56, 52, 51, 66}}};
constexpr Cmd SHORT_WOMAN[] = {{'M', {50, 92}},           {'Q', {44, 36, 80, 34}}, {'Q', {116, 36, 110, 92}},
                               {'Q', {108, 64, 100, 56}}, {'Q', {80, 52, 62, 58}}, {'Q', {54, 66, 50, 92}}};
constexpr Cmd FRINGE[] = {{'M', {52, 66}},
                          {'Q', {52, 36, 80, 36}},
                          {'Q', {108, 36, 108, 64}},
                          {'Q', {96, 48, 72, 52}},
                          {'Q', {60, 54, 52, 66}}};
constexpr Cmd GOATEE[] = {
    {'M', {72, 96}}, {'Q', {72, 108, 80, 109}}, {'Q', {88, 108, 88, 96}}, {'Q', {80, 100, 72, 96}}};
// Each entry is a circle: centre x, centre y, radius.
constexpr std::array<std::array<double, 3>, 9> CURLS{{{54, 52, 8},
                                                      {62, 40, 9},
                                                      {74, 34, 9},
                                                      {87, 34, 9},
                                                      {99, 40, 9},
                                                      {106, 52, 8},
                                                      {66, 48, 6},
                                                      {80, 44, 6},
                                                      {94, 48, 6}}};

// The face and body layers.
constexpr Cmd BROW_L[] = {{'M', {63, 65}}, {'Q', {69, 62, 74, 65}}};
constexpr Cmd BROW_R[] = {{'M', {86, 65}}, {'Q', {91, 62, 97, 65}}};
constexpr Cmd NOSE[] = {{'M', {78, 80}}, {'Q', {80, 83, 82, 80}}};
// The first two curves run along the upper edge from left to right, the last two come back along
// the lower one, so closing adds nothing visible.
constexpr Cmd MOUSTACHE[] = {{'M', {71, 88.5}},
                             {'Q', {75, 84.5, 80, 86}},
                             {'Q', {85, 84.5, 89, 88.5}},
                             {'Q', {85, 87.6, 80, 88}},
                             {'Q', {75, 87.6, 71, 88.5}}};
constexpr Cmd MOUTH[] = {{'M', {73, 90}}, {'Q', {80, 95, 87, 90}}};
// Reaches y = 160, below the disc's lowest point at 158; the clip in draw_avatar trims it.
constexpr Cmd CHEST[] = {
    {'M', {28, 160}}, {'Q', {30, 118, 62, 110}}, {'L', {98, 110}}, {'Q', {130, 118, 132, 160}}};
constexpr Cmd VNECK[] = {{'M', {67, 110}}, {'L', {80, 128}}, {'L', {93, 110}}};
// The open end at (96, 128) lies under the chest piece, which _body draws afterwards around (96,
// 126) with radius 5.
constexpr Cmd TUBE[] = {{'M', {66, 112}}, {'Q', {60, 140, 80, 144}}, {'Q', {96, 144, 96, 128}}};

void fill(QPainter& p, Shape s, const QColor& c) {
  p.setBrush(c);
  p.drawPath(_path(s));
}

// An open curve: pen only, so the area it encloses stays unfilled.
void curve(QPainter& p, Shape s, const QColor& c, double w) {
  // The pen stays set on return, so a caller that fills next has to turn it off first.
  p.setPen(_stroke(c, w));
  p.setBrush(Qt::NoBrush);
  p.drawPath(_path(s, false));
}

void line(QPainter& p, double x1, double y1, double x2, double y2) {
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

}  // namespace

// Commands are taken in order, each starting where the last one ended. In MOUTH, Q with 80, 95,
// 87, 90 bends from (73, 90) towards (80, 95) and ends at (87, 90).
QPainterPath _path(std::span<const Cmd> cmds, bool close) {
  QPainterPath path;
  for (const Cmd& c : cmds) {
    const auto& v = c.v;
    switch (c.op) {
      case 'M':
        path.moveTo(v[0], v[1]);
        break;
      case 'L':
        path.lineTo(v[0], v[1]);
        break;
      case 'Q':
        path.quadTo(v[0], v[1], v[2], v[3]);
        break;
      case 'C':
        path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      default:
        break;
    }
  }
  // This closes the current subpath alone; with several M commands the earlier ones would stay
  // open.
  if (close) path.closeSubpath();
  return path;
}

QPen _stroke(const QColor& col, double w) {
  // The width is in frame units and grows with the painter's transform.
  QPen pen(col, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

void draw_avatar(QPainter& p, const AvatarLook& lk, const QColor& bg, bool blink) {
  const QColor skin = lk.skin, hair = lk.hair, shade = skin.darker(112);
  QPainterPath clip;
  clip.addEllipse(QPointF(80, 80), 78, 78);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawPath(clip);
  // Intersecting keeps a clip the caller has already set; replacing it would let the portrait
  // paint outside that area.
  p.setClipPath(clip, Qt::IntersectClip);

  if (lk.hijab)
    fill(p, HIJAB_BACK, lk.hijab_col);
  else
    _hair_back(p, lk, hair);
  _body(p, lk);
  if (lk.hijab) {
    fill(p, HIJAB_DRAPE, lk.hijab_col.darker(108));
  } else {
    // The neck runs from y = 92 to 114. The head, drawn later, reaches down to 104, so about 10
    // units stay visible, and the neck covers the top of the V that starts at 110.
    p.setBrush(shade);
    p.drawRect(QRectF(71, 92, 18, 22));
    // The long cut and the women's short cut hang over the ears. Otherwise each ear sticks out 5
    // units past the head: the left one spans x = 47 to 57 and the head begins at 52.
    const bool ears_hidden = lk.cut == "long" || (lk.cut == "court" && !lk.homme);
    if (!ears_hidden) {
      p.setBrush(skin);
      p.drawEllipse(QPointF(52, 76), 5, 7);
      p.drawEllipse(QPointF(108, 76), 5, 7);
    }
  }
  p.setBrush(skin);
  // With a hijab the head is a unit narrower on each side, from x = 53 to 107.
  p.drawEllipse(QPointF(80, 72), lk.hijab ? 27 : 28, 32);
  _beard(p, lk, hair);
  if (!lk.hijab) _hair_front(p, lk, hair);
  _face(p, lk, hair, blink);
  p.restore();
}

void _hair_back(QPainter& p, const AvatarLook& lk, const QColor& hair) {
  p.setBrush(hair);
  // Other cuts draw nothing behind the head. The chignon's top is at y = 22, 18 units above the
  // top of the head.
  if (lk.cut == "long")
    p.drawPath(_path(LONG_BACK));
  else if (lk.cut == "chignon")
    p.drawEllipse(QPointF(80, 34), 13, 12);
}

// Shaved heads draw nothing, curls and the short cuts have shapes of their own, and every other
// cut, unknown names included, gets the fringe.
void _hair_front(QPainter& p, const AvatarLook& lk, const QColor& hair) {
  p.setBrush(hair);
  if (lk.cut == "rase") return;
  if (lk.cut == "boucle") {
    QPainterPath path;
    path.addPath(_path(CURL_CAP));
    for (const auto& [x, y, r] : CURLS) path.addEllipse(QPointF(x, y), r, r);
    // The rule has to be set before simplified, which merges the outlines by it. With the default
    // odd-even rule, places where two circles overlap would become holes.
    path.setFillRule(Qt::WindingFill);
    p.drawPath(path.simplified());
    return;
  }
  if (lk.cut == "court") {
    p.drawPath(_path(lk.homme ? Shape(SHORT_MAN) : Shape(SHORT_WOMAN)));
    return;
  }
  p.drawPath(_path(FRINGE));
  if (lk.cut == "chignon") {
    p.setBrush(hair.lighter(135));
    p.drawRoundedRect(QRectF(73, 40, 14, 4), 2, 2);
  }
}

void _beard(QPainter& p, const AvatarLook& lk, const QColor& hair) {
  if (lk.beard == "bouc") fill(p, GOATEE, hair);
}

void _face(QPainter& p, const AvatarLook& lk, const QColor& hair, bool blink) {
  // A hijab hides the hair, so the brows take a fixed brown instead of its colour.
  const QColor brow = lk.hijab ? QColor("#3A2418") : hair;
  if (lk.homme) {
    p.setPen(_stroke(brow, 3.0));
    line(p, 62, 64, 75, 63);
    line(p, 85, 63, 98, 64);
  } else {
    curve(p, BROW_L, brow, 2.2);
    curve(p, BROW_R, brow, 2.2);
  }
  if (blink) {
    // Closed lids are level lines through the eyes' centre height, 3 units to each side of x = 69
    // and x = 91. Highlights and lashes belong to open eyes.
    p.setPen(_stroke(INK, 2.2));
    line(p, 66, 74, 72, 74);
    line(p, 88, 74, 94, 74);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(QPointF(69, 74), 3.2, 4.2);
    p.drawEllipse(QPointF(91, 74), 3.2, 4.2);
    // Both highlights sit up and to the right of their eye's centre, as if lit from one side.
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawEllipse(QPointF(70, 72.6), 1.1, 1.1);
    p.drawEllipse(QPointF(92, 72.6), 1.1, 1.1);
    if (!lk.homme) {
      // Both lashes lean up and to the right: the right one is the left one moved, not mirrored.
      p.setPen(_stroke(INK, 1.6));
      line(p, 72, 71, 74.5, 69.5);
      line(p, 94, 71, 96.5, 69.5);
    }
  }
  // The brows, lids or lashes may have left a pen on, which would outline the blush.
  p.setPen(Qt::NoPen);
  QColor blush("#F28B9A");
  blush.setAlpha(80);
  p.setBrush(blush);
  p.drawEllipse(QPointF(64, 84), 5, 4);
  p.drawEllipse(QPointF(96, 84), 5, 4);
  curve(p, NOSE, lk.skin.darker(130), 1.6);
  if (lk.mustache) {
    // The nose curve has just set a pen; without this the moustache would get a skin-coloured
    // outline.
    p.setPen(Qt::NoPen);
    fill(p, MOUSTACHE, hair);
  }
  curve(p, MOUTH, QColor("#A2483C"), 2.2);
  if (lk.glasses) {
    p.setPen(_stroke(QColor("#2B2B30"), 2.0));
    // The faint white lets the eyes show through the lenses. They end at x = 78 and begin again at
    // 82, which is where the bridge is drawn.
    p.setBrush(QColor(255, 255, 255, 35));
    p.drawEllipse(QPointF(69, 74), 9, 8);
    p.drawEllipse(QPointF(91, 74), 9, 8);
    line(p, 78, 73, 82, 73);
  }
  p.setPen(Qt::NoPen);
}

void _body(QPainter& p, const AvatarLook& lk) {
  const OutfitColours& oc = outfit_colours(lk.outfit);
  const bool gold = lk.rewards.count("stetho_or") > 0;
  p.setPen(Qt::NoPen);
  fill(p, CHEST, QColor(oc.main));
  fill(p, VNECK, QColor(oc.second));
  // Draws with the current pen, so each caller sets its own. When both apply, the chef's blue
  // lines at 2.4 cover the coat's pale ones at 2.0.
  const auto lapels = [&p] {
    line(p, 67, 110, 73, 142);
    line(p, 93, 110, 87, 142);
  };
  if (lk.outfit == "blouse") {
    p.setBrush(Qt::NoBrush);
    p.setPen(_stroke(QColor("#D5DEE8"), 2.0));
    lapels();
    p.drawRoundedRect(QRectF(46, 132, 14, 12), 2, 2);
    p.setPen(_stroke(QColor("#2563EB"), 2.2));
    line(p, 50, 132, 50, 127);
    p.setPen(_stroke(QColor("#DC2626"), 2.2));
    line(p, 55, 132, 55, 128);
  }
  if (lk.rewards.count("chef")) {
    p.setPen(_stroke(QColor("#1D4ED8"), 2.4));
    lapels();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#DBEAFE"));
    p.drawRoundedRect(QRectF(100, 128, 18, 9), 2, 2);
    p.setBrush(QColor("#1D4ED8"));
    p.drawRect(QRectF(100, 128, 18, 2.5));
  }
  if (lk.rewards.count("badge")) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E3B341"));
    p.drawEllipse(QPointF(108, 120), 4.5, 4.5);
    p.setBrush(QColor("#FFF3C4"));
    p.drawEllipse(QPointF(107, 119), 1.5, 1.5);
  }
  // The tube comes after the lapels, card and badge so that it lies over them.
  curve(p, TUBE, QColor(gold ? "#C9A227" : "#3E4C5E"), 3.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(gold ? "#F5D76E" : "#9AA8B8"));
  p.drawEllipse(QPointF(96, 126), 5, 5);
}

}  // namespace korvane::flat
