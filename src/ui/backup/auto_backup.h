#pragma once

#include <functional>
#include <vector>

#include "core/backup/cloud.h"
#include "ui/backup/backup_host.h"

class QDialog;
class QWidget;

namespace korvane {

// The daily backup pointed at a synchronised folder in one click; after runs once the first
// backup it started has finished.
void go_online(BackupHost& host, QWidget* parent, std::function<void()> after = {});
// The start-up offer of a fresh installation; true when a backup was restored (restart follows).
bool offer_cloud_restore(BackupHost& host);
// After a start on an unreadable cards file: the newest daily backup holding cards, offered beside
// the damaged file's copy; true when it was restored (restart follows).
bool offer_backup_after_damage(BackupHost& host);
// "2026-03-05 14:30" as "05/03/2026 à 14:30"; anything else as it is.
QString offer_date(const QString& stored);

// The automatic backup window, built and filled; the caller runs it.
QDialog* make_auto_backup_dialog(BackupHost& host);
// Builds, runs and closes it.
void auto_backup_dialog(BackupHost& host);

}  // namespace korvane
