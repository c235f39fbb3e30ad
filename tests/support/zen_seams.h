#pragma once

// What the sand garden's tests read inside its view, where no public way shows it: where the sand
// lies in the widget, a widget point in sand coordinates and the rectangle a stroke repaints.
// `seam(x)` (seam.h) opens it.

#include <QPointF>
#include <QRect>
#include <tuple>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/zen/sand_view.h"

namespace korvane {

template <>
struct TestSeam<SandView> {
  SandView& of;

  std::tuple<double, double, double> _frame() const { return of._frame(); }
  QPointF _to_sand(QPointF p) const { return of._to_sand(p); }
  QRect _dirty_rect(double x1, double y1, double x2, double y2, double pad) const {
    return of._dirty_rect(x1, y1, x2, y2, pad);
  }
};

}  // namespace korvane
