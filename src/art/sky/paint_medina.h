#pragma once

// The walled town of the two Medina themes: two quarters on the back hill, the right one the
// mirror image of the left with a mosque in place of two far houses, and a soft ground shadow on
// the middle hill's crest under each. Every length is in Medina units of s pixels, measured from
// the base line; all of it is painted into the cached foreground layer, never per frame.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <vector>

#include "art/sky/colours.h"

namespace korvane::sky {

inline constexpr double MEDINA_SIZE = 0.5;  // pixels per unit at the reference height of 700 px
inline constexpr double FOOT = 160;         // units every wall reaches below the base line
inline constexpr double MEDINA_SPAN = 290;  // units of one quarter's footprint from its window edge

double medina_scale(double h);
double medina_base(double h);

// A horseshoe arch: its lowest edge on bottom, width wide at its foot, height tall in all; the
// caller fills it.
QPainterPath arch(double cx, double bottom, double width, double height);

// One band of the ground shadow: its rectangle and alpha (on the 0 to 255 scale).
struct ShadowBand {
  QRectF rect;
  int alpha;
};
// The bands of both quarters' ground shadows, left quarter first; bands of alpha 0 are left out.
std::vector<ShadowBand> medina_shadow_bands(double w, double h, bool night);
void draw_medina_shadow(QPainter& p, double w, double h, bool night);

// The pointed merlons on a wall top from x0 to x1 (pixels), each `size` pixels wide.
std::vector<QPainterPath> merlon_paths(double x0, double x1, double top, double size);

// The mosque with its axis at mx, in the quarter's coordinates; leaves no pen and the gold brush.
void draw_mosque(QPainter& p, double mx, double base, double s, const QColor& wall, bool night,
                 const SkyColours& c);
// One quarter as seen from the left edge of the sky.
void draw_medina_quarter(QPainter& p, double base, double s, bool mosque, const SkyColours& c);
// Both quarters: the left one unmirrored, the right one mirrored onto the right edge with the mosque.
void draw_medina(QPainter& p, double w, double h, const SkyColours& c);

}  // namespace korvane::sky
