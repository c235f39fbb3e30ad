#pragma once

// What the widget tests read and drive inside the review's card view and plate and the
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

namespace korvane {

template <>
struct TestSeam<CardView> {
  CardView& of;

  decltype(CardView::_refits)& _refits = of._refits;
  decltype(CardView::_resize_timer)& _resize_timer = of._resize_timer;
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
