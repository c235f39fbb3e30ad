#include "core/state/state.h"

#include <QDebug>
#include <filesystem>

#include "core/state/state_internal.h"
#include "core/state/state_settings.h"
#include "core/storage/constants.h"
#include "core/storage/record.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/richtext.h"

namespace korvane {
namespace fs = std::filesystem;

const AppConfig& DEFAULT_CONFIG() {
  static const AppConfig defaults = {
      {"theme", "clair"},
      {"shortcut", "<space>"},
      {"shortcut_name", "Barre Espace (space)"},
      {"next_shortcut", "<Control-n>"},
      {"next_shortcut_name", "Ctrl + N"},
      {"save_shortcut", "<Control-Return>"},
      {"save_shortcut_name", "Ctrl + Entrée"},
      {"srs_1", "1"},
      {"srs_1_name", "Touche '1'"},
      {"srs_2", "2"},
      {"srs_2_name", "Touche '2'"},
      {"srs_3", "3"},
      {"srs_3_name", "Touche '3'"},
      {"srs_4", "4"},
      {"srs_4_name", "Touche '4'"},
  };
  return defaults;
}

const std::string& HISTORY_FILE() {
  static const std::string path = (fs::path(BASE_DIR()) / "historique_revisions.json").string();
  return path;
}

// ---------------------------------------------------------------------------------------------
// Construction, clock and notices

AppState::AppState(AppStateOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = system_clock();
  _save_timer = options_.save_timer ? options_.save_timer : make_qt_one_shot_timer();
  _save_timer->on_timeout([this] { _delayed_save(); });
  writer_ = std::make_unique<SaveWriter>(options_.write_file);
  const bool own_cloze_test = !options_.count_convertible;
  if (own_cloze_test) options_.count_convertible = cloze::count_convertible;
  if (!options_.migrate_all) options_.migrate_all = cloze::migrate_all;
  if (!options_.set_cloze_color) options_.set_cloze_color = richtext::set_cloze_color;
  data_dir_ = options_.data_dir.empty() ? BASE_DIR() : options_.data_dir;
  config = _load_config();
  if (options_.set_cloze_color) options_.set_cloze_color(text::member(config, settings::CLOZE_COLOR.key));
  // The cards are looked at for their repairs while they are read (see LoadFindings); the repairs
  // themselves, and every write, are made here, in this order.
  state_internal::LoadFindings findings;
  findings.cloze = own_cloze_test;
  data = normalize(_load_data(findings));
  const bool converted = _migrate_cloze(own_cloze_test ? &findings.maybe_old_cloze : nullptr);
  // A conversion may have changed any card: its uids are looked for in all of them again.
  if (_ensure_uids(true, converted ? nullptr : &findings.lacking_uid) > 0) save_data();
  tasks = _load_tasks();
  history_.days() = _load_history();
}

AppState::~AppState() {
  // What is still queued reaches the disk; no outcome comes back to a state that is going.
  writer_.reset();
  // The timer may be shared with a test that outlives the state: it must not call back into it.
  _save_timer->stop();
  _save_timer->on_timeout({});
}

QDateTime AppState::now() const {
  return options_.clock->now();
}

std::string AppState::today() const {
  return options_.clock->today_str();
}

void AppState::notify(Notice::Kind kind, QObject* parent, const std::string& title,
                      const std::string& text) const {
  if (options_.notifier) {
    options_.notifier(Notice{kind, parent, title, text});
    return;
  }
  qWarning().noquote() << QString::fromStdString(title) << ":" << QString::fromStdString(text);
}

}  // namespace korvane
