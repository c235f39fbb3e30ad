#pragma once

// The "Statistiques FSRS" window: tiles, the 30-day forecast chart, the measured retention with
// its advice, the estimated memory and the weight optimiser, whose run goes to a worker thread
// behind the busy window and whose result window may apply the fitted weights.

#include <QDialog>
#include <memory>

#include "core/srs/fsrs_optimizer.h"
#include "ui/fsrs_stats/stats_app.h"
#include "ui/kit/dialog_frame.h"

class QVBoxLayout;

namespace korvane {

// The shared frame of these windows: a dialog over parent (the main window when none), fitted to
// the main window's screen, with one vertical layout.
using Frame = DialogFrame;
Frame _dialog(const FsrsStatsApp& app, const QString& title, int w, int h, QWidget* parent = nullptr);

// Builds the statistics window without running it.
std::unique_ptr<QDialog> build_stats_dialog(FsrsStatsApp& app);
// Opens it; after applied weights it reopens with recomputed figures.
void stats_dialog(FsrsStatsApp& app);

// Runs the optimiser behind the busy window; true when the student applied the fitted weights.
bool _optimize(FsrsStatsApp& app, QWidget* parent, const fsrs_optimizer::Sequences& seqs);

std::unique_ptr<QDialog> build_result_dialog(FsrsStatsApp& app, QWidget* parent,
                                             const fsrs_optimizer::Result& res);
// True when the fitted weights were applied: stored (null when they are the defaults), every card
// with a memory state and a complete log replayed under them, configuration and cards saved.
bool _optimizer_result(FsrsStatsApp& app, QWidget* parent, const fsrs_optimizer::Result& res);

// The warning when the optimiser's array library is missing.
extern const QString NUMERIC_MISSING;

}  // namespace korvane
