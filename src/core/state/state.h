#pragma once

#include <QDateTime>
#include <QObject>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock/clock.h"
#include "core/state/card_changes.h"
#include "core/state/cards_file_cache.h"
#include "core/state/due_rules.h"
#include "core/state/folders.h"
#include "core/state/history.h"
#include "core/state/save_writer.h"
#include "core/state/state_timer.h"
#include "core/storage/fiche.h"

namespace korvane {
namespace state_internal {
struct LoadFindings;
}

// The configuration: any key may stand in it; the unit that reads a key gives its default.
using AppConfig = Json;

// A message box asked for by this layer. The interface shows it over the window of `parent` (the
// parent itself when it is a window, else its nearest window above, else the main window); tests
// record it, so that nothing ever blocks on a modal dialog.
struct Notice {
  enum class Kind { Warning, Critical };
  Kind kind;
  QObject* parent;
  std::string title;
  std::string text;
};
using StateNotifier = std::function<void(const Notice&)>;

// The text of a failed save of `what` ("les fiches (modules_fiches.json)"): the cause in words for
// a full disk, a refused permission and a read-only disk, then the system's own text.
std::string save_failure_text(std::string_view what, const std::exception& error);

// Everything that the state takes from outside, so that tests can play every situation.
struct AppStateOptions {
  std::string data_dir;    // empty: the program's data folder, BASE_DIR()
  StateNotifier notifier;  // empty: notices go to the Qt log
  ClockRef clock;          // empty: the computer's clock, system_clock()
  // Runs the delayed save of the cards (empty: a QTimer); one timer per state.
  std::shared_ptr<OneShotTimer> save_timer;
  // Puts a data file's bytes on disk, on the background writer's thread (empty: write_atomically).
  std::function<void(const std::string& path, std::string_view bytes)> write_file;
  // Older cloze cards: how many would be converted, and the conversion in place (empty: the
  // cloze unit's own).
  std::function<int(const ModuleCollection&)> count_convertible;
  std::function<int(ModuleCollection&)> migrate_all;
  // Applies the configured colour of revealed cloze words, null when not configured (empty: the
  // rich-text unit's own).
  std::function<void(const Json&)> set_cloze_color;
};

// The base configuration (fifteen texts); every load starts from a new copy of it.
const AppConfig& DEFAULT_CONFIG();
// BASE_DIR() joined with "historique_revisions.json".
const std::string& HISTORY_FILE();

// The one owner of the student's data for the whole run: cards, configuration, To-Do tasks and
// review history, read at construction and written back by the save operations. GUI thread only.
class AppState : public QObject {
  Q_OBJECT

 public:
  static constexpr int SAVE_DELAY_MS = 2000;
  // The cards the delayed save writes again in one turn of the event loop, at most.
  static constexpr size_t SAVE_SLICE = 8192;

  explicit AppState(AppStateOptions options = {});
  ~AppState() override;

  AppConfig config;
  ModuleCollection data;
  // Modules of `data` that come from installed packs, with their pack's identifier.
  std::map<std::string, std::string, std::less<>> pack_modules;
  Json tasks;  // list of {"text", "done"}
  std::optional<std::string> current_module;

  // Filled by the packs unit once packs are installed: writes the progress of the pack cards
  // (called after every successful cards save while pack_modules is not empty; may throw), and
  // the installed packs' state map (pack id -> {"manifest", "path", "etat"}).
  std::function<void(AppState&)> save_pack_progress;
  std::function<Json()> pack_status;
  // Set while a restore replaces the data files, until the restart: every save then writes
  // nothing, so that nothing held in memory lands on the restored files.
  bool saves_frozen = false;

  // Files and clock.
  const std::string& data_dir() const { return data_dir_; }
  std::string data_file() const;
  std::string config_file() const;
  std::string tasks_file() const;
  std::string history_file() const;
  // The clock of the whole state (the one it was given, else the computer's), for as long as it lives.
  const Clock& clock() const { return *options_.clock; }
  QDateTime now() const;
  std::string today() const;

