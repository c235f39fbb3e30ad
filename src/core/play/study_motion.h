#pragma once

// The animation state of the cat that studies beside the review card, and the step that advances it
// on a fixed time step. Triggers set counters of seconds left, which each step lowers back to 0; the
// painting reads these fields and changes none. Kept apart from the widget so that a test steps it
// directly with its own random draws.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/srs/srs.h"

namespace korvane::study {

inline constexpr int FPS_MS = 40;
inline constexpr double DT = FPS_MS / 1000.0;
inline constexpr double SLEEP_AFTER = 45.0;
// The cat's base box in pixels at scale 1; particles and drawing live in this frame.
inline constexpr int W = 150;
inline constexpr int H = 140;

// x clamped to [0, 1], then the smooth curve x·x·(3 − 2x).
double _ease(double x);

struct Heart {
  double x = 0, y = 0, vx = 0, life = 0, s = 0;
};
struct Zed {
  double x = 0, y = 0, life = 0;
};

// A uniform real in the closed interval [lo, hi].
using Uniform = std::function<double(double lo, double hi)>;
// Draws from a generator of its own, seeded by the system.
Uniform system_uniform();

// What the cat reacts to besides a grade: the answer shown.
enum class Cue { reveal };

struct Motion {
  double t = 0.0;
  double idle = 0.0;
  double blink = 0.0;
  double next_blink = 2.5;
  double purr = 0.0;
  double tilt = 0.0;
  double nod = 0.0;
  double look_up = 0.0;
  double sleep = 0.0;
  double flip = -1.0;
  double next_flip = 6.0;
  std::vector<Heart> hearts;
  std::vector<Zed> zs;

  // A new card: activity, and a dozing cat looks up from its book as it wakes.
  void wake();
  // A grade or a cue; each counts as activity.
  void react(srs::Grade grade, const Uniform& rnd);
  void react(Cue cue, const Uniform& rnd);
  // A left click.
  void stroke(const Uniform& rnd);
  // One step of dt seconds (the timer's period in the widget).
  void step(const Uniform& rnd, double dt = DT);

 private:
  // One heart rising from the cat.
  void _heart(const Uniform& rnd);
  // The time left before a sleeping cat lets out its next "z".
  double _z_clock = 0.0;
};

}  // namespace korvane::study
