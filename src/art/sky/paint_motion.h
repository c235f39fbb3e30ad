#pragma once

// The small moving things of the sky: birds of the passing flock, hearts rising from a cat, the
// ball of yarn and falling leaves. Each routine only reads its record.

#include <QColor>
#include <QPainter>
#include <vector>

namespace korvane::sky {

struct Bird {
  double x = 0, y = 0;  // fractions of the sky's width and height
  double s = 5;         // half wingspan, pixels
  double f = 8;         // flapping rate, radians per second
  double ph = 0;        // flapping phase, radians
};
// One bird as two stroked wings, with the pen the caller set for the whole flock.
void draw_bird(QPainter& p, const Bird& b, double w, double h, double t);

struct Heart {
  double x = 0, y = 0;  // pixels
  double life = 1;      // seconds left
};
// Opaque until the last 0.6 s of its life, then fading to nothing.
double heart_alpha(double life);
// Leaves the painter with no pen and the last heart's brush.
void draw_hearts(QPainter& p, const std::vector<Heart>& hearts);

struct Ball {
  double x = 0;    // fraction of the width
  double y = 0;    // pixels; a ball on the ground lies 4 pixels above the hill line
  double rot = 0;  // degrees
  double life = 1;
};
double ball_alpha(double life);
// The ball's radius follows the cats' scale against the ordinary one.
double ball_radius(double cat_scale);
inline constexpr double BASE_CAT_SCALE = 1.3;
void draw_ball(QPainter& p, const Ball& b, double w, double cat_scale);

struct Leaf {
  double x = 0, y = 0;  // fractions of the width and height
  double rot = 0;       // degrees
  double s = 7;         // half length, pixels
  int col = 0;          // index into the theme's leaf colours
};
// The share of its width a leaf shows at this turning angle: it seems to flip as it spins.
double leaf_width_factor(double rot);
void draw_leaf(QPainter& p, const Leaf& lf, double w, double h, const std::vector<QColor>& cols);

}  // namespace korvane::sky
