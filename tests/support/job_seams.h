#pragma once

// What the background jobs' tests drive inside a job, where no public way does: one more look of
// the translation job at its worker after it has told its end. `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/translation/trad_jobs.h"

namespace korvane {

template <>
struct TestSeam<traduction::TranslateJob> {
  traduction::TranslateJob& of;

  void _poll() { of._poll(); }
};

}  // namespace korvane
