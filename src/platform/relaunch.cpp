/*
 * Builds the command for a new copy of the program and starts it detached from this process.
 */
#include "platform/relaunch.h"

#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>

namespace korvane {

RelaunchPlan relaunch_plan(const QString& program, const QStringList& argv) {
  RelaunchPlan plan;
  plan.program = program;
  plan.arguments = argv.mid(1);
  plan.working_dir = QFileInfo(program).absolutePath();
  return plan;
}

void clear_relaunch_environment() {
  for (const char* name : RELAUNCH_DROPPED_ENV)
    if (qEnvironmentVariableIsSet(name)) qunsetenv(name);
}

bool start_relaunch(const RelaunchPlan& plan) {
  // Must precede the start: the child inherits this process's environment as it is then, and the
  // removal here is lasting.
  clear_relaunch_environment();
  return QProcess::startDetached(plan.program, plan.arguments, plan.working_dir);
}

}  // namespace korvane
