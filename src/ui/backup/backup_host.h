#pragma once

// What the backup windows need of the program. The controller fills it; tests fill it with
// doubles. Every entry is a value, so a completion that arrives late keeps what it calls.

#include <QString>
#include <QUrl>
#include <functional>
#include <string>

#include "core/storage/fiche.h"
#include "platform/cloud.h"
#include "ui/kit/jobs.h"

class QWidget;

namespace korvane {

class AppState;
class Theme;

struct BackupHost {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  QWidget* main_window = nullptr;
  std::function<std::string()> auto_backup_dir;
  // The daily backup now (force) with its completion on the GUI thread.
  std::function<void(bool force, OnDone<Json> on_done)> auto_backup;
  // Restores an archive without asking again; true when it was restored (a restart follows).
  std::function<bool(const std::string& path)> restore_backup;
  // The synchronised folders' probe.
  std::function<CloudProbe()> probe = [] { return system_cloud_probe(); };
  // A folder or a page handed to the system (file explorer, browser).
  std::function<void(const QUrl& url)> open_url;
  // A folder the student picks; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& caption, const QString& start)> pick_folder;
  // Runs a dialog modally; tests answer it instead.
  std::function<int(QDialog* dialog)> exec;
};

}  // namespace korvane
