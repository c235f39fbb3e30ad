#pragma once

// What the crop tests drive inside the crop canvas, where no public way does: fitting the picture
// to the widget's size at once, and the handle under a point. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/images/crop_canvas.h"

namespace korvane {

template <>
struct TestSeam<CropCanvas> {
  CropCanvas& of;

  void _layout() { of._layout(); }
  QString _mode_at(double cx, double cy) const { return of._mode_at(cx, cy); }
};

}  // namespace korvane
