#pragma once

// What the crop tests read inside the crop canvas, where its cursor does not tell: the handle under
// a point (two corners share one cursor shape). `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/images/crop_canvas.h"

namespace korvane {

template <>
struct TestSeam<CropCanvas> {
  CropCanvas& of;

  QString _mode_at(double cx, double cy) const { return of._mode_at(cx, cy); }
};

}  // namespace korvane
