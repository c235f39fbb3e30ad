#pragma once

// What the game window's tests drive inside its view, where no public way does: one frame, as the
// timer would run it. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/game/game_view.h"

namespace korvane {

template <>
struct TestSeam<GameView> {
  GameView& of;

  void _step() { of._step(); }
};

}  // namespace korvane
