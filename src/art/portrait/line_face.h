#pragma once

// The fine-line portrait's face layer: white skin, sketched jaw lines, ears, brows, large almond
// eyes with a light iris, nose, mouth and, as the look asks, moustache, goatee and glasses. In the
// portrait's coordinates; the left side (sx = −1) is drawn before the right.

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::line {

void _face(QPainter& p, const flat::AvatarLook& lk, bool blink);
void _eye(QPainter& p, int sx, bool homme, bool blink, int seed);

}  // namespace korvane::line
