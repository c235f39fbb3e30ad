#pragma once

// What the statistics' tests read inside the forecast chart, where no public way shows it: its
// value axis and the width of one day. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/fsrs_stats/forecast_chart.h"

namespace korvane {

template <>
struct TestSeam<ForecastChart> {
  ForecastChart& of;

  stats_texts::Scale _scale() const { return of._scale(); }
  double _slot() const { return of._slot(); }
};

}  // namespace korvane
