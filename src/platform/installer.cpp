/*
 * Starts the installer as a separate process on Windows and does nothing elsewhere, a choice fixed
 * at compile time by installer_runs_here, which launch_installer asks first.
 */
#include "platform/installer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace korvane {

bool installer_runs_here() {
#ifdef Q_OS_WIN
  return true;
#else
  return false;
#endif
}

InstallerStart launch_installer(const std::string& path) {
  if (!installer_runs_here()) return InstallerStart::kept;
  QProcess process;
  process.setProgram(QString::fromStdString(path));
  process.setArguments({"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS", "/RELAUNCH=1"});
  qint64 pid = 0;
  // Detached, so that the installer outlives this program.
  if (!process.startDetached(&pid)) throw std::runtime_error(process.errorString().toStdString());
  return InstallerStart::started;
}

}  // namespace korvane
