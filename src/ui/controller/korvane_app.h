#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/cards/card_form.h"
#include "core/dashboard/browse.h"
#include "core/review/plates.h"
#include "core/storage/fiche.h"
#include "ui/controller/services.h"
#include "ui/kit/app_host.h"

class QApplication;
class QDialog;
class QMessageBox;
class QPushButton;
class QWidget;

namespace korvane {

class AppLink;
class AppState;
class Dashboard;
class DashboardHost;
class HomeHost;
class HomePage;
class MainWindow;
class Music;
class PageHost;
class Theme;
class ToolsHost;
class VerifiedAnnouncement;
namespace packs {
class PackLibrary;
}

// The application controller: owns the student's data, the theme, the music and the main window
// with its two pages for the whole run, and is the one place through which every review, every
// card editing window and every tool window is opened (a tool window by the key its feature
// registered it under). Handed to every window as `app`.
// GUI thread only.
class KorvaneApp {
 public:
  using Mark = std::function<void(std::string_view)>;

  // Builds everything behind the splash and shows the window; mark receives the start-up trace
  // steps. services defaults to default_services().
  KorvaneApp(QApplication& qapp, Mark mark = {}, std::optional<ControllerServices> services = std::nullopt);
  ~KorvaneApp();
  KorvaneApp(const KorvaneApp&) = delete;
  KorvaneApp& operator=(const KorvaneApp&) = delete;

  QApplication* qapp;
  ControllerServices services;
  // Destroyed in reverse order: the window (and its pages) before the music, theme and data, the
  // data before the packs that write their progress.
  std::unique_ptr<packs::PackLibrary> pack_library;
  std::unique_ptr<AppState> state;
  // What the pages show and hold, kept across rebuilds of the pages, in memory only: the
  // dashboard's filters and table, the card form's draft.
  DashboardView dashboard_view;
  cards::FormDraft form_draft;
  std::unique_ptr<Theme> theme;
  std::unique_ptr<Music> music;
  std::unique_ptr<MainWindow> window;
  QPointer<HomePage> home;
  QPointer<Dashboard> dashboard;
  // The occlusion cards of each plate, for the review windows' "Repère k / n", kept across windows.
  PlateIndex plates;
  // The check of the server's messages running now, if any.
  QPointer<QTimer> msg_timer;
  // Attached by the floating companion, and the time of its last step.
  QPointer<QWidget> chibi;
  double chibi_last = 0;
  // Runs a hand-built box and returns once it is closed (tests answer it themselves).
  std::function<void(QMessageBox&)> exec_box;

  void update_window_title();

  // Pages and themes.
  void apply_theme();
  static std::string allowed_theme(const std::string& name);
  void change_theme(const std::string& name);
  void build_pages(Mark mark = {}, int dashboard_delay = 150);
  Dashboard* ensure_dashboard();
  void show_home();
  void show_dashboard();
  bool dashboard_shown() const;

  // Display modes.
  void toggle_animations(std::optional<bool> on = std::nullopt);
  void set_backdrop(const std::string& key);
  void set_sky_eco(bool on);
  void offer_sky_eco();
  void toggle_fullscreen();
  void exit_fullscreen();
  void register_fullscreen_button(QPushButton* btn, bool short_form = false);

  // Reviews and page refresh.
  void start_browse(std::optional<int> start_index = std::nullopt,
                    std::optional<FicheList> subset = std::nullopt,
                    std::optional<std::string> label = std::nullopt, FicheRef start_fiche = nullptr);
  void start_srs(std::optional<FicheList> subset = std::nullopt,
                 std::optional<std::string> label = std::nullopt);
  void start_srs_ahead(const std::string& module, int days);
  // The current module, or none after telling the student to choose one.
  std::optional<std::string> need_module();
  void refresh_current(std::optional<std::string> select = std::nullopt);
  void refresh_counts_live();
  void rebuild_keep_view();

  // Tool windows: the one registered under `key` (services.windows), over `parent` or the main
  // window; false when none is.
  bool open(std::string_view key, QWidget* parent = nullptr);
  void refresh_pet();

  // Card editing.
  void pack_readonly(QWidget* parent = nullptr, const QString& what = QStringLiteral("Cette fiche"));
  bool edit_fiche(const FicheRef& fiche, QWidget* parent = nullptr,
                  std::optional<std::string> module = std::nullopt);
  void create_occlusion();

  // Backups.
  void backup_full();
  bool restore_backup(const std::string& path = {}, bool ask = true);
  std::string auto_backup_dir();
  // The day's backup into the automatic folder, unless made today or turned off (force: in any
  // case); on_done runs once it has ended.
  void auto_backup(bool force = false, OnDone<Json> on_done = {});

