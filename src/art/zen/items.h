#pragma once

// The stones, moss patches and leaves of the zen garden, each painted from its own seeded
// generator and radius into a cached sprite, so that a stored garden always looks the same.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <string>
#include <utility>
#include <vector>

#include "core/random/mt19937.h"
#include "core/storage/fiche.h"

class QPainter;

namespace korvane::zen {

// Half the side of a sprite's square, in item radii; sprite pixels per sand unit.
inline constexpr double SPRITE_PAD = 2.4;
inline constexpr int SPRITE_SCALE = 3;

// The painters: origin at the item's centre, sand units, antialiased, no pen.
void paint_stone(QPainter& p, Mt19937& rnd, double r);
void paint_moss(QPainter& p, Mt19937& rnd, double r);
void paint_leaf(QPainter& p, Mt19937& rnd, double r);

struct LeafShape {
  QPainterPath path;
  QPointF base;
  std::vector<QPointF> veins;
};
// The leaf's first three draws: its kind, its colours and its rotation in degrees.
struct LeafLook {
  std::string kind;
  QColor edge, centre;
  double rot = 0;
};
LeafLook leaf_look(Mt19937& rnd);
// "erable", "ginkgo", or the plain leaf for any other kind; pure geometry.
LeafShape leaf_path(const std::string& kind, double r);

struct Sprite {
  QPixmap pm;
  double half = 0;
};
// The item's sprite, painted on first use and kept in a cache bounded in bytes (about 256 MB,
// least recently used first).
Sprite sprite(const Json& item);
// Draws the item's sprite at its place on a painter in sand units.
void paint_item(QPainter& p, const Json& item);
// The side in pixels of the sprite of an item of radius r.
int sprite_side(double r);
// How many sprites have been painted since the start of the run (sprites taken from the cache
// do not count), and the cache's own size.
long long sprites_painted();
int sprites_cached();
void clear_sprites();

}  // namespace korvane::zen
