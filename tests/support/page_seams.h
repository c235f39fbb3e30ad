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

  decltype(HomePage::_body)& _body = of._body;
  decltype(HomePage::_compact)& _compact = of._compact;
  decltype(HomePage::_dash_btn)& _dash_btn = of._dash_btn;
  decltype(HomePage::_outer)& _outer = of._outer;
  decltype(HomePage::_quick_btns)& _quick_btns = of._quick_btns;
  template <class... A>
  static decltype(auto) _clear(A&&... a) {
    return HomePage::_clear(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _first_module(A&&... a) {
    return of._first_module(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _on_module(A&&... a) {
    return of._on_module(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _profile(A&&... a) {
    return of._profile(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<StreakCard> {
  StreakCard& of;

  decltype(StreakCard::_flame_anim)& _flame_anim = of._flame_anim;
  decltype(StreakCard::_streak)& _streak = of._streak;
  template <class... A>
  decltype(auto) _animate_flame(A&&... a) {
    return of._animate_flame(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<ExamCard> {
  ExamCard& of;

  decltype(ExamCard::_exam_module)& _exam_module = of._exam_module;
  template <class... A>
  decltype(auto) _exams(A&&... a) {
    return of._exams(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<TodayList> {
  TodayList& of;

  decltype(TodayList::_n_due_modules)& _n_due_modules = of._n_due_modules;
  decltype(TodayList::_ordered)& _ordered = of._ordered;
  decltype(TodayList::_rows_metrics)& _rows_metrics = of._rows_metrics;
  decltype(TodayList::_today_rows)& _today_rows = of._today_rows;
};

template <>
struct TestSeam<ContinueCard> {
  ContinueCard& of;

  template <class... A>
  decltype(auto) _module_menu(A&&... a) {
    return of._module_menu(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<HoverFrame> {
  HoverFrame& of;

  const QString& _normal = of._normal;
  const QString& _hover = of._hover;
};

template <>
struct TestSeam<CatBubble> {
  CatBubble& of;

  QLinearGradient _iris(double x0, double x1, double alpha) const { return of._iris(x0, x1, alpha); }
  QLinearGradient _film(const QRectF& r) const { return of._film(r); }
};

}  // namespace korvane
