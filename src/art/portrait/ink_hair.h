#pragma once

// The ink portrait's skin, neck and hair, in the portrait's own coordinates (face centred on
// x = 80). Hair is painted by tone: black masses split by white lines, hatched or plain paper with
// pencil lock lines and an ink outline. The only randomness is the hatching's, from fixed seeds.

#include <QPainterPath>
#include <QPointF>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "art/portrait/ink_base.h"
#include "core/play/flat_look.h"

class QPainter;

namespace korvane::ink {

using flat::AvatarLook;

// The closed face outline: a domed skull, straight cheeks and a thin chin.
QPainterPath _face_path();
// Paper, with a pencil dot screen for skins of luminance under 205 (denser under 150).
void _skin(QPainter& p, const AvatarLook& lk, const QPainterPath& path);
void _neck(QPainter& p, const AvatarLook& lk);

// From the roots' midpoint to 60 % of the way to the tip, moved sideways by 0.45 × bend.
struct LockLine {
  QPointF m, q;
};
struct LockShape {
  QPainterPath path;
  LockLine line;
};
// One pointed lock: quadratic curves from a to the tip and back to b, bowed along the normal of
// the root-to-tip direction (the b side only 0.55 times as far).
LockShape lock(QPointF a, QPointF b, QPointF tip, double bend);
struct HairMass {
  QPainterPath path;
  std::vector<LockLine> lines;
};
// The region of the cap and the pieces together, as one simplified outline.
QPainterPath _united(const QPainterPath& cap, std::span<const QPainterPath> pieces);
HairMass _hair_mass(const QPainterPath& cap, std::span<const Lock> locks);
void _draw_hair(QPainter& p, const QPainterPath& path, std::span<const LockLine> lines,
                const std::string& tone, unsigned seed);
QPainterPath _cap(double hairline_y = 50, double top = 26, double left = 54, double right = 106);
// Eleven curls swirling over the crown, then five over the forehead.
std::vector<Lock> _curls();
void _hair_back(QPainter& p, const AvatarLook& lk, const std::string& tone);
void _hair_front(QPainter& p, const AvatarLook& lk, const std::string& tone);

}  // namespace korvane::ink
