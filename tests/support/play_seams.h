#pragma once

// What the rewards' tests read and drive inside the badge strip and the study cat, where no public
// way shows it: where the strip lays its badges, the cat's random draws and one step of its
// animation. `seam(x)` (seam.h) opens the one of x.

#include <QRectF>
#include <vector>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/play/badges.h"
#include "ui/play/study_cat.h"

namespace korvane {

template <>
struct TestSeam<BadgeStrip> {
  BadgeStrip& of;

  std::vector<QRectF> _rects() const { return of._rects(); }
};

template <>
struct TestSeam<StudyCat> {
  StudyCat& of;

  decltype(StudyCat::_rnd)& _rnd = of._rnd;
  void _step() { of._step(); }
};

}  // namespace korvane
