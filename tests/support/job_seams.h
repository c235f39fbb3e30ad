#pragma once

// What the background jobs' tests read and drive inside a job, where no public way shows it: the
// key-based job's polling timer, its resume clock and one step of that clock; the web job's pending
// opening of the next part and the hint its pill shows; one look of the translation job at its
// worker, and whether it told the end. `seam(x)` (seam.h) opens the one of x.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/ai/ia_jobs.h"
#include "ui/ai/web_jobs.h"
#include "ui/translation/trad_jobs.h"

namespace korvane {

template <>
struct TestSeam<AIJob> {
  AIJob& of;

  decltype(AIJob::_clock)& _clock = of._clock;
  decltype(AIJob::_timer)& _timer = of._timer;
  void _tick() { of._tick(); }
};

template <>
struct TestSeam<WebJob> {
  WebJob& of;

  decltype(WebJob::_next)& _next = of._next;
  QString _hint() const { return of._hint(); }
};

template <>
struct TestSeam<traduction::TranslateJob> {
  traduction::TranslateJob& of;

  decltype(traduction::TranslateJob::_told)& _told = of._told;
  void _poll() { of._poll(); }
};

}  // namespace korvane
