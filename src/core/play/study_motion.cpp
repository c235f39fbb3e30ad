/*
 * Drives the studying cat: the triggers reset idle and set counters, and step turns elapsed time
 * into sleep, blinks, flips and drifting particles. Sleep follows from idle alone, so a trigger
 * wakes the cat only through the steps that come after it.
 */
#include "core/play/study_motion.h"

#include <algorithm>
#include <memory>

namespace korvane::study {

double _ease(double x) {
  // Outside [0, 1] the curve runs away: 2 would give -4.
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

Uniform system_uniform() {
  // Shared because std::function copies its callable: the copies then draw on from one sequence
  // instead of repeating it.
  auto gen = std::make_shared<std::mt19937>(std::random_device{}());
  return [gen](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(*gen); };
}

void Motion::wake() {
  idle = 0.0;
  if (sleep > 0.3) look_up = 1.0;
}

void Motion::react(srs::Grade grade, const Uniform& rnd) {
  idle = 0.0;
  switch (grade) {
    case srs::Grade::good:
      purr = 1.8;
      for (int i = 0; i < 2; ++i) _heart(rnd);
      break;
    case srs::Grade::easy:
      purr = 2.4;
      for (int i = 0; i < 4; ++i) _heart(rnd);
      break;
    case srs::Grade::hard:
      nod = 0.9;
      break;
    case srs::Grade::again:
      tilt = 1.6;
      // A failed card cuts short the purr left by an earlier grade.
      purr = 0.0;
      break;
  }
}

void Motion::react(Cue cue, const Uniform&) {
  idle = 0.0;
  switch (cue) {
    case Cue::reveal:
      look_up = 1.2;
      break;
  }
}

void Motion::stroke(const Uniform& rnd) {
  idle = 0.0;
  purr = 2.5;
  for (int i = 0; i < 4; ++i) _heart(rnd);
}

void Motion::_heart(const Uniform& rnd) {
  Heart h;
  h.x = 0.5 * W + rnd(-22, 22);
  h.y = 0.32 * H;
  h.vx = rnd(-10, 10);
  h.life = rnd(1.1, 1.7);
  h.s = rnd(4.0, 5.6);
  hearts.push_back(h);
}

void Motion::step(const Uniform& rnd, double dt) {
  t += dt;
  idle += dt;
  const bool asleep = idle > SLEEP_AFTER;
  // Falling asleep takes 1.5 s and waking 0.4 s, both as a ramp between 0 and 1.
  sleep = asleep ? std::min(1.0, sleep + dt / 1.5) : std::max(0.0, sleep - dt / 0.4);

  next_blink -= dt;
  if (next_blink <= 0) {
    blink = 0.14;
    next_blink = rnd(2.6, 5.8);
  }
  blink = std::max(0.0, blink - dt);

  for (double* f : {&purr, &tilt, &nod, &look_up}) *f = std::max(0.0, *f - dt);

  // A negative flip means none is running; otherwise it is the progress from 0 to 1 over 0.7 s.
  if (flip >= 0) {
    flip += dt / 0.7;
    if (flip >= 1) flip = -1.0;
  } else if (sleep == 0 && look_up == 0) {
    // The wait is paused, not restarted, while the cat sleeps or looks up.
    next_flip -= dt;
    if (next_flip <= 0) {
      flip = 0.0;
      next_flip = rnd(5.5, 10.0);
    }
  }

  for (Heart& h : hearts) {
    h.y -= 28 * dt;
    h.x += h.vx * dt;
    h.life -= dt;
  }
  std::erase_if(hearts, [](const Heart& h) { return !(h.life > 0); });

  if (sleep > 0.8) {
    // The clock starts at 0, so the first z comes on the first step with sleep above 0.8.
    _z_clock -= dt;
    if (_z_clock <= 0) {
      _z_clock = 1.1;
      zs.push_back(Zed{0.66 * W, 0.3 * H, 2.4});
    }
  }
  for (Zed& z : zs) {
    z.y -= 12 * dt;
    z.x += 6 * dt;
    z.life -= dt;
  }
  std::erase_if(zs, [](const Zed& z) { return !(z.life > 0); });
}

}  // namespace korvane::study
