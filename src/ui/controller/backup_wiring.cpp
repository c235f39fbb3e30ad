/*
 * Joins the backup windows, the online backup and the message cards to the controller.
 * wire_backups fills the service slots with the real backup functions and adds three menu entries;
 * the dialogs get their host from backup_host. messages_check runs apart from the backups: it
 * fetches in a background job, then updates the home page and shows the cards through
 * messages_host.
 */
#include "ui/controller/backup_wiring.h"

#include <QDesktopServices>

#include "core/backup/backup.h"
#include "core/server/messages.h"
#include "core/server/server_link.h"
#include "core/state/state.h"
#include "ui/backup/auto_backup.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/services.h"
#include "ui/home/home.h"
#include "ui/kit/anim.h"
#include "ui/kit/file_dialogs.h"
#include "ui/music/music.h"

namespace korvane {

namespace {

class AppBackupHost : public ControllerHost<BackupHost> {
 public:
  using ControllerHost::ControllerHost;
  std::string auto_backup_dir() override { return app_.auto_backup_dir(); }
  void auto_backup(bool force, OnDone<Json> on_done) override { app_.auto_backup(force, std::move(on_done)); }
  // Passing false skips the controller's confirmation, so the window that calls this has to ask
  // the user first. An empty path would still open the file chooser.
  bool restore_backup(const std::string& path) override { return app_.restore_backup(path, false); }
  CloudProbe probe() override { return system_cloud_probe(); }
  void open_url(const QUrl& url) override { QDesktopServices::openUrl(url); }
  QString pick_folder(QWidget* parent, const QString& caption, const QString& start) override {
    return existing_folder(parent, caption, start);
  }
};

class AppMessagesHost : public ControllerHost<MessagesHost> {
 public:
  using ControllerHost::ControllerHost;
  void confetti(QWidget* over) override { throw_confetti(over); }
  void sfx(const QString& kind) override { play_sfx(kind); }
};

}  // namespace

// The host class is the key: each class named here gets its own single instance from the
// controller.
BackupHost& backup_host(KorvaneApp& app) {
  return app.feature_host<AppBackupHost>();
}

MessagesHost& messages_host(KorvaneApp& app) {
  return app.feature_host<AppMessagesHost>();
}

void messages_check(KorvaneApp& app) {
  // The key is read here, on the GUI thread; the worker only gets the copy.
  const std::string key = account_key(account_key_file());
  app.msg_timer = run_background(
      app.window.get(), [key](const Progress&) { return messages::fetch_work(key); },
      [&app](JobEnd kind, const JobPayload<Json>& payload) {
        // A failed fetch ends silently, leaving the active messages as they were.
        if (kind != JobEnd::ok) return;
        // The new messages must be set before the home page refreshes and the next card is shown.
        // The home page may not exist, hence the test.
        messages::set_active(*payload.value);
        if (app.home) app.home->refresh();
        show_next(messages_host(app));
      });
}

void wire_backups(ControllerServices& s) {
  // These slots only do the file work and are called from background jobs, so they take plain
  // values and a progress callback, no app or widget.
  s.backup_create = [](const std::string& dest, JobProgress progress) {
    return backup_create(dest, progress);
  };
  s.backup_read_info = [](const std::string& path) { return backup_read_info(path); };
  s.backup_restore = [](const std::string& path, JobProgress progress) {
    return backup_restore(path, progress);
  };
  s.backup_auto_create = [](const std::string& folder, int keep) { return auto_create(folder, keep); };
  s.default_auto_dir = [] { return default_auto_dir(); };
  s.auto_backup_dialog = [](KorvaneApp& app) { auto_backup_dialog(backup_host(app)); };
  s.offer_cloud_restore = [](KorvaneApp& app) { return offer_cloud_restore(backup_host(app)); };
  s.offer_backup_after_damage = [](KorvaneApp& app) { return offer_backup_after_damage(backup_host(app)); };
  s.messages_check = [](KorvaneApp& app) { messages_check(app); };
  // The entries for full backup and restore call the controller's own methods, which put the
  // progress window and messages around the raw slots above.
  add_window(
      s, "backup", [](KorvaneApp& app, QWidget*) { app.backup_full(); },
      QStringLiteral("💾  Sauvegarde complète…"));
  add_window(
      s, "auto_backup", [](KorvaneApp& app, QWidget*) { app.services.auto_backup_dialog(app); },
      QStringLiteral("🕒  Sauvegarde automatique…"));
  add_window(
      s, "restore", [](KorvaneApp& app, QWidget*) { app.restore_backup(); },
      QStringLiteral("📥  Restaurer une sauvegarde…"));
}

}  // namespace korvane