  // Pack marks.
  bool is_pack_module(std::string_view module) const;
  static bool is_pack_fiche(const Json& f);
  // The same from the card's members already found (nullptr for a missing one): its pack, and its
  // picture fields "image_path", "image_paths" and "answer_image_paths".
  static bool is_pack_origin(const Json* pack, std::span<const Json* const, 3> pictures);

  // Saving. Each returns whether its file was written; a failure has been shown to the student,
  // for the cards once per run of failed saves. The cards and the review history are serialised
  // here and written by one background writer, in order: save_data waits for its own write and
  // those handed in before it, the delayed save and the history do not, and their outcome is
  // handled here once they are over.
  //
  // The cards file's bytes are kept between saves (see CardsFileCache): save_data and
  // save_data_soon() take it that anything in the cards may have changed; the second
  // save_data_soon names the one card whose fields changed in place (a grade, its undo), and only
  // its part of the file is serialised again. Whoever changes cards calls one of them. The delayed
  // save of many changed cards (an import) writes them a slice at a time, a turn of the event loop
  // apiece, and puts the file together at the last one, from the cards as they are then.
  bool save_data(QObject* parent = nullptr);
  void save_data_soon();
  void save_data_soon(const FicheRef& changed);
  // Waits for every write handed to the background writer, then writes the pending delayed save
  // or the cards a failed save left unwritten, and a review history that could not be written
  // before; `report` false leaves a failure to the caller, that of a write ending meanwhile too.
  bool flush_data(QObject* parent = nullptr, bool report = true);
  // Hands the pending delayed save to the writer now, as its timer would: from the bytes kept for
  // the cards not named as changed, without waiting for the disk. A review window ends with it, so
  // that its closing does not write the whole collection again; the quit's flush_data still does.
  void write_pending();
  // Waits until every write handed to the background writer is over and handles its outcome.
  void finish_writes();
  // Why the last save of the cards that ended failed; none once a save went through. The cards
  // in memory then differ from the cards file.
  const std::optional<std::string>& cards_save_failure() const { return cards_failure_; }
  // The cards file's bytes kept for the next save (for tests and measurements).
  const CardsFileCache& cards_file_cache() const { return cards_cache_; }
  // The cards changed since a mark, as the save calls named them: what the pages that keep counts
  // look at again.
  const CardChanges& card_changes() const { return changes_; }
  // The cards file could not be read at start (the collection then began empty): where the
  // damaged file was copied aside, when it could be.
  struct UnreadableCards {
    std::optional<std::string> copy;
  };
  const std::optional<UnreadableCards>& cards_unreadable() const { return cards_unreadable_; }
  // Forgets the delayed save; the writes already handed over are waited for, so that none lands
  // after this (before a restore replaces the files).
  void drop_pending_save();
  // At quit, after the last flush: hands the cards to a holder that lives until the process ends,
  // so that the exit does not free them record by record, and freezes every save (the state holds
  // no cards any more).
  void leave_data_to_exit();
  bool save_pending() const;
  // The configuration and the To-Do tasks are handed to the background writer too, after the files
  // handed in before them, a newer version taking the place of one still waiting: no change of a
  // setting waits for the disk. Each gives false while the last write of its file that ended
  // failed; a failure is shown once for a run of them. write_config waits for its write and gives
  // its outcome, for a window that tells the student the settings are kept.
  bool save_config(QObject* parent = nullptr);
  bool write_config(QObject* parent = nullptr);
  bool save_tasks(QObject* parent = nullptr);
  // Hands a record that belongs with the cards (the packs' progress) to the writer, behind them:
  // its failure counts as theirs, so that the cards are written again and a quit asks about them.
  void save_with_cards(const std::string& path, const Json& value);
  // How many times the configuration was handed to be written (for tests and measurements).
  unsigned long long config_saves() const;

  // The review history and the streak, and the dashboard folders and the sub-module folders.
  History& history() { return history_; }
  const History& history() const { return history_; }
  Folders& folders() { return folders_; }
  const Folders& folders() const { return folders_; }
  // Which cards are in review and due, the daily intake of new cards, the spreading of returns.
  DueRules& due_rules() { return due_rules_; }
  const DueRules& due_rules() const { return due_rules_; }

