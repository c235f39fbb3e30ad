#pragma once

// What the FSRS statistics windows need of the application: the state, the theme, the main window
// (through the kit's link), and three doors tests replace: running a modal dialog, whether the
// numeric facility of the optimiser is there, and the optimiser itself. The controller fills it.

#include <QDialog>
#include <functional>

#include "core/srs/fsrs_optimizer.h"

namespace korvane {

class AppLink;
class AppState;
class Theme;

using OptimizeFn = std::function<fsrs_optimizer::Result(
    const fsrs_optimizer::Sequences& seqs, std::span<const double> current,
    const fsrs_optimizer::ProgressFn& progress, const fsrs_optimizer::StopFn& stop)>;

struct FsrsStatsApp {
  AppState& state;
  const Theme& theme;
  const AppLink& link;
  // Runs a dialog modally and returns its result code.
  std::function<int(QDialog&)> exec = [](QDialog& d) { return d.exec(); };
  // The optimiser's array library is compiled in; kept as a check so its warning stays reachable.
  std::function<bool()> numeric_available = [] { return true; };
  // Called on a worker thread, with copies of its inputs.
  OptimizeFn optimize = [](const fsrs_optimizer::Sequences& seqs, std::span<const double> current,
                           const fsrs_optimizer::ProgressFn& progress, const fsrs_optimizer::StopFn& stop) {
    return fsrs_optimizer::optimize(seqs, current, progress, stop);
  };
};

}  // namespace korvane
