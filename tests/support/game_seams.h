#pragma once

// What the game's tests drive inside its model, where no public way does: a falling object caught
// by the cat and one object more in the sky. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "core/play/game.h"

namespace korvane {

template <>
struct TestSeam<game::Game> {
  game::Game& of;

  void _catch(const game::FallingObject& o) { of._catch(o); }
  void _spawn(double speed) { of._spawn(speed); }
};

}  // namespace korvane
