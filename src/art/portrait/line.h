#pragma once

// The fine-line portrait: the look sketched in thin pencil lines on white paper with light grey
// washes, enlarged by 14 % inside the round frame and rimmed in dark grey. No window offers it
// yet; the same look always gives the same picture.

#include <QColor>

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::line {

void _hijab_back(QPainter& p, const flat::AvatarLook& lk);
void _hijab_front(QPainter& p, const flat::AvatarLook& lk);
void _body(QPainter& p, const flat::AvatarLook& lk);

// The whole portrait in the 160 × 160 frame. `bg` is ignored: the paper is always white. The
// caller's transform, clip and render hints are kept; the pen is left as the rim's, with no brush.
void draw_avatar(QPainter& p, const flat::AvatarLook& lk, const QColor& bg = {}, bool blink = false);

}  // namespace korvane::line
