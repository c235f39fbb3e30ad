#pragma once

// What the background's tests read and drive inside it, where no public way shows it: its clock,
// one animated frame, what that frame asked to repaint, the free part of the page and the layer
// cache. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/backdrop/backdrop.h"

namespace korvane {

template <>
struct TestSeam<Backdrop> {
  Backdrop& of;

  decltype(Backdrop::_asked)& _asked = of._asked;
  decltype(Backdrop::_cache)& _cache = of._cache;
  decltype(Backdrop::_t)& _t = of._t;
  decltype(Backdrop::_mouse)& _mouse = of._mouse;
  bool _covers_moved() { return of._covers_moved(); }
  int _fps() const { return of._fps(); }
  QRegion _free_region() const { return of._free_region(); }
  void _step() { of._step(); }
};

}  // namespace korvane
