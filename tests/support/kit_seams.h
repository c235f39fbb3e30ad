#pragma once

// What the kit's tests read inside its widgets, where no public way shows it: the title label of
// the format bar. `seam(x)` (seam.h) opens the one of x.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/kit/formatbar.h"

namespace korvane {

template <>
struct TestSeam<FormatBar> {
  FormatBar& of;

  decltype(FormatBar::_title)& _title = of._title;
};

}  // namespace korvane
