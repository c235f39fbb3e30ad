#pragma once

// What the background's tests and benchmarks reach inside it, where its public view does not: the
// check of whether its cards moved, one animated frame, what that frame asked to repaint and its
// frame rate. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/backdrop/backdrop.h"

namespace korvane {

template <>
struct TestSeam<Backdrop> {
  Backdrop& of;

  decltype(Backdrop::_asked)& _asked = of._asked;
  bool _covers_moved() { return of._covers_moved(); }
  int _fps() const { return of._fps(); }
  void _step() { of._step(); }
};

}  // namespace korvane
