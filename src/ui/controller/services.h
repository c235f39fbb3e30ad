#pragma once

// The windows and jobs of other units that the controller opens or starts, as one table of
// functions; tests replace single entries to watch what the controller asks for.
//
// Each feature fills its own slice: its wiring unit (x_wiring.h/.cpp beside this file) declares
// `void wire_x(ControllerServices& s)`, which registers its windows under their keys (add_window)
// and fills the slots, if any, through which the controller starts the feature's flows, and
// default_services() (defaults.cpp) calls it, one line per feature. A window needs no slot: the
// controller opens it by its key (KorvaneApp::open) and never names it, and the tools popup shows
// the registered windows in the places its one table gives.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/backup/backup.h"
#include "core/clock/clock.h"
#include "core/storage/fiche.h"
#include "ui/kit/jobs.h"

class QDialog;
class QTimer;
class QWidget;

namespace korvane {

class KorvaneApp;
class AppState;
struct BrowseRequest;
struct SrsRequest;
class VerifiedAnnouncement;
class PageBackground;
class PeerFinder;
namespace amis {
struct FriendVisit;
}

// The background AI job in the single slot, as the close check reads it.
struct AiJobStatus {
  std::string state;           // "running", "ready", "paused", ...
  bool saved_on_disk = false;  // the key-based job writes itself batch by batch
};

using JobProgress = std::function<void(long long done, long long total)>;

// A window or flow the controller opens by its key: how it opens (over `parent`, or the main
// window when null) and, when it has a line in the tools popup, that line's text as of now.
struct WindowEntry {
  std::function<void(KorvaneApp&, QWidget* parent)> open;
  std::function<QString(KorvaneApp&)> menu_text;
};
using WindowRegistry = std::map<std::string, WindowEntry, std::less<>>;

struct ControllerServices {
  // The clock of the run's state (empty: the computer's).
  ClockRef clock;

  // Start-up and periodic work.
  // Empty: the run's pack library merges the installed packs.
  std::function<void(AppState&)> packs_load_into;
  std::function<bool(KorvaneApp&)> offer_cloud_restore;
  // After a start on an unreadable cards file; true when a backup was restored.
  std::function<bool(KorvaneApp&)> offer_backup_after_damage;
  std::function<void(KorvaneApp&)> tour_maybe_show;
  std::function<void(KorvaneApp&)> chibi_tick;
  std::function<void(KorvaneApp&, bool)> chibi_pause_main;
  std::function<void(KorvaneApp&, QDialog*)> chibi_after_review;
  std::function<void(KorvaneApp&)> ia_restore;
  std::function<std::optional<AiJobStatus>()> ai_job;
  std::function<void(KorvaneApp&)> messages_check;
  std::function<bool(AppState&)> amis_enabled;
  std::function<QTimer*(KorvaneApp&, OnDone<Json>)> amis_sync;
  std::function<void(KorvaneApp&)> amis_try_visit;
  // The friends window, which the pet window's friends button opens.
  std::function<void(KorvaneApp&, QWidget* parent)> friends_dialog;
  // Hands a friend's cat to a page's background: true when the sky took the visit. The other
  // backgrounds take none.
  std::function<bool(PageBackground* background, const amis::FriendVisit& visit)> sky_start_visit;
  // A new local-network finder for one opening of the add-a-friend window.
  std::function<std::unique_ptr<PeerFinder>()> lan_finder;

  // The module keyword's cards among a list (the search unit's keyword filter).
  std::function<FicheList(const FicheList&, const QString& query)> keyword_filter;

  // Review windows.
  std::function<QDialog*(KorvaneApp&, BrowseRequest)> make_browse;
  std::function<QDialog*(KorvaneApp&, SrsRequest)> make_srs;
  std::function<void(KorvaneApp&, const std::string& module, bool bravo)> ahead_dialog;

  // Tool windows.
  std::function<void(KorvaneApp&)> about_dialog, tour_dialog, todo_dialog, calendar_dialog, help_dialog,
      srs_settings_dialog, stats_dialog, regularity_dialog, ai_assistant_dialog, import_cards,
      export_pack_dialog, pet_teaser_dialog, pet_dialog, auto_backup_dialog;
  std::function<bool(KorvaneApp&)> shortcuts_dialog;
  std::function<void(KorvaneApp&, QWidget* parent)> game_dialog;
  std::function<void(KorvaneApp&, std::function<void()> on_saved)> profile_dialog;
  std::function<void(KorvaneApp&, QWidget* parent, std::optional<std::string> open_id)> cours_dialog;

  // Card editing.
  std::function<bool(KorvaneApp&, const FicheRef&, QWidget* parent)> edit_fiche_dialog;
  std::function<bool(KorvaneApp&, const FicheRef&, const std::string& module, QWidget* parent)>
      edit_occlusion_flow;
  std::function<bool(KorvaneApp&, const std::string& module, QWidget* parent)> create_occlusion_flow;
  // The image manager on one side of a card: the resulting list of image paths.
  std::function<QStringList(KorvaneApp&, const QString& title, const QStringList& paths, QWidget* parent)>
      image_manager;

  // Backup archives (run on a worker thread: no widget, no configuration).
  std::function<Json(const std::string& dest, JobProgress)> backup_create;
  std::function<Json(const std::string& path)> backup_read_info;
  std::function<RestoreDone(const std::string& path, JobProgress)> backup_restore;
  std::function<Json(const std::string& folder, int keep)> backup_auto_create;
  std::function<std::string()> default_auto_dir;

  // Files the student picks (empty: cancelled).
  std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter)>
      save_file_name;
  std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter)>
      open_file_name;
  std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> pick_folder;
  // The module picker of the card import: the chosen module (a new name allowed), nothing when
  // cancelled.
  std::function<std::optional<std::string>(KorvaneApp&, QWidget* parent)> pick_module;

  // The update check's lookup and download (worker thread), and opening a folder for the student.
  std::function<Json()> latest_version;
  std::function<std::string(const VerifiedAnnouncement& info,
                            std::function<void(long long, long long)> progress)>
      download_update;

  // Starting another process: the relaunch (true when it started) and the installer.
  std::function<bool()> relaunch;

  // Every window opened by key, as the features registered them.
  WindowRegistry windows;
};

// Registers a window under its key; a fixed menu text gives it its line in the tools popup.
void add_window(ControllerServices& s, const std::string& key,
                std::function<void(KorvaneApp&, QWidget* parent)> open, QString menu_text = {});
void add_window(ControllerServices& s, const std::string& key,
                std::function<void(KorvaneApp&, QWidget* parent)> open,
                std::function<QString(KorvaneApp&)> menu_text);

// The table with every default filled in.
ControllerServices default_services();

}  // namespace korvane
