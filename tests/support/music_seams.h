#pragma once

// What the player's tests drive inside it, where no public way does: one step of its poll and of
// its fade-out timers, and a fade-out with what follows it, without waiting on the timers.
// `seam(x)` (seam.h) opens it.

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
  void _fade_step() { of._fade_step(); }
};

}  // namespace korvane
