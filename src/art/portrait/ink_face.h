#pragma once

// The ink portrait's face layer: paper skin with its cheek shading, inked jaw lines, ears, brows,
// large almond eyes, nose, mouth and, as the look asks, moustache, goatee and glasses. In the
// portrait's coordinates; the left side (sx = −1) is drawn before the right.

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::ink {

void _face(QPainter& p, const flat::AvatarLook& lk, bool blink);
void _eye(QPainter& p, int sx, bool homme, bool blink);

}  // namespace korvane::ink
