#pragma once

// The fine-line portrait's hair: a cap merged with pointed locks into one washed, sketched
// outline; every lock ends in two thin soft strokes and a zigzag shine crosses the crown. The
// locks are those of the ink style's shape, with this style's own tables and seeds.

#include <QPainterPath>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "art/portrait/ink_base.h"
#include "core/play/flat_look.h"

class QPainter;

namespace korvane::line {

using ink::Lock;

extern const std::array<Lock, 13> LOCKS_SPIKY;
extern const std::array<Lock, 6> LOCKS_LONG_FRONT;
extern const std::array<Lock, 8> LOCKS_BOB;
extern const std::array<Lock, 6> LOCKS_BUN;

QPainterPath _cap(double hairline_y = 48, double top = 25, double left = 53, double right = 107);
struct Mass {
  QPainterPath path;
  std::vector<Lock> tips;
};
Mass _mass(const QPainterPath& cap, std::span<const Lock> locks);
// The tip strokes' curves, in drawing order: two per lock, from the generator of `seed`.
std::vector<std::array<QPointF, 3>> tip_curves(std::span<const Lock> tips, int seed);
// The zigzag shine over the crown: 15 points at y0 (40 when none or zero).
std::vector<QPointF> shine_points(std::optional<double> crown);
void _draw_hair(QPainter& p, const flat::AvatarLook& lk, const QPainterPath& path, std::span<const Lock> tips,
                int seed, bool shine = true, std::optional<double> crown = std::nullopt);
std::vector<Lock> _curl_locks();
void _hair_back(QPainter& p, const flat::AvatarLook& lk);
void _hair_front(QPainter& p, const flat::AvatarLook& lk);

}  // namespace korvane::line
