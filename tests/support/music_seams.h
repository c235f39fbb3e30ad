#pragma once

// What the player's tests drive inside it, where no public way does: a fade-out with any follow-up
// and length, and a step of the poll while no poll timer exists. `seam(x)` (seam.h) opens it.

#include <functional>
#include <utility>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/music/music.h"

namespace korvane {

template <>
struct TestSeam<Music> {
  Music& of;

  template <class... A>
  void _fade_then(A&&... a) {
    of._fade_then(std::forward<A>(a)...);
  }
  void _tick() { of._tick(); }
};

}  // namespace korvane
