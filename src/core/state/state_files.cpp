// Reading and writing the data files: loading with its repairs, the saves, the delayed save and the
// safety copies.
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "core/state/state.h"
#include "core/state/state_internal.h"
#include "core/storage/card_fields.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"

namespace korvane {
namespace fs = std::filesystem;

namespace {

const std::string CONFIG_WHAT = "la configuration (config_app.json)";

std::string new_uid() {
  return QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
}

bool lacks_uid(const FicheRef& entry) {
  return is_card(entry) && text::is_falsy(card::UID.value(*entry));
}

void give_uid(const FicheRef& entry) {
  if (lacks_uid(entry)) card::UID.write(*entry, new_uid());
}

// Calls `each` on the entries of `data`, in their order, that are among `only` (all when null).
template <typename Each>
void for_each_entry(const ModuleCollection& data, const FicheList* only, Each each) {
  if (only && only->empty()) return;
  std::unordered_set<const Fiche*> wanted;
  if (only)
    for (const FicheRef& card : *only) wanted.insert(card.get());
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& entry : *list)
      if (!only || wanted.contains(entry.get())) each(entry);
  }
}

// Another program wrote into the cards file read at start, under the bytes kept from it: the cache
// no longer takes any from that file, and the save is made again from the cards themselves.
bool kept_bytes_changed(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const FileRangeChanged&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

namespace state_internal {

void LoadFindings::look_at(const FicheList& list, const FicheList& completed_cards) {
  FicheList uid, cloze_cards;
  for (const FicheRef& entry : list) {
    if (!is_card(entry)) continue;
    if (lacks_uid(entry)) uid.push_back(entry);
    if (cloze && cloze::may_be_convertible(*entry)) cloze_cards.push_back(entry);
  }
  if (uid.empty() && cloze_cards.empty() && completed_cards.empty()) return;
  std::lock_guard lock(mutex);
  completed.insert(completed.end(), completed_cards.begin(), completed_cards.end());
  lacking_uid.insert(lacking_uid.end(), uid.begin(), uid.end());
  maybe_old_cloze.insert(maybe_old_cloze.end(), cloze_cards.begin(), cloze_cards.end());
}

}  // namespace state_internal

std::string AppState::data_file() const {
  return (fs::path(data_dir_) / "modules_fiches.json").string();
}
std::string AppState::config_file() const {
  return (fs::path(data_dir_) / "config_app.json").string();
}
std::string AppState::tasks_file() const {
  return (fs::path(data_dir_) / "tasks.json").string();
}
std::string AppState::history_file() const {
  return (fs::path(data_dir_) / "historique_revisions.json").string();
}

void AppState::_keep_unreadable(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) backup_corrupt_file(path);
}

AppConfig AppState::_load_config() {
  auto [value, error] = load_json(config_file(), Json::object());
  AppConfig out = DEFAULT_CONFIG();
  if (error || !value.is_object()) {
    _keep_unreadable(config_file());
    return out;
  }
  for (auto& [key, v] : value.items()) out[key] = std::move(v);
  return out;
}

ModuleCollection AppState::_load_data(state_internal::LoadFindings& findings) {
  const std::string path = data_file();
  // Each module's cards are completed and looked at on the thread that read them, while they are
  // still in its cache, rather than in more passes over the whole collection.
  const std::string day = today();
  // The file's bytes are kept for the first save, which then writes again only the cards that
  // the load completed (and those that change meanwhile), not the whole file.
  auto [cards, problem] = load_collection(
      path, 0,
      [&day, &findings](FicheList& list) {
        FicheList completed;
        normalize_list(list, day, &completed);
        findings.look_at(list, completed);
      },
      [this](const ModuleCollection& read, const std::shared_ptr<const void>& owner, std::string_view text,
             const ListBytes& places, const std::shared_ptr<const OpenedFile>& file) {
        cards_cache_.keep_read(read, owner, text, places, file);
      });
  for (const FicheRef& card : findings.completed) _card_changed(card);
  if (!problem && cards.empty()) {
    // The collection reader takes JSON that is not an object for an empty collection; such a file
    // is no collection of ours and must not be overwritten unseen.
    auto [value, error] = load_json(path, Json::object());
    if (!error && !value.is_object())
      problem = "le fichier ne contient pas une collection de modules (objet JSON attendu).";
  }
  if (problem) {
    std::optional<std::string> copy = backup_corrupt_file(path);
    cards_unreadable_ = UnreadableCards{copy};
    std::string text = "Impossible de lire modules_fiches.json\u00a0:\n" + *problem + "\n\n";
    if (copy && !entry_exists(path)) {
      // A pipe or a device in the file's place: it was moved aside, and the next save writes a file.
      text += "Il a été mis de côté sous le nom\u00a0:\n" + *copy;
    } else if (copy) {
      text += "Une copie de sécurité a été créée\u00a0:\n" + *copy;
    } else {
      // Without a copy the damaged file is the only trace of the cards: keep it in place.
      cards_file_unsaved_copy_ = true;
      text +=
          "Aucune copie de sécurité n'a pu être créée\u00a0: le fichier ne sera pas remplacé tant qu'une "
          "copie "
          "n'existe pas.";
    }
    notify(Notice::Kind::Warning, nullptr, "Fichier de données illisible", text);
    return {};
  }
  return std::move(cards);
}

