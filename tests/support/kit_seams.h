#pragma once

// What the kit's tests read and drive inside its widgets, where no public way shows it: the title
// label of the format bar, the rows of the table under a rich edit's cursor, one frame of the
// confetti and one step of the page transition. `seam(x)` (seam.h) opens the one of x.

#include <QTextBlock>
#include <vector>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/kit/anim.h"
#include "ui/kit/formatbar.h"
#include "ui/kit/richedit.h"

namespace korvane {

template <>
struct TestSeam<FormatBar> {
  FormatBar& of;

  decltype(FormatBar::_title)& _title = of._title;
};

template <>
struct TestSeam<RichEdit> {
  RichEdit& of;

  std::vector<QTextBlock> _table_rows() const { return of._table_rows(); }
};

template <>
struct TestSeam<Confetti> {
  Confetti& of;

  void _step() { of._step(); }
};

template <>
struct TestSeam<PageTransition> {
  PageTransition& of;

  void _tick(double value) { of._tick(value); }
};

}  // namespace korvane
