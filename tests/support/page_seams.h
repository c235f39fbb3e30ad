#pragma once

// What the page tests read and drive inside the dashboard, the home page and their parts, where
// no public way shows it: each class names its TestSeam a friend, and these forward to the few
// private members the tests need. `seam(x)` (seam.h) opens the one of x.

#include <utility>

#include "core/test_seam.h"
#include "seam.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"

namespace korvane {

template <>
struct TestSeam<DashboardSidebar> {
  DashboardSidebar& of;

  // The timer whose ticks look at the pointer and slide the unpinned sidebar back.
  decltype(DashboardSidebar::_hide_timer)& _hide_timer = of._hide_timer;
};

template <>
struct TestSeam<HomePage> {
  HomePage& of;

  template <class... A>
  static decltype(auto) _clear(A&&... a) {
    return HomePage::_clear(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _on_module(A&&... a) {
    return of._on_module(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<CatBubble> {
  CatBubble& of;

  QLinearGradient _iris(double x0, double x1, double alpha) const { return of._iris(x0, x1, alpha); }
  QLinearGradient _film(const QRectF& r) const { return of._film(r); }
};

}  // namespace korvane
