/*
 * Checks what a restarted copy is given: the same program, its arguments without the leading
 * program name, its own folder as working directory, and an environment without the test switches.
 * It also checks that an installer is left alone where it cannot run.
 */
#include "platform/relaunch.h"

#include <gtest/gtest.h>

#include "platform/installer.h"

namespace korvane {
namespace {

TEST(Relaunch, SameProgramItsOwnArgumentsInItsFolder) {
  RelaunchPlan plan = relaunch_plan("/opt/sollvanta/sollvanta", {"/opt/sollvanta/sollvanta", "--a", "b c"});
  EXPECT_EQ(plan.program, "/opt/sollvanta/sollvanta");
  EXPECT_EQ(plan.arguments, (QStringList{"--a", "b c"}));
  EXPECT_EQ(plan.working_dir, "/opt/sollvanta");
  // An empty list has no program name to drop and must still be accepted.
  EXPECT_TRUE(relaunch_plan("/opt/s", {}).arguments.isEmpty());
}

TEST(Relaunch, TheNewCopyInheritsNeitherHeadlessNorBenchSwitch) {
  // `clear_relaunch_environment` changes this very process, so the platform is saved here and put
  // back at the end for the tests that follow.
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("KORVANE_BENCH", "1");
  qputenv("SOLLVANTA_KEEP_ME", "1");
  clear_relaunch_environment();
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("KORVANE_BENCH"));
  EXPECT_TRUE(qEnvironmentVariableIsSet("SOLLVANTA_KEEP_ME"));
  qunsetenv("SOLLVANTA_KEEP_ME");
  qputenv("QT_QPA_PLATFORM", platform);
}

TEST(Installer, IsKeptWhereItCannotRun) {
  if (installer_runs_here()) GTEST_SKIP();
  EXPECT_EQ(launch_installer("/nowhere/Sollvanta-Setup-9.exe"), InstallerStart::kept);
}

}  // namespace
}  // namespace korvane