  // Restart.
  void restart(bool save = true);
  // False when the student chose to keep an AI job that closing would lose.
  bool confirm_ai_job_loss();
  // Writes what is still unsaved before the program leaves; while the cards cannot be written,
  // asks whether to try again or to leave without them (then asked no more).
  void flush_before_quit();

  // The "Menu & outils" popup above a page's tools button; returns once it has closed.
  void show_tools_menu(QWidget* anchor);
  ToolsHost& tools_host() const { return *tools_; }
  // A pack picture copied into the image folder; empty when the pack cannot supply it.
  std::string import_pack_picture(const std::string& pack_path);

  // What the widget kit reads of the controller.
  AppLink* link() const { return link_.get(); }
  // What the pages and the card windows see of the controller.
  PageHost& page_host() const { return *pages_; }
  // A feature's host over the controller, made by its wiring unit on first use and kept for the
  // whole run: the windows, timers and late completions that call it go before it does.
  template <class Adapter>
  Adapter& feature_host() {
    std::unique_ptr<AppHost>& slot = feature_hosts_[std::type_index(typeid(Adapter))];
    if (!slot) slot = std::make_unique<Adapter>(*this);
    return static_cast<Adapter&>(*slot);
  }

  // The background work of the window, read-only. The polling timer of the day's automatic backup,
  // of the update check and of the friends' synchronisation, each once started in this run (it
  // stays, stopped, after its job has ended); the dashboard's deferred build; how many buttons
  // show whether the window is in full screen.
  const QTimer* auto_backup_job() const { return _backup_timer; }
  const QTimer* update_check_job() const { return _update_timer; }
  const QTimer* friends_sync_job() const { return _amis_timer; }
  const QTimer* dashboard_build() const { return _dashboard_timer; }
  // The wait for the next local midnight, after which the page shown counts for the new day.
  const QTimer* day_change() const { return _day_timer; }
  size_t fullscreen_button_count() const { return _fs_buttons.size(); }

 private:
  // Start-up and periodic work.
  void arm_startup_timers();
  void _after_show();
  void _messages_tick();
  void _amis_tick();
  // Arms the wait for the next midnight; when it ends on a new day, the page shown is refreshed.
  void _arm_day_change();
  QPointer<QTimer> _amis_timer, _backup_timer, _update_timer, _day_timer;
  std::string _day;
  // The one deferred dashboard build: a rebuild restarts it, so an older build's wait never fires.
  QPointer<QTimer> _dashboard_timer;

  // Pages and themes.
  void _apply_theme_name(const std::string& name);
  void _drop_old_pages();
  void _switch_to(QWidget* page);

  // Full screen: the buttons that show whether it is on, kept in step with the window.
  void _sync_fullscreen_buttons();
  std::vector<QPointer<QPushButton>> _fs_buttons;

  // What every review window gets once open.
  void _review_opened(QDialog* win);

  // Updates: the check, the server's reply to it, the download of a verified installer.
  void _check_update();
  void _on_update_reply(const Json& reply);
  void _install_update(const VerifiedAnnouncement& info);

  std::unique_ptr<AppLink> link_;
  // What the pages see of the controller; outlives them (the destructor drops the pages first).
  std::unique_ptr<PageHost> pages_;
  std::unique_ptr<DashboardHost> dashboard_host_;
  std::unique_ptr<HomeHost> home_host_;
  std::unique_ptr<ToolsHost> tools_;
  std::unordered_map<std::type_index, std::unique_ptr<AppHost>> feature_hosts_;
  // Set once a restore has replaced the data files: nothing in memory may be written any more.
  bool restored_ = false;
  // The program is leaving on purpose (installer started, relaunch): the close asks nothing more.
  bool leaving_ = false;
  // The student chose to leave with the cards unsaved.
  bool leave_unsaved_ = false;
  // The event loop has ended and the last flush is made: the cards are left to the process's end.
  bool quit_flushed_ = false;
  // The automatic backup running now, if any: a second one waits for it rather than writing into
  // the same folder at the same time.
  bool auto_backup_running_ = false;
  std::optional<std::pair<bool, OnDone<Json>>> auto_backup_waiting_;
};

// The head of the window title for the current module, then the fixed title.
QString window_title_for(const std::optional<std::string>& current_module);

// The window a notice of the state is shown over: `parent` when it is a widget, else its nearest
// widget ancestor, else `main_window`.
QWidget* notice_window(QObject* parent, QWidget* main_window);

// The question asked before a close that would lose the AI job in the slot; none when the close
// may go ahead without asking.
std::optional<QString> ai_job_close_question(const std::optional<AiJobStatus>& job);

}  // namespace korvane
