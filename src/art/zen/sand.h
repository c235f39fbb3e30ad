#pragma once

// The zen garden's procedural pictures: the sand with its grains, one straight step of the
// five-tined rake, and the organic outline and soft shadow that the stones and moss rest on. All
// in sand units (1000 × 640), every random draw from the seeded generator.

#include <numbers>

#include <QColor>
#include <QPainterPath>

#include "core/random/mt19937.h"

class QPainter;

namespace korvane::zen {

// A whole turn in radians: the garden draws its shapes' wavy outlines and random angles over it.
inline constexpr double TAU = 2 * std::numbers::pi;

inline constexpr int TINES = 5;
inline constexpr double TINE_GAP = 7.0;

// Fresh sand over the whole rectangle: colour, a warm middle light, 9,600 grains from seed 11.
void paint_sand(QPainter& p);
// One step of a stroke: per tine a shadow band, a groove and a ridge.
void paint_rake(QPainter& p, double x1, double y1, double x2, double y2);
// A closed wavy ellipse of n vertices around the origin, its lower half squashed by flat; exactly
// eight draws from rnd.
QPainterPath noisy(Mt19937& rnd, double rx, double ry, double amp, double flat = 0.0, int n = 72);
// A soft elliptic shadow (no draw); the painter's state comes back unchanged.
void soft_shadow(QPainter& p, double cx, double cy, double rx, double ry, int alpha);

}  // namespace korvane::zen
