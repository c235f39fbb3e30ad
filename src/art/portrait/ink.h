#pragma once

// The ink portrait: the look drawn in black ink and grey pencil on white paper, enlarged by 12 %
// inside the round frame and rimmed in ink. Cloth and hair are painted by tone, gold rewards as
// white shine, sparkle and star. No window offers it yet; the same look always gives the same
// picture.

#include <QColor>
#include <QPainterPath>
#include <string>

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::ink {

using flat::AvatarLook;

// One piece of cloth: solid ink for "noir", else paper (hatched for "hachure") with an ink outline.
void _cloth(QPainter& p, const QPainterPath& path, const std::string& tone, unsigned seed,
            double outline = 1.6);
void _hijab_back(QPainter& p, const AvatarLook& lk);
void _hijab_front(QPainter& p, const AvatarLook& lk);
void _body(QPainter& p, const AvatarLook& lk);
// The ten vertices of a five-pointed star, tip first straight above the centre, clockwise on screen.
QPainterPath star_path(double x, double y, double r);
void _star(QPainter& p, double x, double y, double r);
void _sparkle(QPainter& p, double x, double y, double r);

// The whole portrait in the 160 × 160 frame. `bg` is ignored: the paper is always white. The
// caller's transform, clip and render hints are kept; the pen is left as the rim's, with no brush.
void draw_avatar(QPainter& p, const AvatarLook& lk, const QColor& bg = {}, bool blink = false);

}  // namespace korvane::ink
