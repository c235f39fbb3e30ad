// The controller's backups: full backup on demand, restore with a restart, daily automatic backup.

#include <QLabel>
#include <QProgressBar>

#include "core/backup/backup_rules.h"
#include "core/config/settings.h"
#include "core/error.h"
#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

const QString ZIP_FILTER = QStringLiteral("Sauvegarde Sollvanta (*.zip)");

// done() ends the exec() in which backup_full or restore_backup is waiting; busy is cleared before
// that.
void end_busy(GuardedDialog* dialog) {
  dialog->busy = false;
  dialog->done(0);
}

// A restore passes false for with_status, so its status text stays put while the bar moves.
void show_progress(const BusyDialog& busy, long long done, long long total, bool with_status) {
  busy.bar->setValue(progress_permille(done, total));
  if (with_status) busy.status->setText(QString::fromStdString(backup_progress_status(done, total)));
}

}  // namespace

void KorvaneApp::backup_full() {
  // The job receives only a destination, nothing held in memory, so unsaved changes have to be on
  // disk before it starts. They are saved even if the user then cancels the file dialog.
  state->save_data(window.get());
  QString path = services.save_file_name(
      window.get(), QStringLiteral("Sauvegarde complète — où l'enregistrer\u00a0? (clé USB, Drive…)"),
      QString::fromStdString(default_backup_name(state->today())), ZIP_FILTER);
  if (path.isEmpty()) return;
  BusyDialog busy = _busy_dialog(*link_, QStringLiteral("💾 Sauvegarde complète"), path, true);
  // The slot and the path are copied so that the job does not reach into the controller from its
  // own thread.
  auto create = services.backup_create;
  std::string dest = path.toStdString();
  run_background(
      busy.dialog,
      [create, dest](const Progress& p) {
        return create(dest, [&p](long long done, long long total) { p(done, total); });
      },
      [this, busy, path](JobEnd kind, const JobPayload<Json>& payload) {
        end_busy(busy.dialog);
        if (kind != JobEnd::ok) {
          warn(window.get(), QStringLiteral("Sauvegarde"),
               QStringLiteral("La sauvegarde a échoué\u00a0:\n") + payload.message());
          return;
        }
        // Written only on success, with the day on which the backup ended.
        settings::LAST_BACKUP.write(state->config, state->today());
        state->save_config(window.get());
        info(window.get(), QStringLiteral("Sauvegarde"),
             QString::fromStdString(full_backup_done_text(*payload.value, path.toStdString())));
      },
      [busy](long long done, long long total, const std::optional<QString>&) {
        show_progress(busy, done, total, true);
      });
  // Blocks here while its event loop delivers the progress and end callbacks. The dialog is
  // deleted only afterwards, since both callbacks still use it.
  busy.dialog->exec();
  busy.dialog->deleteLater();
}

