#pragma once

// What the backup windows need of the program. The controller implements it and keeps it for
// the whole run, so that a completion that arrives late still finds what it calls; tests give
// doubles.

#include <QString>
#include <QUrl>
#include <string>

#include "core/storage/fiche.h"
#include "platform/cloud.h"
#include "ui/kit/app_host.h"
#include "ui/kit/jobs.h"

class QDialog;
class QWidget;

namespace korvane {

class BackupHost : public AppHost {
 public:
  virtual std::string auto_backup_dir() = 0;
  // The daily backup now (force) with its completion on the GUI thread.
  virtual void auto_backup(bool force, OnDone<Json> on_done) = 0;
  // Restores an archive without asking again; true when it was restored (a restart follows).
  virtual bool restore_backup(const std::string& path) = 0;
  // The synchronised folders' probe.
  virtual CloudProbe probe() = 0;
  // A folder or a page handed to the system (file explorer, browser).
  virtual void open_url(const QUrl& url) = 0;
  // A folder the student picks; empty when cancelled.
  virtual QString pick_folder(QWidget* parent, const QString& caption, const QString& start) = 0;
  // Runs a dialog modally; tests answer it instead.
  virtual int exec(QDialog* dialog);
};

}  // namespace korvane
