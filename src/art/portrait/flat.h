#pragma once

// The flat vector portrait of the student's doctor: a round disc with hair or a hijab, a coat or
// scrubs, a face with simple features and the rewards earned through badges, all written in a small
// path language inside a 160 × 160 frame. No window offers it yet; every call builds its paths
// afresh, so two calls draw the same picture.

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <array>
#include <span>

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::flat {

inline constexpr int SIZE = 160;

// One command of the path language: "M" x y, "L" x y, "Q" cx cy x y, "C" c1x c1y c2x c2y x y.
// Any other letter adds nothing.
struct Cmd {
  char op;
  std::array<double, 6> v;
};

QPainterPath _path(std::span<const Cmd> cmds, bool close = true);
// A solid pen with round caps and joins.
QPen _stroke(const QColor& col, double w);

// The whole portrait inside the disc of centre (80, 80) and radius 78, background included. The
// painter's transform maps the frame onto the target; its pen, brush and clip are as before after.
void draw_avatar(QPainter& p, const AvatarLook& lk, const QColor& bg, bool blink = false);

void _hair_back(QPainter& p, const AvatarLook& lk, const QColor& hair);
void _hair_front(QPainter& p, const AvatarLook& lk, const QColor& hair);
void _beard(QPainter& p, const AvatarLook& lk, const QColor& hair);
// Brows, eyes (closed when blink), blush, nose, moustache, mouth and glasses; leaves the pen off.
void _face(QPainter& p, const AvatarLook& lk, const QColor& hair, bool blink);
// Coat or scrubs, stethoscope and reward items; leaves the pen off.
void _body(QPainter& p, const AvatarLook& lk);

}  // namespace korvane::flat
