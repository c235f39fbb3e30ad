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
struct TestSeam<Dashboard> {
  Dashboard& of;

  decltype(Dashboard::_main_panel)& _main_panel = of._main_panel;
  template <class... A>
  decltype(auto) _build_fiche_menu(A&&... a) {
    return of._build_fiche_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _build_send_menu(A&&... a) {
    return of._build_send_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _build_srs_menu(A&&... a) {
    return of._build_srs_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _cycle_type_filter(A&&... a) {
    return of._cycle_type_filter(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _fav_selected(A&&... a) {
    return of._fav_selected(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _file_submodule_menu(A&&... a) {
    return of._file_submodule_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _folder_menu(A&&... a) {
    return of._folder_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _header_menu(A&&... a) {
    return of._header_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _mfolder_menu(A&&... a) {
    return of._mfolder_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _module_menu(A&&... a) {
    return of._module_menu(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _on_folder_dropped(A&&... a) {
    return of._on_folder_dropped(std::forward<A>(a)...);
  }
  // Named lists come as braces: the forwarding template could not take them.
  void _on_modules_dropped(const QStringList& names, const QString& folder) {
    of._on_modules_dropped(names, folder);
  }
  // Named lists come as braces: the forwarding template could not take them.
  void _on_submodules_dropped(const QStringList& names, const QString& module, const QString& folder) {
    of._on_submodules_dropped(names, module, folder);
  }
  template <class... A>
  decltype(auto) _set_fiches_srs(A&&... a) {
    return of._set_fiches_srs(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<DashboardSidebar> {
  DashboardSidebar& of;

  decltype(DashboardSidebar::_hide_timer)& _hide_timer = of._hide_timer;
  decltype(DashboardSidebar::_pinned)& _pinned = of._pinned;
  decltype(DashboardSidebar::_side_open)& _side_open = of._side_open;
  template <class... A>
  decltype(auto) _maybe_hide_sidebar(A&&... a) {
    return of._maybe_hide_sidebar(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _place_sidebar(A&&... a) {
    return of._place_sidebar(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<FichesBlock> {
  FichesBlock& of;

  decltype(FichesBlock::_drag_rows)& _drag_rows = of._drag_rows;
  decltype(FichesBlock::_fiches_card)& _fiches_card = of._fiches_card;
  decltype(FichesBlock::_filter_btns)& _filter_btns = of._filter_btns;
  decltype(FichesBlock::_rows_view)& _rows_view = of._rows_view;
  decltype(FichesBlock::_toolbar_box)& _toolbar_box = of._toolbar_box;
  decltype(FichesBlock::_toolbar_compact)& _toolbar_compact = of._toolbar_compact;
  decltype(FichesBlock::_toolbar_row1)& _toolbar_row1 = of._toolbar_row1;
  decltype(FichesBlock::_toolbar_row2)& _toolbar_row2 = of._toolbar_row2;
  decltype(FichesBlock::_type_filter)& _type_filter = of._type_filter;
  template <class... A>
  decltype(auto) _card_room(A&&... a) {
    return of._card_room(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _on_star(A&&... a) {
    return of._on_star(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _table_extra(A&&... a) {
    return of._table_extra(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _table_mode(A&&... a) {
    return of._table_mode(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<FormDrawer> {
  FormDrawer& of;

  decltype(FormDrawer::_panel_open)& _panel_open = of._panel_open;
};

template <>
struct TestSeam<ModuleSwitcher> {
  ModuleSwitcher& of;

  decltype(ModuleSwitcher::_switcher_closed)& _switcher_closed = of._switcher_closed;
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
