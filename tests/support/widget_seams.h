#pragma once

// What the widget tests read and drive inside the review's card view and windows and the
// dashboard's tree, table and grips, where no public way shows it: each class names its TestSeam
// a friend, and these forward to the few private members the tests need. `seam(x)` (seam.h)
// opens the one of x.

#include <utility>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/review/cardview.h"
#include "ui/review/occlusion_canvas.h"
#include "ui/review/review_window.h"
#include "ui/review/srs_window.h"

namespace korvane {

template <>
struct TestSeam<CardView> {
  CardView& of;

  decltype(CardView::_answer_text)& _answer_text = of._answer_text;
  decltype(CardView::_atlas_ans)& _atlas_ans = of._atlas_ans;
  decltype(CardView::_atlas_hint)& _atlas_hint = of._atlas_hint;
  decltype(CardView::_atlas_mode)& _atlas_mode = of._atlas_mode;
  decltype(CardView::_images)& _images = of._images;
  decltype(CardView::_lay)& _lay = of._lay;
  decltype(CardView::_legend_box)& _legend_box = of._legend_box;
  decltype(CardView::_masked)& _masked = of._masked;
  decltype(CardView::_occ)& _occ = of._occ;
  decltype(CardView::_occ_all)& _occ_all = of._occ_all;
  decltype(CardView::_occ_ans)& _occ_ans = of._occ_ans;
  decltype(CardView::_occ_crop)& _occ_crop = of._occ_crop;
  decltype(CardView::_occ_extra)& _occ_extra = of._occ_extra;
  decltype(CardView::_occ_hint)& _occ_hint = of._occ_hint;
  decltype(CardView::_occ_holder)& _occ_holder = of._occ_holder;
  decltype(CardView::_occ_name)& _occ_name = of._occ_name;
  decltype(CardView::_occ_plate)& _occ_plate = of._occ_plate;
  decltype(CardView::_occ_q)& _occ_q = of._occ_q;
  decltype(CardView::_occ_src)& _occ_src = of._occ_src;
  decltype(CardView::_page)& _page = of._page;
  decltype(CardView::_qcm)& _qcm = of._qcm;
  decltype(CardView::_r_card)& _r_card = of._r_card;
  decltype(CardView::_refits)& _refits = of._refits;
  decltype(CardView::_resize_timer)& _resize_timer = of._resize_timer;
  decltype(CardView::_scroll)& _scroll = of._scroll;
  template <class... A>
  static decltype(auto) _clear(A&&... a) {
    return CardView::_clear(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _refit(A&&... a) {
    return of._refit(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _zoom_at(A&&... a) {
    return of._zoom_at(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) _zoom_buttons(A&&... a) {
    return of._zoom_buttons(std::forward<A>(a)...);
  }
};

template <>
struct TestSeam<ReviewWindow> {
  ReviewWindow& of;

  decltype(ReviewWindow::_compact)& _compact = of._compact;
  decltype(ReviewWindow::_digit_keys)& _digit_keys = of._digit_keys;
  decltype(ReviewWindow::_trad_timer)& _trad_timer = of._trad_timer;
  decltype(ReviewWindow::_trad_timer2)& _trad_timer2 = of._trad_timer2;
};

template <>
struct TestSeam<SrsWindow> {
  SrsWindow& of;

  decltype(SrsWindow::_narrow)& _narrow = of._narrow;
  decltype(SrsWindow::_side)& _side = of._side;
  decltype(SrsWindow::_side_row)& _side_row = of._side_row;
};

template <>
struct TestSeam<OcclusionCanvas> {
  OcclusionCanvas& of;

  decltype(OcclusionCanvas::_scaled)& _scaled = of._scaled;
};

template <>
struct TestSeam<ModuleTree> {
  ModuleTree& of;

  // Raised while the tree rebuilds itself: what changes then is not the student's doing.
  decltype(ModuleTree::_building)& _building = of._building;
};

template <>
struct TestSeam<FicheView> {
  FicheView& of;

  // The tick drag under way and the row a Shift press on a box ticks from.
  decltype(FicheView::_check_drag)& _check_drag = of._check_drag;
  decltype(FicheView::_last_check)& _last_check = of._last_check;
};

}  // namespace korvane
