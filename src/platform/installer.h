#pragma once

#include <string>

namespace korvane {

// Starting a downloaded installer. The installer is a Windows program: where it cannot run (any
// other system), nothing is started and the verified file stays where it was downloaded, so that
// the student can take it to a Windows computer.
enum class InstallerStart {
  started,  // the installer runs, detached; the program should quit
  kept,     // not runnable on this system: the file was left in place
};

// Throws std::runtime_error with the system's reason when the installer cannot be started.
InstallerStart launch_installer(const std::string& path);

// Whether this system can run the downloaded installer at all.
bool installer_runs_here();

}  // namespace korvane
