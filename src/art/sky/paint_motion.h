#pragma once

// The small moving things of the sky: birds of the passing flock, hearts rising from a cat, the
// ball of yarn and falling leaves. Each routine only reads the scene's record of the thing.

#include <QColor>
#include <QPainter>
#include <vector>

#include "art/sky/scene.h"

namespace korvane::sky {

// One bird as two stroked wings, with the pen the caller set for the whole flock.
void draw_bird(QPainter& p, const Bird& b, double w, double h, double t);

// Opaque until the last 0.6 s of its life, then fading to nothing.
double heart_alpha(double life);
// Leaves the painter with no pen and the last heart's brush.
void draw_hearts(QPainter& p, const std::vector<Heart>& hearts);

double ball_alpha(double life);
// The ball's radius follows the cats' scale against the ordinary one.
double ball_radius(double cat_scale);
inline constexpr double BASE_CAT_SCALE = 1.3;
void draw_ball(QPainter& p, const Ball& b, double w, double cat_scale);

// The share of its width a leaf shows at this turning angle: it seems to flip as it spins.
double leaf_width_factor(double rot);
void draw_leaf(QPainter& p, const Leaf& lf, double w, double h, const std::vector<QColor>& cols);

}  // namespace korvane::sky
