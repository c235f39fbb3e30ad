#pragma once

// What the rewards' tests read inside the badge strip, where no public way shows it: where the
// strip lays its badges. `seam(x)` (seam.h) opens the one of x.

#include <QRectF>
#include <vector>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/play/badges.h"

namespace korvane {

template <>
struct TestSeam<BadgeStrip> {
  BadgeStrip& of;

  std::vector<QRectF> _rects() const { return of._rects(); }
};

}  // namespace korvane