// An empty path asks for a file first. True comes back only when the archive was restored; a
// cancelled choice, an unreadable archive, a refusal and a failed job all give false.
bool KorvaneApp::restore_backup(const std::string& path_in, bool ask) {
  std::string path = path_in;
  if (path.empty()) {
    path = services
               .open_file_name(window.get(), QStringLiteral("Restaurer une sauvegarde"),
                               QString::fromStdString(auto_backup_dir()), ZIP_FILTER)
               .toStdString();
    if (path.empty()) return false;
  }
  Json manifest;
  try {
    // Reading the description first turns away an unusable file before saving is frozen, and
    // supplies the text of the confirmation.
    manifest = services.backup_read_info(path);
  } catch (const std::exception& e) {
    warn(window.get(), QStringLiteral("Restauration"), QString::fromStdString(shown_message(e)));
    return false;
  }
  if (ask && !confirm(window.get(), QStringLiteral("Restaurer une sauvegarde"),
                      QString::fromStdString(restore_confirm_text(manifest))))
    return false;

  // From here on nothing held in memory may reach the files the archive is replacing.
  state->drop_pending_save();
  // A failure lifts the freeze again. Success leaves it on through the restart, because memory
  // still holds the data from before the restore.
  state->saves_frozen = true;
  BusyDialog busy =
      _busy_dialog(*link_, QStringLiteral("📥 Restauration"), QString::fromStdString(path), true);
  // Captured by reference, which works because exec() below returns only after the end callback
  // has finished, message box included.
  bool restored = false;
  auto restore = services.backup_restore;
  run_background(
      busy.dialog,
      [restore, path](const Progress& p) {
        return restore(path, [&p](long long done, long long total) { p(done, total); });
      },
      [this, busy, &restored](JobEnd kind, const JobPayload<RestoreDone>& payload) {
        end_busy(busy.dialog);
        if (kind != JobEnd::ok) {
          // The files on disk are the old ones (or their safety copy): the run may save again.
          state->saves_frozen = false;
          warn(window.get(), QStringLiteral("Restauration"),
               QStringLiteral("La restauration a échoué\u00a0:\n") + payload.message());
          return;
        }
        restored_ = true;
        // Events kept running during the job, so a save may have been queued since the first drop.
        state->drop_pending_save();
        info(window.get(), QStringLiteral("Restauration"),
             QString::fromStdString(restore_done_text(payload.value->safety, payload.value->texts_cut)));
        restored = true;
        restart(false);
      },
      [busy](long long done, long long total, const std::optional<QString>&) {
        show_progress(busy, done, total, false);
      });
  busy.dialog->exec();
  busy.dialog->deleteLater();
  return restored;
}

std::string KorvaneApp::auto_backup_dir() {
  std::string dir = settings::AUTO_BACKUP_DIR.read(state->config);
  return dir.empty() ? services.default_auto_dir() : dir;
}

// force skips both the on/off setting and the once-a-day test. A call turned away by them returns
// without calling on_done. The day is taken at the start, so a job begun at 23:59 counts for that
// day even if it ends after midnight.
void KorvaneApp::auto_backup(bool force, OnDone<Json> on_done) {
  Json& cfg = state->config;
  const std::string today = state->today();
  if (!force && (!settings::AUTO_BACKUP.read(cfg) || settings::LAST_AUTO_BACKUP.read(cfg) == today)) return;
  // There is one waiting place, and it holds the latest request.
  if (auto_backup_running_) {
    // Two jobs never write into the backup folder at once: this one runs after the current one.
    auto_backup_waiting_ = std::make_pair(force, std::move(on_done));
    return;
  }
  auto_backup_running_ = true;
  std::string folder = auto_backup_dir();
  int keep = auto_backup_keep(cfg);
  auto create = services.backup_auto_create;
  _backup_timer = run_background(
      window.get(), [create, folder, keep](const Progress&) { return create(folder, keep); },
      [this, today, on_done](JobEnd kind, const JobPayload<Json>& payload) {
        // Cleared before on_done runs, so that on_done may start another backup itself.
        auto_backup_running_ = false;
        Json& config = state->config;
        if (kind == JobEnd::ok) {
          settings::LAST_AUTO_BACKUP.write(config, today);
          settings::AUTO_BACKUP_ERROR.erase(config);
        } else {
          // The last backup day stays unchanged on failure, so the next unforced call the same day
          // tries again.
          settings::AUTO_BACKUP_ERROR.write(config, auto_backup_error_text(payload.message().toStdString()));
        }
        state->save_config(window.get());
        if (on_done) on_done(kind, payload);
        if (auto_backup_waiting_) {
          // The request is moved out and the place emptied first, because the call below may have
          // to fill it again if on_done has started a job. The day is tested anew: after a success
          // today, an unforced request ends there.
          auto [again_force, again_done] = std::move(*auto_backup_waiting_);
          auto_backup_waiting_.reset();
          auto_backup(again_force, std::move(again_done));
        }
      });
}

}  // namespace korvane
