/*
 * Runs the large cat's animation on the fixed step DT and derives sizes, counts and opacities for
 * its painting. The triggers only raise counters or add hearts through _heart; step then lowers
 * the counters, moves the hearts and erases those whose life has run out.
 */
#include "core/play/pet_motion.h"

#include <algorithm>
#include <cmath>

namespace korvane::pet_view {

void Motion::_heart(const Uniform& rnd, double w, double h) {
  const double off = rnd(-30.0, 30.0);
  const double vx = rnd(-12.0, 12.0);
  const double life = rnd(1.0, 1.7);
  hearts.push_back({w / 2 + off, 0.35 * h, vx, life});
}

void Motion::pet_it(const Uniform& rnd, double w, double h) {
  purr = 2.5;
  for (int i = 0; i < 5; ++i) _heart(rnd, w, h);
}

void Motion::feed_anim() {
  eat = EAT_LEN;
  purr = 3.0;
}

void Motion::transform_anim() {
  sparkle = 3.0;
}

void Motion::step(const std::optional<pet::PetLook>& look, const Uniform& rnd, double w, double h) {
  t += DT;
  next_blink -= DT;
  // The new blink is lowered in this same tick, so 0.15 stands at 0.117 when step returns.
  if (next_blink <= 0) {
    blink = 0.15;
    next_blink = rnd(2.5, 5.5);
  }
  for (double* v : {&blink, &purr, &eat, &sparkle}) *v = std::max(0.0, *v - DT);
  // The draw is made only for a delighted cat, so other moods leave the generator untouched.
  if (look && look->mood == "ravi" && rnd(0.0, 1.0) < 0.012) _heart(rnd, w, h);
  for (Heart& ht : hearts) {
    ht.y -= 30 * DT;
    ht.x += ht.vx * DT;
    ht.life -= DT;
  }
  std::erase_if(hearts, [](const Heart& ht) { return ht.life <= 0; });
}

int view_height(int size) {
  return static_cast<int>(size * 0.9);
}

double draw_scale(double look_scale, double w, double zoom) {
  return look_scale * w / 250.0 * 1.4 * zoom;
}

int bowl_count(double eat) {
  // The cast truncates: with eat at 1.3 of 2.6, 7 × 0.5 = 3.5 shows 3.
  return static_cast<int>(BOWL_CROQ * std::min(1.0, eat / EAT_LEN));
}

double sparkle_alpha(double sparkle) {
  return std::min(1.0, sparkle / 1.0);
}

double heart_alpha(double life) {
  // Opaque until 0.6 s are left, then fading: 0.3 gives 0.5.
  return std::max(0.0, std::min(1.0, life / 0.6));
}

}  // namespace korvane::pet_view
