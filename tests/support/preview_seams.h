#pragma once

// What the preview's tests read and drive inside a module's window, where no public way shows
// it: the search's delay timer and a click on one of the document's links. `seam(x)` (seam.h)
// opens it.

#include <QUrl>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/preview/module_view.h"

namespace korvane {

template <>
struct TestSeam<ModuleView> {
  ModuleView& of;

  decltype(ModuleView::_timer)& _timer = of._timer;
  void _on_link(const QUrl& url) { of._on_link(url); }
};

}  // namespace korvane
