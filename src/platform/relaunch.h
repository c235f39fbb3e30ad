#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// How the program starts a fresh copy of itself: the same executable, its own arguments less the
// first (the program path), in the program's folder.
struct RelaunchPlan {
  QString program;
  QStringList arguments;
  QString working_dir;
};

RelaunchPlan relaunch_plan(const QString& program, const QStringList& argv);

// Variables the new copy must not inherit (a headless platform, a benchmark switch).
inline constexpr const char* RELAUNCH_DROPPED_ENV[] = {"QT_QPA_PLATFORM", "KORVANE_BENCH"};
void clear_relaunch_environment();

// Clears the environment, then starts the plan detached; false when it did not start.
bool start_relaunch(const RelaunchPlan& plan);

}  // namespace korvane
