#pragma once

// The animation state of the large cat of the pet window, and the step that advances it on a fixed
// time step. Triggers set counters of seconds left, which each step lowers back to 0; the painting
// reads these fields and changes none. Kept apart from the widget so that a test steps it directly
// with its own random draws.

#include <optional>
#include <vector>

#include "core/play/pet.h"
#include "core/play/study_motion.h"

namespace korvane::pet_view {

using study::Uniform;

inline constexpr int TICK_MS = 33;
// Fixed: a late tick slows the animation rather than making it jump.
inline constexpr double DT = 0.033;
// Heart size in widget pixels, whatever the zoom.
inline constexpr double HEART_R = 5.0;
inline constexpr int SPARKLES = 14;
inline constexpr int BOWL_CROQ = 7;
inline constexpr double EAT_LEN = 2.6;

// One heart rising over the cat, in widget pixels from the top left corner.
struct Heart {
  double x = 0, y = 0, vx = 0, life = 0;
};

struct Motion {
  double t = 0.0;
  double blink = 0.0;
  double next_blink = 2.0;
  double purr = 0.0;
  double eat = 0.0;
  double sparkle = 0.0;
  std::vector<Heart> hearts;

  // A stroke: purring and five hearts at the top of a w × h view.
  void pet_it(const Uniform& rnd, double w, double h);
  void feed_anim();
  void transform_anim();
  // One tick; a delighted ("ravi") look now and then lets a heart rise by itself.
  void step(const std::optional<pet::PetLook>& look, const Uniform& rnd, double w, double h);

 private:
  // One heart rising over the cat in a w × h view.
  void _heart(const Uniform& rnd, double w, double h);
};

// The view's widget size for a width: the height is 0.9 of it, cut to whole pixels.
int view_height(int size);
// The drawing scale of the cat in a view of width w.
double draw_scale(double look_scale, double w, double zoom);
// The croquettes left in the bowl, 0 to 7, as the meal runs down.
int bowl_count(double eat);
// The opacity of the sparkles and of one heart.
double sparkle_alpha(double sparkle);
double heart_alpha(double life);

}  // namespace korvane::pet_view