Json AppState::_load_tasks() {
  auto [value, error] = load_json(tasks_file(), Json::array());
  if (!error && value.is_array()) return value;
  _keep_unreadable(tasks_file());
  return Json::array();
}

Json AppState::_load_history() {
  auto [value, error] = load_json(history_file(), Json::object());
  if (!error && value.is_object()) return value;
  _keep_unreadable(history_file());
  return Json::object();
}

// ---------------------------------------------------------------------------------------------
// Load-time repairs and pack marks

bool AppState::_safety_copy(const std::string& prefix) const {
  const std::string stamp = now().toString("yyyy-MM-dd_HHmm").toStdString();
  const fs::path target = fs::path(data_dir_) / (prefix + stamp + ".json");
  try {
    copy_file_atomically(data_file(), target.string());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool AppState::_migrate_cloze(const FicheList* candidates) {
  if (!options_.count_convertible || !options_.migrate_all) return false;
  int count = 0;
  if (candidates)
    for_each_entry(data, candidates, [&count](const FicheRef& entry) {
      if (is_card(entry) && cloze::convertible(*entry)) ++count;
    });
  else
    count = options_.count_convertible(data);
  if (count == 0) return false;
  if (!_safety_copy("modules_fiches_avant_trous_")) return false;
  if (options_.migrate_all(data) > 0) save_data();
  return true;
}

int AppState::_ensure_uids(bool backup, const FicheList* candidates) {
  std::vector<Fiche*> missing;
  for_each_entry(data, candidates, [&missing](const FicheRef& entry) {
    if (lacks_uid(entry)) missing.push_back(entry.get());
  });
  if (missing.empty()) return 0;
  std::error_code ec;
  if (backup && fs::exists(data_file(), ec) && !_safety_copy("modules_fiches_avant_uid_")) return 0;
  for (Fiche* card : missing) card::UID.write(*card, new_uid());
  _all_cards_changed();
  return static_cast<int>(missing.size());
}

bool AppState::is_pack_module(std::string_view module) const {
  return pack_modules.contains(module);
}

bool AppState::is_pack_fiche(const Json& f) {
  if (!f.is_object()) return false;
  const Json* pictures[] = {card::IMAGE_PATH.find(f), card::IMAGE_PATHS.find(f),
                            card::ANSWER_IMAGE_PATHS.find(f)};
  return is_pack_origin(card::PACK.find(f), pictures);
}

bool AppState::is_pack_origin(const Json* pack, std::span<const Json* const, 3> pictures) {
  if (pack && !text::is_falsy(*pack)) return true;
  auto is_pack_ref = [](const Json& v) {
    if (!v.is_string()) return false;
    const std::string& path = v.get_ref<const std::string&>();
    // Most pictures are paths on the disk, told apart by their first letter without a call.
    return !path.empty() && path[0] == 'p' && path.starts_with("pack://");
  };
  for (const Json* v : pictures) {
    if (!v) continue;
    if (v->is_array()) {
      if (std::any_of(v->begin(), v->end(), is_pack_ref)) return true;
    } else if (is_pack_ref(*v)) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Saving

std::string save_failure_text(std::string_view what, const std::exception& error) {
  std::error_code code;
  if (const auto* file = dynamic_cast<const FileError*>(&error))
    code = file->code();
  else if (const auto* system = dynamic_cast<const std::system_error*>(&error))
    code = system->code();
  const char* cause = nullptr;
  if (code == std::errc::no_space_on_device)
    cause = "il n'y a plus de place sur le disque";
  else if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
    cause = "Sollvanta n'a pas la permission de modifier ce fichier ou son dossier";
  else if (code == std::errc::read_only_file_system)
    cause = "le disque est en lecture seule";
  std::string text = "Impossible d'enregistrer ";
  text += what;
  if (cause) text.append("\u00a0: ").append(cause);
  return text + ".\n\n" + error.what();
}

bool AppState::save_data(QObject* parent) {
  _all_cards_changed();
  return _save_cards(parent, true, true);
}

bool AppState::_save_cards(QObject* parent, bool report, bool wait) {
  if (saves_frozen) return true;
  _save_timer->stop();
  if (history_unwritten_) _write_history();
  // The snapshot is the cards file's bytes, taken here while nothing else changes the cards; the
  // writer thread only puts them on disk.
  FileBytes bytes;
  try {
    if (cards_file_unsaved_copy_) {
      if (entry_exists(data_file()) && !backup_corrupt_file(data_file()))
        throw Error(
            "Le fichier modules_fiches.json illisible n'a toujours pas pu être copié de côté ; il n'est pas "
            "remplacé, pour ne rien perdre. Libérez de la place dans le dossier de données ou déplacez ce "
            "fichier, puis réessayez.");
      cards_file_unsaved_copy_ = false;
    }
    // Every card written gets a uid. The cards whose kept bytes are reused had theirs when the
    // bytes were made and have not changed since: only those written again are looked at.
    const auto is_pack = [this](std::string_view module) { return is_pack_module(module); };
    for (const auto& [name, list] : data)
      if (list && is_pack(name)) std::for_each(list->begin(), list->end(), give_uid);
    bytes = cards_cache_.bytes(data, is_pack, give_uid);
  } catch (const std::exception&) {
    return _cards_written(std::current_exception(), parent, report);
  }
  if (wait) {
    std::exception_ptr error = writer_->write(data_file(), std::move(bytes), SaveWriter::Supersede::in_place);
    if (kept_bytes_changed(error)) return _save_cards(parent, report, wait);
    const bool written = _cards_written(error, parent, report);
    // The cards may have overtaken a configuration handed in before them, and the packs' progress
    // follows them: a save that waits leaves every data file on disk (a backup reads them next).
    writer_->finish();
    return written && !cards_failure_;
  }
  // Nobody waits: a failure is shown without an owner window, as for any delayed save.
  writer_->post(data_file(), std::move(bytes), SaveWriter::Supersede::in_place,
                [this, report](std::exception_ptr error) {
                  if (kept_bytes_changed(error))
                    _save_cards(nullptr, report, false);
                  else
                    _cards_written(error, nullptr, report);
                });
  return true;
}

bool AppState::_cards_written(std::exception_ptr error, QObject* parent, bool report) {
  try {
    if (error) std::rethrow_exception(error);
    if (!pack_modules.empty() && save_pack_progress) save_pack_progress(*this);
  } catch (const std::exception& e) {
    // Every grade asks for a save: one box for a run of failures, until a save goes through.
    const bool first = !cards_failure_;
    cards_failure_ = save_failure_text("les fiches (modules_fiches.json)", e);
    if (report && !quiet_ && first) notify(Notice::Kind::Critical, parent, "Erreur", *cards_failure_);
    return false;
  }
  cards_failure_.reset();
  return true;
}

void AppState::_delayed_save() {
  // Between slices the timer runs again at once: the save stays pending, a quit still writes the
  // cards whole, and a change meanwhile is named as for any save (its block is written again).
  const auto is_pack = [this](std::string_view module) { return is_pack_module(module); };
  if (!saves_frozen && !cards_cache_.write_ahead(data, SAVE_SLICE, is_pack, give_uid)) {
    _save_timer->start(0);
    return;
  }
  _save_cards(nullptr, true, false);
}

void AppState::save_data_soon() {
  _all_cards_changed();
  if (saves_frozen) return;
  _save_timer->start(SAVE_DELAY_MS);
}

void AppState::save_data_soon(const FicheRef& changed) {
  _card_changed(changed);
  if (saves_frozen) return;
  _save_timer->start(SAVE_DELAY_MS);
}

void AppState::_card_changed(const FicheRef& card) {
  cards_cache_.changed(card);
  changes_.changed(card);
}

void AppState::_all_cards_changed() {
  cards_cache_.changed_all();
  changes_.changed_all();
}

void AppState::write_pending() {
  if (saves_frozen || !(_save_timer->active() || cards_failure_)) return;
  _save_timer->stop();
  _delayed_save();
}

void AppState::finish_writes() {
  writer_->finish();
}

bool AppState::flush_data(QObject* parent, bool report) {
  if (saves_frozen) return true;
  quiet_ = !report;
  finish_writes();
  quiet_ = false;
  if (cards_failure_ || _save_timer->active()) {
    // The last write of a run is made from the cards themselves, not from bytes kept for them: a
    // change in place that no save call named still reaches the disk before the program goes.
    _all_cards_changed();
    return _save_cards(parent, report, true);
  }
  if (history_unwritten_) return _write_history(true);
  return true;
}

void AppState::leave_data_to_exit() {
  saves_frozen = true;
  // Never destroyed, and reachable to the end: no leak checker counts the cards as lost.
  static auto* const kept = new std::vector<ModuleCollection>;
  kept->push_back(std::move(data));
  data = ModuleCollection();
  _all_cards_changed();
}

void AppState::drop_pending_save() {
  _save_timer->stop();
  finish_writes();
}

bool AppState::save_pending() const {
  return _save_timer->active();
}

bool AppState::_save_file(const std::string& path, const Json& value, const std::string& what,
                          QObject* parent, bool wait) {
  if (saves_frozen) return true;
  std::string bytes;
  try {
    bytes = dump_json(value);
  } catch (const std::exception& e) {
    notify(Notice::Kind::Critical, parent, "Erreur", save_failure_text(what, e));
    return false;
  }
  ++record_saves_[path];
  // Even a small file's fsync waits for the journal that carries whatever else the disk is
  // writing (the cards file): the writer does it, after the files handed in before it, and a newer
  // version of this file takes the place of one still waiting there.
  if (wait) {
    const std::exception_ptr error = writer_->write(path, std::move(bytes), SaveWriter::Supersede::at_end);
    return _record_written(path, what, error, parent);
  }
  writer_->post(path, std::move(bytes), SaveWriter::Supersede::at_end,
                [this, path, what, owner = QPointer<QObject>(parent)](std::exception_ptr error) {
                  _record_written(path, what, error, owner.data());
                });
  return !record_failures_.contains(path);
}

bool AppState::_record_written(const std::string& path, const std::string& what, std::exception_ptr error,
                               QObject* parent) {
  if (!error) {
    record_failures_.erase(path);
    return true;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Settings change at every grade: one box for a run of failures, until a write goes through.
    if (record_failures_.insert(path).second)
      notify(Notice::Kind::Critical, parent, "Erreur", save_failure_text(what, e));
  }
  return false;
}

bool AppState::save_config(QObject* parent) {
  return _save_file(config_file(), config, CONFIG_WHAT, parent, false);
}

bool AppState::write_config(QObject* parent) {
  return _save_file(config_file(), config, CONFIG_WHAT, parent, true);
}

void AppState::save_with_cards(const std::string& path, const Json& value) {
  if (saves_frozen) return;
  writer_->post(path, dump_json(value), SaveWriter::Supersede::at_end, [this](std::exception_ptr error) {
    if (error) _cards_written(error, nullptr, true);
  });
}

unsigned long long AppState::config_saves() const {
  auto it = record_saves_.find(config_file());
  return it == record_saves_.end() ? 0 : it->second;
}

bool AppState::save_tasks(QObject* parent) {
  return _save_file(tasks_file(), tasks, "les tâches (tasks.json)", parent, false);
}

}  // namespace korvane