  // Card access. An empty `module` means the current module. `fiches` is the module's own list as
  // stored, entries that are no card included (see cards_of); the other readers give cards only.
  FicheListRef fiches(std::string_view module = {}) const;
  FicheList fiches_tree(std::string_view module = {}) const;
  FicheList all_fiches() const;
  std::vector<std::string> module_names() const;
  std::optional<std::string> ensure_current_module();
  struct Stats {
    int total = 0, due = 0, modules = 0;
    bool operator==(const Stats&) const = default;
  };
  Stats stats() const;
  std::string active_keyword(std::string_view module = {}) const;
  void set_active_keyword(std::string_view query, std::string_view module = {}, QObject* parent = nullptr);
  std::vector<ModuleCard> favorites() const;
  bool has_favorites() const;
  std::optional<std::string> module_of(const FicheRef& fiche) const;
  bool toggle_favorite(const FicheRef& fiche, QObject* parent = nullptr);

 private:
  friend class History;

  // Load-time repairs. `candidates`, when given, holds every card of `data` that the repair may
  // concern (and maybe others, even cards no longer in `data`): only those are looked at. For the
  // older cloze cards it is given with the cloze unit's own test only. _migrate_cloze gives whether
  // it converted cards.
  bool _migrate_cloze(const FicheList* candidates = nullptr);
  int _ensure_uids(bool backup = false, const FicheList* candidates = nullptr);

  AppConfig _load_config();
  ModuleCollection _load_data(state_internal::LoadFindings& findings);
  Json _load_tasks();
  Json _load_history();
  // Copies an unreadable file aside before its defaults can ever replace it on disk.
  void _keep_unreadable(const std::string& path);
  // Both wait for their write when `wait`, else hand it over and give true.
  bool _write_history(bool wait = false);
  bool _save_cards(QObject* parent, bool report, bool wait);
  // The delayed save's turn: a slice of the cards written ahead, or the save once none is left.
  void _delayed_save();
  // Names a change of one card in place, or of every card, to both that keep track of them: the
  // bytes kept for the next save and the readers of card_changes().
  void _card_changed(const FicheRef& card);
  void _all_cards_changed();
  // Handles the outcome of a cards write (null: written); gives whether it went through.
  bool _cards_written(std::exception_ptr error, QObject* parent, bool report);
  // Hands one record file to the writer unless saves are frozen, waiting for it when `wait`; a
  // failure shows save_failure_text(what), once for a run of failures of that file.
  bool _save_file(const std::string& path, const Json& value, const std::string& what, QObject* parent,
                  bool wait);
  // Handles the outcome of a record file's write (null: written); gives whether it went through.
  bool _record_written(const std::string& path, const std::string& what, std::exception_ptr error,
                       QObject* parent);
  void notify(Notice::Kind kind, QObject* parent, const std::string& title, const std::string& text) const;
  // A safety copy "<prefix><stamp>.json" of the cards file; false when it could not be made.
  bool _safety_copy(const std::string& prefix) const;

  AppStateOptions options_;
  std::string data_dir_;
  std::shared_ptr<OneShotTimer> _save_timer;
  std::unique_ptr<SaveWriter> writer_;
  CardsFileCache cards_cache_;
  CardChanges changes_;
  // Set while flush_data(report = false) waits: a failure ending then is left to its caller.
  bool quiet_ = false;
  // The unreadable cards file is still on disk without a copy beside it: it must not be replaced.
  bool cards_file_unsaved_copy_ = false;
  std::optional<UnreadableCards> cards_unreadable_;
  bool history_unwritten_ = false;
  std::optional<std::string> cards_failure_;
  // The record files whose last write that ended failed, and how often each was handed over.
  std::set<std::string, std::less<>> record_failures_;
  std::map<std::string, unsigned long long, std::less<>> record_saves_;
  History history_{*this};
  Folders folders_{*this};
  DueRules due_rules_{*this};
};

}  // namespace korvane
