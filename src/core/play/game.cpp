/*
 * Runs the falling-objects game in logical scene units. play() resets the state and starts the
 * timing; the caller then calls step() for each frame, which spawns objects, moves the cat and
 * hands each object within reach to _catch(). A third drop or an exhausted game time leads to
 * _end(), which stops the game before reporting the score. Key and pointer calls change state that
 * the next step works from.
 */
#include "core/play/game.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/play/minijeu.h"

namespace korvane::game {

namespace {

bool is_left_key(int k) {
  return k == Qt::Key_Left || k == Qt::Key_Q || k == Qt::Key_A;
}
bool is_right_key(int k) {
  return k == Qt::Key_Right || k == Qt::Key_D;
}

double clamp_cat(double x) {
  return std::max(CAT_MIN, std::min(CAT_MAX, x));
}

}  // namespace

// The smaller ratio wins so that the whole scene fits, and the spare space is halved: 1520 × 1000
// gives s = 2, ox = 0 and oy = (1000 - 840) / 2 = 80.
Frame frame(double width, double height) {
  const double s = std::min(width / W, height / H);
  return {s, (width - W * s) / 2, (height - H * s) / 2};
}

Game::Game(pet::PetLook look_, ClockRef clock, uint32_t seed)
    : look(std::move(look_)), clock_(std::move(clock)), _rnd(seed) {
  look.mood = "ravi";
  clouds.reserve(5);
  for (int i = 0; i < 5; ++i) {
    CloudRecord c{};
    c.x = _rnd.uniform(0, W);
    c.y = _rnd.uniform(30, 150);
    c.s = _rnd.uniform(0.7, 1.3);
    c.v = _rnd.uniform(8, 18);
    clouds.push_back(c);
  }
  reset();
}

double Game::now() const {
  return clock_ ? clock_->monotonic() : default_clock().monotonic();
}

void Game::reset() {
  cat = W / 2.0;
  objs.clear();
  pops.clear();
  hearts.clear();
  score = 0;
  left = minijeu::DURATION;
  rain = 0;
  mult = 1;
  mult_left = 0.0;
  spawn = 0.0;
  t = 0.0;
  purr = 0.0;
  keys.clear();
  running = false;
  _last.reset();
}

void Game::play() {
  reset();
  message.clear();
  running = true;
  hover = false;
  _last = now();
}

void Game::stop() {
  running = false;
}

void Game::step() {
  const double at = now();
  // A first step straight after reset() has no earlier time and gets a dt of 0; after play() it
  // measures from the start of the game.
  const double dt = std::min(MAX_DT, at - _last.value_or(at));
  _last = at;
  t += dt;
  left = std::max(0.0, left - dt);
  // Rises from 1 at the start to 1 + 60 / 32 = 2.875 at the end. The gap between spawns shrinks
  // from 0.5 s to about 0.17 s, still above MAX_DT, so one spawn per frame is enough.
  const double speed = 1.0 + (minijeu::DURATION - left) / 32;

  spawn -= dt;
  if (spawn <= 0) {
    spawn = 0.5 / speed;
    _spawn(speed);
  }

  const double step = minijeu::KEY_SPEED * dt;
  // Two held keys for the same side move the cat once; opposite sides cancel out.
  if (std::any_of(keys.begin(), keys.end(), is_left_key)) cat -= step;
  if (std::any_of(keys.begin(), keys.end(), is_right_key)) cat += step;
  cat = clamp_cat(cat);

  // Runs before the catches, so a star caught in this frame keeps its full five seconds.
  if (mult_left > 0) {
    mult_left -= dt;
    if (mult_left <= 0) mult = 1;
  }
  purr = std::max(0.0, purr - dt);

  for (CloudRecord& c : clouds) {
    c.x += c.v * dt;
    if (c.x > W + 80) c.x = -80;
  }

  std::vector<FallingObject> kept;
  kept.reserve(objs.size());
  for (FallingObject& o : objs) {
    o.y += o.v * dt;
    o.rot += o.vr * dt;
    if (o.k == "leaf") o.x += 22 * std::sin(2.2 * t + o.sway) * dt;
    // The fastest fall is 150 × 2.875 × 0.05, about 22 units a frame, so no object can jump over
    // the 82-unit band.
    if (o.y >= CATCH_TOP && o.y <= CATCH_BOTTOM && std::abs(o.x - cat) <= CATCH_HALF) {
      _catch(o);
      // The third drop ended the game: the picture freezes as it stands, the caught drop included,
      // and the rest of this frame does not happen.
      if (!running) return;
      continue;
    }
    if (o.y < H + 20) kept.push_back(o);  // copied: an end inside the loop keeps `objs` whole
  }
  objs = std::move(kept);

  for (PopRecord& p : pops) {
    p.y -= 40 * dt;
    p.life -= dt;
  }
  std::erase_if(pops, [](const PopRecord& p) { return !(p.life > 0); });
  for (HeartRecord& h : hearts) {
    h.y -= 30 * dt;
    h.x += h.vx * dt;
    h.life -= dt;
  }
  std::erase_if(hearts, [](const HeartRecord& h) { return !(h.life > 0); });

  if (on_changed) on_changed();
  if (left <= 0) _end();
}

void Game::_spawn(double speed) {
  const double r = _rnd.real();
  FallingObject o;
  // One draw picks the kind by rising thresholds: 7 % croquettes, 3.5 % stars, 19.5 % drops, the
  // rest leaves; 0.2 gives a drop.
  o.k = r < 0.07 ? "croq" : r < 0.105 ? "star" : r < 0.3 ? "drop" : "leaf";
  o.x = _rnd.uniform(24, W - 24);
  o.v = _rnd.uniform(95, 150) * speed;
  o.rot = _rnd.uniform(0, 360);
  o.vr = _rnd.uniform(-160, 160);
  o.sway = _rnd.uniform(0, 6.28);
  o.col = static_cast<int>(_rnd.below(3));
  o.y = -14.0;
  objs.push_back(std::move(o));
}

void Game::_catch(const FallingObject& o) {
  auto pop = [this, &o](std::string text, double life) {
    pops.push_back({o.x, CATCH_TOP, std::move(text), life});
  };
  if (o.k == "drop") {
    rain += 1;
    pop("💧", 0.8);
    if (rain >= minijeu::LIVES) _end();
  } else if (o.k == "star") {
    // A second star restarts the five seconds; the factor stays 2.
    mult = 2;
    mult_left = 5.0;
    pop("×2", 1.0);
  } else {
    const bool croq = o.k == "croq";
    const int points = (croq ? 5 : 1) * mult;
    score += points;
    purr = 0.6;
    pop("+" + std::to_string(points), 0.8);
    if (croq)
      for (int i = 0; i < 3; ++i) {
        HeartRecord h{};
        h.x = cat + _rnd.uniform(-20, 20);
        h.vx = _rnd.uniform(-14, 14);
        h.y = H - 120;
        h.life = 1.0;
        hearts.push_back(h);
      }
  }
}

void Game::_end() {
  // The state is settled first, so on_over already sees the game stopped and the message set.
  stop();
  message = "fin";
  if (on_over) on_over(score);
}

void Game::point(double x) {
  cat = clamp_cat(x);
}

bool Game::in_button(double x, double y) const {
  return !button.empty() && BTN.contains(x, y);
}

bool Game::press_key(int key) {
  if (!is_left_key(key) && !is_right_key(key)) return false;
  keys.insert(key);
  return true;
}

void Game::release_key(int key) {
  keys.erase(key);
}

bool Game::starts_play(int key) const {
  return !running && !button.empty() &&
         (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

}  // namespace korvane::game
