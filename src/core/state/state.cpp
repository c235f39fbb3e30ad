#include "core/state/state.h"

#include <QDebug>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/error.h"
#include "core/srs/srs.h"
#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/storage/files.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"
#include "core/text/cloze.h"
#include "core/text/richtext.h"
#include "core/text/values.h"

namespace korvane {
namespace fs = std::filesystem;

namespace {

// A whole number from a stored value: numbers are cut toward zero, truth values give 1 and 0, a
// text is read by the text unit's whole-number reader; beyond 64 bits there is no number.
std::optional<long long> whole_number(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (v.is_string()) return text::read_whole(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::vector<std::string> texts_of(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

Json optional_text(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json();
}

bool is_starred(const Fiche& f) {
  return !text::is_falsy(text::member(f, "favori"));
}

std::string due_of(const Fiche& f, std::string_view today) {
  const Json& due = text::member(f, "due_date");
  return due.is_string() ? due.get<std::string>() : std::string(today);
}

std::string new_uid() {
  return QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
}

std::string add_days(std::string_view day, long long days) {
  QDate date =
      QDate::fromString(QString::fromUtf8(day.data(), static_cast<qsizetype>(day.size())), Qt::ISODate);
  if (!date.isValid()) return std::string(day);
  return date.addDays(days).toString(Qt::ISODate).toStdString();
}

// `name` with its leading `old` replaced by `new_name`, when it lies inside `old`.
std::string renamed_inside(const std::string& name, std::string_view old, std::string_view new_name) {
  if (!is_inside(name, old)) return name;
  return std::string(new_name) + name.substr(old.size());
}

template <typename List, typename Value>
void remove_all(List& list, const Value& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

std::string stored_text(const Json& v, std::string_view fallback = {}) {
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

}  // namespace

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
// Construction and loading

AppState::AppState(AppStateOptions options) : options_(std::move(options)) {
  if (!options_.count_convertible) options_.count_convertible = cloze::count_convertible;
  if (!options_.migrate_all) options_.migrate_all = cloze::migrate_all;
  if (!options_.set_cloze_color) options_.set_cloze_color = richtext::set_cloze_color;
  data_dir_ = options_.data_dir.empty() ? BASE_DIR() : options_.data_dir;
  config = _load_config();
  if (options_.set_cloze_color) options_.set_cloze_color(text::member(config, "cloze_color"));
  data = normalize(_load_data());
  _migrate_cloze();
  if (_ensure_uids(true) > 0) save_data();
  tasks = _load_tasks();
  history = _load_history();
}

AppState::~AppState() = default;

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

QDateTime AppState::now() const {
  return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

std::string AppState::today() const {
  return options_.clock ? options_.clock().date().toString(Qt::ISODate).toStdString() : today_str();
}

void AppState::notify(Notice::Kind kind, QWidget* parent, const std::string& title,
                      const std::string& text) const {
  if (options_.notifier) {
    options_.notifier(Notice{kind, parent, title, text});
    return;
  }
  qWarning().noquote() << QString::fromStdString(title) << ":" << QString::fromStdString(text);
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

ModuleCollection AppState::_load_data() {
  const std::string path = data_file();
  auto [cards, problem] = load_collection(path);
  if (!problem && cards.empty()) {
    // The collection reader takes JSON that is not an object for an empty collection; such a file
    // is no collection of ours and must not be overwritten unseen.
    auto [value, error] = load_json(path, Json::object());
    if (!error && !value.is_object())
      problem = "le fichier ne contient pas une collection de modules (objet JSON attendu).";
  }
  if (problem) {
    std::optional<std::string> copy = backup_corrupt_file(path);
    std::string text = "Impossible de lire modules_fiches.json :\n" + *problem + "\n\n";
    if (copy) {
      text += "Une copie de sécurité a été créée :\n" + *copy;
    } else {
      // Without a copy the damaged file is the only trace of the cards: keep it in place.
      cards_file_unsaved_copy_ = true;
      text +=
          "Aucune copie de sécurité n'a pu être créée : le fichier ne sera pas remplacé tant qu'une copie "
          "n'existe pas.";
    }
    notify(Notice::Kind::Warning, nullptr, "Fichier de données illisible", text);
    return {};
  }
  normalize_data(cards, today());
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

void AppState::_migrate_cloze() {
  if (!options_.count_convertible || !options_.migrate_all) return;
  if (options_.count_convertible(data) == 0) return;
  if (!_safety_copy("modules_fiches_avant_trous_")) return;
  if (options_.migrate_all(data) > 0) save_data();
}

int AppState::_ensure_uids(bool backup) {
  std::vector<Fiche*> missing;
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const auto& card : *list)
      if (is_card(card) && text::is_falsy(text::member(*card, "uid"))) missing.push_back(card.get());
  }
  if (missing.empty()) return 0;
  std::error_code ec;
  if (backup && fs::exists(data_file(), ec) && !_safety_copy("modules_fiches_avant_uid_")) return 0;
  for (Fiche* card : missing) (*card)["uid"] = new_uid();
  return static_cast<int>(missing.size());
}

bool AppState::is_pack_module(std::string_view module) const {
  return pack_modules.contains(module);
}

bool AppState::is_pack_fiche(const Json& f) {
  if (!f.is_object()) return false;
  if (!text::is_falsy(text::member(f, "_pack"))) return true;
  auto is_pack_ref = [](const Json& v) {
    return v.is_string() && v.get_ref<const std::string&>().starts_with("pack://");
  };
  for (const char* key : {"image_path", "image_paths", "answer_image_paths"}) {
    const Json& v = text::member(f, key);
    if (v.is_array()) {
      if (std::any_of(v.begin(), v.end(), is_pack_ref)) return true;
    } else if (is_pack_ref(v)) {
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
  if (cause) text.append(" : ").append(cause);
  return text + ".\n\n" + error.what();
}

bool AppState::save_data(QWidget* parent) {
  return _save_cards(parent, true);
}

bool AppState::_save_cards(QWidget* parent, bool report) {
  if (saves_frozen) return true;
  if (_save_timer) _save_timer->stop();
  if (history_unwritten_) _write_history();
  try {
    if (cards_file_unsaved_copy_) {
      if (entry_exists(data_file()) && !backup_corrupt_file(data_file()))
        throw Error(
            "Le fichier modules_fiches.json illisible n'a toujours pas pu être copié de côté ; il n'est pas "
            "remplacé, pour ne rien perdre. Libérez de la place dans le dossier de données ou déplacez ce "
            "fichier, puis réessayez.");
      cards_file_unsaved_copy_ = false;
    }
    _ensure_uids();
    ModuleCollection own;
    own.entries().reserve(data.size());
    for (const auto& entry : data)
      if (!is_pack_module(entry.first)) own.entries().push_back(entry);
    atomic_write_json(data_file(), own);
    if (!pack_modules.empty() && save_pack_progress) save_pack_progress(*this);
  } catch (const std::exception& e) {
    // Every grade asks for a save: one box for a run of failures, until a save goes through.
    const bool first = !cards_failure_;
    cards_failure_ = save_failure_text("les fiches (modules_fiches.json)", e);
    if (report && first) notify(Notice::Kind::Critical, parent, "Erreur", *cards_failure_);
    return false;
  }
  cards_failure_.reset();
  return true;
}

void AppState::save_data_soon() {
  if (saves_frozen) return;
  if (!_save_timer) {
    _save_timer = std::make_unique<QTimer>();
    _save_timer->setSingleShot(true);
    connect(_save_timer.get(), &QTimer::timeout, this, [this] { save_data(); });
  }
  _save_timer->start(SAVE_DELAY_MS);
}

bool AppState::flush_data(QWidget* parent, bool report) {
  if (saves_frozen) return true;
  if (cards_failure_ || (_save_timer && _save_timer->isActive())) return _save_cards(parent, report);
  if (history_unwritten_) return _write_history();
  return true;
}

void AppState::drop_pending_save() {
  if (_save_timer) _save_timer->stop();
}

bool AppState::save_pending() const {
  return _save_timer && _save_timer->isActive();
}

bool AppState::_save_file(const std::string& path, const Json& value, const std::string& what,
                          QWidget* parent) {
  if (saves_frozen) return true;
  try {
    atomic_write_json(path, value);
  } catch (const std::exception& e) {
    notify(Notice::Kind::Critical, parent, "Erreur", save_failure_text(what, e));
    return false;
  }
  return true;
}

bool AppState::save_config(QWidget* parent) {
  return _save_file(config_file(), config, "la configuration (config_app.json)", parent);
}

bool AppState::save_tasks(QWidget* parent) {
  return _save_file(tasks_file(), tasks, "les tâches (tasks.json)", parent);
}

// ---------------------------------------------------------------------------------------------
// Review history and streak

bool AppState::_write_history() {
  if (saves_frozen) return true;
  try {
    atomic_write_json(history_file(), history);
  } catch (const std::exception&) {
    // Silent by design: the count stays in memory and goes with the next save or at quit.
    history_unwritten_ = true;
    return false;
  }
  history_unwritten_ = false;
  return true;
}

namespace {
long long count_on(const Json& history, const std::string& day) {
  return whole_number(text::member(history, day)).value_or(0);
}
}  // namespace

void AppState::record_review(const std::optional<std::string>& module, QWidget* parent) {
  const std::string day = today();
  history[day] = count_on(history, day) + 1;
  _write_history();
  remember_module(module.value_or(""), parent);
}

void AppState::unrecord_review(QWidget*) {
  const std::string day = today();
  long long n = count_on(history, day) - 1;
  if (n > 0)
    history[day] = n;
  else if (history.is_object())
    history.erase(day);
  _write_history();
}

int AppState::reviewed_today() const {
  return static_cast<int>(count_on(history, today()));
}

int AppState::streak() const {
  NameSet freezes;
  for (auto& d : texts_of(text::member(config, "gel_days"))) freezes.insert(std::move(d));
  QDate day = QDate::fromString(QString::fromStdString(today()), Qt::ISODate);
  auto iso = [](const QDate& d) { return d.toString(Qt::ISODate).toStdString(); };
  if (count_on(history, iso(day)) == 0) day = day.addDays(-1);
  int n = 0;
  while (count_on(history, iso(day)) != 0 || freezes.contains(iso(day))) {
    ++n;
    day = day.addDays(-1);
  }
  return n;
}

void AppState::remember_module(std::string_view module, QWidget* parent) {
  if (module.empty() || module == FAV_KEY || !data.contains(module)) return;
  const Json& last = text::member(config, "last_module");
  if (last.is_string() && last.get_ref<const std::string&>() == module) return;
  config["last_module"] = std::string(module);
  save_config(parent);
}

std::optional<std::string> AppState::last_module() const {
  const Json& last = text::member(config, "last_module");
  if (last.is_string() && data.contains(last.get_ref<const std::string&>())) return last.get<std::string>();
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Card access, favourites and keyword filters

namespace {
std::string effective_module(std::string_view module, const std::optional<std::string>& current) {
  if (!module.empty()) return std::string(module);
  return current.value_or("");
}
}  // namespace

FicheListRef AppState::fiches(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  if (m == FAV_KEY) {
    FicheList starred;
    for (auto& [name, card] : favorites()) starred.push_back(card);
    return make_fiche_list(std::move(starred));
  }
  FicheListRef list = data.get(m);
  return list ? list : make_fiche_list();
}

FicheList AppState::fiches_tree(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  if (m == FAV_KEY) return *fiches(m);
  std::vector<std::string> visit{m};
  for (auto& name : module_names())
    if (name != m && is_inside(name, m)) visit.push_back(std::move(name));
  FicheList out;
  std::unordered_set<const Fiche*> seen;
  for (const auto& name : visit) {
    FicheListRef list = data.get(name);
    if (!list) continue;
    for (const auto& card : *list)
      if (is_card(card) && seen.insert(card.get()).second) out.push_back(card);
  }
  return out;
}

FicheList AppState::all_fiches() const {
  FicheList out;
  std::unordered_set<const Fiche*> seen;
  for (const auto& name : module_names())
    for (const auto& card : *data.get(name))
      if (is_card(card) && seen.insert(card.get()).second) out.push_back(card);
  return out;
}

std::vector<std::string> AppState::module_names() const {
  return display_order(data);
}

std::optional<std::string> AppState::ensure_current_module() {
  if (current_module == FAV_KEY && has_favorites()) return current_module;
  if (!current_module || !data.contains(*current_module))
    current_module = data.empty() ? std::nullopt : std::optional<std::string>(data.begin()->first);
  return current_module;
}

AppState::Stats AppState::stats() const {
  const std::string day = today();
  const NameSet excluded = srs_excluded_modules();
  Stats s;
  for (const auto& [name, list] : data) {
    s.total += static_cast<int>(std::count_if(list->begin(), list->end(), is_card));
    s.due += due_count(name, day, &excluded);
  }
  s.modules = static_cast<int>(data.size());
  return s;
}

std::string AppState::active_keyword(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  return stored_text(text::member(text::member(config, "keyword_filters"), m));
}

void AppState::set_active_keyword(std::string_view query, std::string_view module, QWidget* parent) {
  const std::string m = effective_module(module, current_module);
  if (m.empty()) return;
  const Json& stored = text::member(config, "keyword_filters");
  Json filters = stored.is_object() ? stored : Json::object();
  if (!query.empty())
    filters[m] = std::string(query);
  else
    filters.erase(m);
  config["keyword_filters"] = std::move(filters);
  save_config(parent);
}

std::vector<ModuleCard> AppState::favorites() const {
  std::vector<ModuleCard> out;
  for (const auto& name : module_names())
    for (const auto& card : *data.get(name))
      if (is_card(card) && is_starred(*card)) out.emplace_back(name, card);
  return out;
}

bool AppState::has_favorites() const {
  for (const auto& [name, list] : data)
    for (const auto& card : *list)
      if (is_card(card) && is_starred(*card)) return true;
  return false;
}

std::optional<std::string> AppState::module_of(const FicheRef& fiche) const {
  for (const auto& [name, list] : data)
    if (std::find(list->begin(), list->end(), fiche) != list->end()) return name;
  return std::nullopt;
}

bool AppState::toggle_favorite(const FicheRef& fiche, QWidget* parent) {
  if (!is_card(fiche)) return false;
  if (is_starred(*fiche))
    fiche->erase("favori");
  else
    (*fiche)["favori"] = true;
  save_data(parent);
  return is_starred(*fiche);
}

int AppState::spread_per_day() const {
  const Json& v = text::member(config, "srs_spread_per_day");
  if (text::is_falsy(v)) return SPREAD_PER_DAY;
  std::optional<long long> n = whole_number(v);
  if (!n) return SPREAD_PER_DAY;
  return static_cast<int>(std::clamp<long long>(*n, 1, 1'000'000'000));
}

// ---------------------------------------------------------------------------------------------
// Dashboard folders

std::vector<FolderRecord> AppState::folders() const {
  std::vector<FolderRecord> out;
  const Json& stored = text::member(config, "folders");
  if (stored.is_array()) {
    for (const auto& entry : stored) {
      if (!entry.is_object()) continue;
      std::string name = trimmed(text::text_form(text::member(entry, "name")));
      if (name.empty()) continue;
      FolderRecord rec;
      rec.name = std::move(name);
      rec.modules = texts_of(text::member(entry, "modules"));
      std::string parent = trimmed(text::text_form(text::member(entry, "parent")));
      if (!parent.empty()) rec.parent = std::move(parent);
      const Json& section = text::member(entry, "section");
      if (section.is_string() && section.get_ref<const std::string&>() == "modules") rec.section = "modules";
      out.push_back(std::move(rec));
    }
  }
  NameSet names;
  std::map<std::string, size_t, std::less<>> by_name;  // the later record of a name wins
  for (size_t i = 0; i < out.size(); ++i) {
    names.insert(out[i].name);
    by_name[out[i].name] = i;
  }
  for (auto& rec : out)
    if (rec.parent && (!names.contains(*rec.parent) || *rec.parent == rec.name)) rec.parent.reset();
  // The first folder of a cycle, in list order, becomes a root folder.
  for (auto& rec : out) {
    NameSet met{rec.name};
    std::optional<std::string> current = rec.parent;
    while (current) {
      if (!met.insert(*current).second) {
        rec.parent.reset();
        break;
      }
      current = out[by_name.at(*current)].parent;
    }
  }
  return out;
}

std::vector<std::string> AppState::folder_descendants(std::string_view name) const {
  const std::vector<FolderRecord> all = folders();
  std::vector<std::string> todo{std::string(name)}, result;
  while (!todo.empty()) {
    std::string current = std::move(todo.back());
    todo.pop_back();
    for (const auto& rec : all) {
      if (rec.parent == current && std::find(result.begin(), result.end(), rec.name) == result.end()) {
        result.push_back(rec.name);
        todo.push_back(rec.name);
      }
    }
  }
  return result;
}

std::optional<std::string> AppState::folder_parent(std::string_view name) const {
  for (const auto& rec : folders())
    if (rec.name == name) return rec.parent;
  return std::nullopt;
}

std::optional<std::string> AppState::folder_of(std::string_view module) const {
  for (const auto& rec : folders())
    if (std::find(rec.modules.begin(), rec.modules.end(), module) != rec.modules.end()) return rec.name;
  return std::nullopt;
}

std::optional<std::string> AppState::folder_section(std::string_view name) const {
  std::map<std::string, FolderRecord, std::less<>> by_name;
  for (auto& rec : folders()) by_name[rec.name] = std::move(rec);
  std::string current(name);
  NameSet visited;
  for (auto it = by_name.find(current);
       it != by_name.end() && it->second.parent && visited.insert(current).second; it = by_name.find(current))
    current = *it->second.parent;
  auto it = by_name.find(current);
  return it == by_name.end() ? std::nullopt : it->second.section;
}

void AppState::_set_folders(const std::vector<FolderRecord>& list, QWidget* parent) {
  Json stored = Json::array();
  for (const auto& rec : list)
    stored.push_back({{"name", rec.name},
                      {"modules", rec.modules},
                      {"parent", optional_text(rec.parent)},
                      {"section", optional_text(rec.section)}});
  config["folders"] = std::move(stored);
  save_config(parent);
}

bool AppState::set_folder_parent(std::string_view name, const std::optional<std::string>& parent,
                                 QWidget* widget) {
  if (parent && *parent == name) return false;
  if (parent && !parent->empty()) {
    auto below = folder_descendants(name);
    if (std::find(below.begin(), below.end(), *parent) != below.end()) return false;
  }
  auto list = folders();
  for (auto& rec : list)
    if (rec.name == name) rec.parent = parent && !parent->empty() ? parent : std::nullopt;
  _set_folders(list, widget);
  return true;
}

void AppState::set_modules_folder(const std::vector<std::string>& modules,
                                  const std::optional<std::string>& folder, QWidget* widget) {
  std::vector<std::string> kept;
  for (const auto& m : modules)
    if (!m.empty()) kept.push_back(m);
  auto list = folders();
  for (auto& rec : list) {
    for (const auto& m : kept) remove_all(rec.modules, m);
    if (folder && rec.name == *folder) rec.modules.insert(rec.modules.end(), kept.begin(), kept.end());
  }
  _set_folders(list, widget);
}

bool AppState::add_folder(std::string_view name, QWidget* parent, const std::optional<std::string>& inside,
                          const std::optional<std::string>& section) {
  std::string clean = trimmed(name);
  auto list = folders();
  auto named = [&](std::string_view n) {
    return std::any_of(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == n; });
  };
  if (clean.empty() || named(clean)) return false;
  FolderRecord rec{clean, {}, inside && named(*inside) ? inside : std::nullopt, section};
  list.push_back(std::move(rec));
  _set_folders(list, parent);
  return true;
}

void AppState::set_folder_section(std::string_view name, const std::optional<std::string>& section,
                                  QWidget* parent) {
  auto list = folders();
  for (auto& rec : list) {
    if (rec.name != name) continue;
    rec.section = section;
    rec.parent.reset();
  }
  _set_folders(list, parent);
}

bool AppState::move_folder_step(std::string_view name, int delta, QWidget* parent) {
  auto list = folders();
  auto it = std::find_if(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == name; });
  if (it == list.end()) return false;
  const FolderRecord& self = *it;
  std::vector<size_t> siblings;
  for (size_t j = 0; j < list.size(); ++j)
    if (list[j].parent == self.parent && (self.parent || list[j].section == self.section))
      siblings.push_back(j);
  const size_t i = static_cast<size_t>(it - list.begin());
  const long k = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
  const long target = k + delta;
  if (target < 0 || target >= static_cast<long>(siblings.size())) return false;
  std::swap(list[i], list[siblings[static_cast<size_t>(target)]]);
  _set_folders(list, parent);
  return true;
}

bool AppState::rename_folder(std::string_view old, std::string_view new_name, QWidget* parent) {
  const std::string clean = trimmed(new_name);
  auto list = folders();
  if (clean.empty() ||
      std::any_of(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == clean; }))
    return false;
  for (auto& rec : list) {
    if (rec.name == old) rec.name = clean;
    if (rec.parent == old) rec.parent = clean;
  }
  if (config.contains("expanded_modules") && config["expanded_modules"].is_array()) {
    Json& expanded = config["expanded_modules"];
    const std::string old_key = folder_key(old);
    for (auto& entry : expanded) {
      if (entry.is_string() && entry.get_ref<const std::string&>() == old_key) {
        entry = folder_key(clean);
        break;
      }
    }
  }
  _set_folders(list, parent);
  rename_srs_off("folders", old, clean, parent);
  return true;
}

void AppState::delete_folder(std::string_view name, QWidget* parent) {
  auto list = folders();
  auto it = std::find_if(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == name; });
  if (it == list.end()) return;
  const FolderRecord gone = *it;
  for (auto& rec : list) {
    if (rec.parent == name) {
      rec.parent = gone.parent;
      if (!gone.parent) rec.section = gone.section;
    }
    if (gone.parent && rec.name == *gone.parent)
      rec.modules.insert(rec.modules.end(), gone.modules.begin(), gone.modules.end());
  }
  std::erase_if(list, [&](const FolderRecord& r) { return r.name == name; });
  _set_folders(list, parent);
}

void AppState::set_folder(std::string_view module, const std::optional<std::string>& folder,
                          QWidget* parent) {
  set_modules_folder({std::string(module)}, folder, parent);
}

std::vector<FolderRecord> AppState::all_folders() const {
  std::vector<FolderRecord> out = folders();
  NameSet names;
  for (const auto& rec : out) names.insert(rec.name);
  const Json status = pack_status ? pack_status() : Json::object();
  // A declaration of an unexpected kind ends the merge: what was gathered so far is kept.
  [&] {
    if (!status.is_object()) return;
    for (const auto& [id, state] : status.items()) {
      if (!state.is_object()) return;
      if (state.value("etat", Json()) == "conflit") continue;
      Json manifest =
          !text::is_falsy(text::member(state, "manifest")) ? text::member(state, "manifest") : Json::object();
      if (!manifest.is_object()) return;
      Json declared = !text::is_falsy(text::member(manifest, "dossiers")) ? text::member(manifest, "dossiers")
                                                                          : Json::array();
      if (!declared.is_array()) return;
      for (const auto& d : declared) {
        if (!d.is_object()) return;
        const Json& name = text::member(d, "name");
        if (!name.is_string() || name.get_ref<const std::string&>().empty() ||
            names.contains(name.get_ref<const std::string&>()))
          continue;
        const Json& parent = text::member(d, "parent");
        FolderRecord rec{
            name.get<std::string>(), texts_of(text::member(d, "modules")),
            parent.is_string() ? std::optional<std::string>(parent.get<std::string>()) : std::nullopt,
            std::nullopt};
        names.insert(rec.name);
        out.push_back(std::move(rec));
      }
    }
  }();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Sub-module folders

std::vector<ModuleFolder> AppState::module_folders(std::string_view module) const {
  std::vector<ModuleFolder> out;
  const Json& stored = text::member(text::member(config, "module_folders"), module);
  if (!stored.is_array()) return out;
  for (const auto& item : stored) {
    if (!item.is_object()) continue;
    std::string name = trimmed(text::text_form(text::member(item, "name")));
    if (name.empty()) continue;
    ModuleFolder folder{std::move(name), {}};
    for (auto& sub : texts_of(text::member(item, "modules")))
      if (data.contains(sub) && parent_of(sub) == module) folder.modules.push_back(std::move(sub));
    out.push_back(std::move(folder));
  }
  return out;
}

void AppState::_set_module_folders(std::string_view module, const std::vector<ModuleFolder>& list,
                                   QWidget* parent) {
  const Json& stored = text::member(config, "module_folders");
  Json map = stored.is_object() ? stored : Json::object();
  if (!list.empty()) {
    Json folders = Json::array();
    for (const auto& f : list) folders.push_back({{"name", f.name}, {"modules", f.modules}});
    map[std::string(module)] = std::move(folders);
  } else {
    map.erase(std::string(module));
  }
  config["module_folders"] = std::move(map);
  save_config(parent);
}

bool AppState::add_module_folder(std::string_view module, std::string_view name, QWidget* parent) {
  const std::string clean = trimmed(name);
  auto list = module_folders(module);
  if (clean.empty() ||
      std::any_of(list.begin(), list.end(), [&](const ModuleFolder& f) { return f.name == clean; }))
    return false;
  list.push_back({clean, {}});
  _set_module_folders(module, list, parent);
  return true;
}

bool AppState::rename_module_folder(std::string_view module, std::string_view old, std::string_view new_name,
                                    QWidget* parent) {
  const std::string clean = trimmed(new_name);
  auto list = module_folders(module);
  if (clean.empty() ||
      std::any_of(list.begin(), list.end(), [&](const ModuleFolder& f) { return f.name == clean; }))
    return false;
  for (auto& f : list)
    if (f.name == old) f.name = clean;
  _set_module_folders(module, list, parent);
  return true;
}

void AppState::delete_module_folder(std::string_view module, std::string_view name, QWidget* parent) {
  auto list = module_folders(module);
  std::erase_if(list, [&](const ModuleFolder& f) { return f.name == name; });
  _set_module_folders(module, list, parent);
}

void AppState::set_module_folder(const std::vector<std::string>& subs, std::string_view module,
                                 const std::optional<std::string>& folder, QWidget* parent) {
  auto list = module_folders(module);
  for (auto& f : list) {
    std::erase_if(f.modules,
                  [&](const std::string& m) { return std::find(subs.begin(), subs.end(), m) != subs.end(); });
    if (folder && f.name == *folder)
      for (const auto& s : subs)
        if (parent_of(s) == module) f.modules.push_back(s);
  }
  _set_module_folders(module, list, parent);
}

std::optional<std::string> AppState::module_folder_of(std::string_view sub) const {
  const std::string module = parent_of(sub);
  if (module.empty()) return std::nullopt;
  for (const auto& f : module_folders(module))
    if (std::find(f.modules.begin(), f.modules.end(), sub) != f.modules.end()) return f.name;
  return std::nullopt;
}

bool AppState::move_module_folder_step(std::string_view module, std::string_view name, int delta,
                                       QWidget* parent) {
  auto list = module_folders(module);
  auto it = std::find_if(list.begin(), list.end(), [&](const ModuleFolder& f) { return f.name == name; });
  if (it == list.end()) return false;
  const long i = it - list.begin();
  const long j = i + delta;
  if (j < 0 || j >= static_cast<long>(list.size())) return false;
  std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  _set_module_folders(module, list, parent);
  return true;
}

void AppState::rename_module_folders(std::string_view old, std::string_view new_name, QWidget* parent) {
  const Json& stored_ref = text::member(config, "module_folders");
  const Json stored = stored_ref.is_object() ? stored_ref : Json::object();
  auto member_inside = [&](const Json& m) {
    return m.is_string() && is_inside(m.get_ref<const std::string&>(), old);
  };
  bool touched = false;
  for (const auto& [key, list] : stored.items()) {
    if (is_inside(key, old)) touched = true;
    if (list.is_array())
      for (const auto& item : list)
        if (const Json& members = text::member(item, "modules"); members.is_array())
          touched = touched || std::any_of(members.begin(), members.end(), member_inside);
  }
  if (!touched) return;
  Json out = Json::object();
  for (const auto& [key, list] : stored.items()) {
    Json folders = Json::array();
    if (list.is_array()) {
      for (const auto& item : list) {
        if (!item.is_object()) continue;
        Json members = Json::array();
        if (const Json& stored_members = text::member(item, "modules"); stored_members.is_array())
          for (const auto& m : stored_members)
            members.push_back(m.is_string() ? Json(renamed_inside(m.get<std::string>(), old, new_name)) : m);
        folders.push_back({{"name", text::member(item, "name")}, {"modules", std::move(members)}});
      }
    }
    out[renamed_inside(key, old, new_name)] = std::move(folders);
  }
  config["module_folders"] = std::move(out);
  save_config(parent);
}

// ---------------------------------------------------------------------------------------------
// Review inclusion

std::pair<NameSet, NameSet> AppState::srs_off() const {
  const Json& off = text::member(config, "srs_off");
  std::pair<NameSet, NameSet> out;
  for (auto& m : texts_of(text::member(off, "modules"))) out.first.insert(std::move(m));
  for (auto& f : texts_of(text::member(off, "folders"))) out.second.insert(std::move(f));
  return out;
}

namespace {
using FolderParents = std::map<std::string, std::optional<std::string>, std::less<>>;

FolderParents parents_of(const std::vector<FolderRecord>& all) {
  FolderParents up;
  for (const auto& rec : all) up[rec.name] = rec.parent;
  return up;
}

// True when `name` or a folder containing it was chosen; a cycle of parents ends the walk.
bool chosen_folder_above(std::string_view name, const FolderParents& up, const NameSet& folders_off) {
  NameSet seen;
  std::string current(name);
  while (!current.empty() && !seen.contains(current)) {
    if (folders_off.contains(current)) return true;
    seen.insert(current);
    auto it = up.find(current);
    if (it == up.end() || !it->second) return false;
    current = *it->second;
  }
  return false;
}
}  // namespace

NameSet AppState::srs_excluded_modules() const {
  auto [mods_off, folders_off] = srs_off();
  NameSet out;
  if (mods_off.empty() && folders_off.empty()) return out;
  const std::vector<FolderRecord> all = all_folders();
  const FolderParents up = parents_of(all);
  NameSet roots;
  for (const auto& rec : all)
    if (chosen_folder_above(rec.name, up, folders_off)) roots.insert(rec.modules.begin(), rec.modules.end());
  for (const auto& [name, list] : data) {
    const std::string top = name.substr(0, name.find(SEP));
    if (roots.contains(top) || std::any_of(mods_off.begin(), mods_off.end(),
                                           [&](const std::string& m) { return is_inside(name, m); }))
      out.insert(name);
  }
  return out;
}

bool AppState::folder_srs_off(std::string_view name) const {
  const NameSet folders_off = srs_off().second;
  if (name.empty() || folders_off.empty()) return false;
  return chosen_folder_above(name, parents_of(all_folders()), folders_off);
}

bool AppState::in_srs(const Fiche& fiche, std::string_view module, const NameSet& excluded) {
  if (!fiche.is_object()) return false;
  if (!text::is_falsy(text::member(fiche, "hors_srs"))) return false;
  return !excluded.contains(module);
}

// ---------------------------------------------------------------------------------------------
// Due cards and the daily quota

bool AppState::is_due_srs(const Fiche& fiche, std::string_view module, std::string_view today,
                          const NameSet& excluded) {
  return in_srs(fiche, module, excluded) && due_of(fiche, today) <= today;
}

int AppState::new_per_day() const {
  return static_cast<int>(srs::settings(config).new_import_per_day);
}

bool AppState::is_limited_new(const Fiche& fiche) {
  if (text::is_falsy(text::member(fiche, "importee")) && !is_pack_fiche(fiche)) return false;
  return srs::is_new(fiche);
}

int AppState::introduced_today(std::string_view module, std::string_view today) const {
  FicheListRef list = data.get(module);
  if (!list) return 0;
  int count = 0;
  for (const auto& card : *list) {
    const Json& log = text::member(*card, "revlog");
    if (!log.is_array() || log.empty()) continue;
    if (text::is_falsy(text::member(*card, "importee")) && !is_pack_fiche(*card)) continue;
    const Json& first = log.front();
    if (first.is_array() && !first.empty() && first.front().is_string() &&
        first.front().get_ref<const std::string&>() == today)
      ++count;
  }
  return count;
}

std::vector<ModuleCard> AppState::_new_quota(const std::vector<ModuleCard>& pairs,
                                             std::string_view today) const {
  const int limit = new_per_day();
  std::map<std::string, int, std::less<>> left;
  std::vector<ModuleCard> out;
  for (const auto& pair : pairs) {
    const auto& [module, card] = pair;
    if (!is_limited_new(*card)) {
      out.push_back(pair);
      continue;
    }
    auto it = left.find(module);
    if (it == left.end())
      it = left.emplace(module, std::max(0, limit - introduced_today(module, today))).first;
    if (it->second <= 0) continue;
    --it->second;
    out.push_back(pair);
  }
  return out;
}

int AppState::due_count(std::string_view module, std::string_view today, const NameSet* excluded) const {
  const std::string day = today.empty() ? this->today() : std::string(today);
  NameSet computed;
  if (!excluded) {
    computed = srs_excluded_modules();
    excluded = &computed;
  }
  if (excluded->contains(module)) return 0;
  FicheListRef list = data.get(module);
  if (!list) return 0;
  std::vector<ModuleCard> pairs;
  for (const auto& card : *list)
    if (is_card(card) && text::is_falsy(text::member(*card, "hors_srs")) && due_of(*card, day) <= day)
      pairs.emplace_back(std::string(module), card);
  return static_cast<int>(_new_quota(pairs, day).size());
}

FicheList AppState::due_fiches(const std::vector<ModuleCard>& pairs, std::string_view today) const {
  const std::string day = today.empty() ? this->today() : std::string(today);
  const NameSet excluded = srs_excluded_modules();
  std::vector<ModuleCard> kept;
  for (const auto& pair : pairs)
    if (is_due_srs(*pair.second, pair.first, day, excluded)) kept.push_back(pair);
  FicheList out;
  for (auto& [module, card] : _new_quota(kept, day)) out.push_back(std::move(card));
  return out;
}

FicheList AppState::due_in(const FicheList& fiches, std::string_view module, std::string_view today) const {
  std::vector<ModuleCard> pairs;
  pairs.reserve(fiches.size());
  std::unordered_map<const Fiche*, std::string> home;
  auto paired = [&](const std::string& fallback) {
    for (const auto& card : fiches) {
      auto it = home.find(card.get());
      pairs.emplace_back(it == home.end() ? fallback : it->second, card);
    }
  };
  if (module == FAV_KEY) {
    for (const auto& [name, card] : favorites()) home.emplace(card.get(), name);
    paired("");
  } else {
    std::unordered_set<const Fiche*> own;
    if (FicheListRef list = data.get(module))
      for (const auto& card : *list) own.insert(card.get());
    if (std::all_of(fiches.begin(), fiches.end(), [&](const FicheRef& c) { return own.contains(c.get()); })) {
      for (const auto& card : fiches) pairs.emplace_back(std::string(module), card);
    } else {
      for (const auto& [name, list] : data)
        for (const auto& card : *list) home.emplace(card.get(), name);  // the first module wins
      paired(std::string(module));
    }
  }
  return due_fiches(pairs, today);
}

// ---------------------------------------------------------------------------------------------
// Studying ahead and spreading due cards

namespace {
void sort_by_due(FicheList& cards, std::string_view today) {
  std::stable_sort(cards.begin(), cards.end(), [&](const FicheRef& a, const FicheRef& b) {
    return due_of(*a, today) < due_of(*b, today);
  });
}
}  // namespace

FicheList AppState::ahead_fiches(std::string_view module, int days, std::string_view today) const {
  const std::string day = today.empty() ? this->today() : std::string(today);
  const std::string limit = add_days(day, days);
  const NameSet excluded = srs_excluded_modules();
  std::vector<ModuleCard> pairs;
  if (module == FAV_KEY) {
    pairs = favorites();
  } else if (FicheListRef list = data.get(module)) {
    for (const auto& card : *list) pairs.emplace_back(std::string(module), card);
  }
  std::vector<ModuleCard> kept;
  for (const auto& pair : pairs)
    if (in_srs(*pair.second, pair.first, excluded) && due_of(*pair.second, day) <= limit)
      kept.push_back(pair);
  FicheList out;
  for (auto& [m, card] : _new_quota(kept, day)) out.push_back(std::move(card));
  sort_by_due(out, day);
  return out;
}

int AppState::spread_due(const FicheList& fiches, std::optional<QWidget*> parent) {
  const std::string day = today();
  const long long limit = spread_per_day();
  FicheList due;
  for (const auto& card : fiches)
    if (is_card(card) && due_of(*card, day) <= day && !is_limited_new(*card)) due.push_back(card);
  sort_by_due(due, day);
  const long long n = static_cast<long long>(due.size());
  if (n <= limit) return 0;
  const long long days = std::min<long long>(30, (n + limit - 1) / limit);
  const long long per_day = (n + days - 1) / days;
  for (long long i = 0; i < n; ++i) (*due[static_cast<size_t>(i)])["due_date"] = add_days(day, i / per_day);
  if (parent) save_data(*parent);
  // The days the cards now fill: under the 30-day bound they may be fewer than `days`.
  return static_cast<int>((n - 1) / per_day + 1);
}

// ---------------------------------------------------------------------------------------------
// Changing review inclusion

int AppState::set_srs_off(std::string_view kind, std::string_view name, bool off, QWidget* parent) {
  const NameSet before = srs_excluded_modules();
  const Json& stored = text::member(config, "srs_off");
  Json cfg = stored.is_object() ? stored : Json::object();
  Json list = Json::array();
  if (const Json& old = text::member(cfg, kind); old.is_array())
    for (const auto& entry : old)
      if (!(entry.is_string() && entry.get_ref<const std::string&>() == name)) list.push_back(entry);
  if (off) list.push_back(std::string(name));
  cfg[std::string(kind)] = std::move(list);
  config["srs_off"] = std::move(cfg);
  save_config(parent);

  const NameSet after = srs_excluded_modules();
  FicheList back;
  for (const auto& m : before) {
    if (after.contains(m)) continue;
    if (FicheListRef cards = data.get(m))
      for (const auto& card : *cards)
        if (text::is_falsy(text::member(*card, "hors_srs"))) back.push_back(card);
  }
  return spread_due(back, parent);
}

int AppState::set_fiches_srs(const FicheList& fiches, bool on, QWidget* parent) {
  int days = 0;
  if (on) {
    // Only the cards that really were out of review come back; spreading the others would push
    // back cards the student was already reviewing.
    FicheList returning;
    for (const auto& card : cards_of(fiches)) {
      if (!text::is_falsy(text::member(*card, "hors_srs"))) returning.push_back(card);
      card->erase("hors_srs");
    }
    days = spread_due(returning);
  } else {
    for (const auto& card : cards_of(fiches)) (*card)["hors_srs"] = true;
  }
  save_data(parent);
  return days;
}

void AppState::rename_srs_off(std::string_view kind, std::string_view old, std::string_view new_name,
                              QWidget* parent) {
  const Json& stored = text::member(config, "srs_off");
  Json cfg = !text::is_falsy(stored) && stored.is_object() ? stored : Json::object();
  const Json& old_list = text::member(cfg, kind);
  const Json list = old_list.is_array() ? old_list : Json::array();
  Json renamed = Json::array();
  for (const auto& entry : list) {
    if (!entry.is_string()) {
      renamed.push_back(entry);
      continue;
    }
    const std::string& x = entry.get_ref<const std::string&>();
    if (kind == "modules")
      renamed.push_back(renamed_inside(x, old, new_name));
    else
      renamed.push_back(x == old ? std::string(new_name) : x);
  }
  if (renamed == list) return;
  cfg[std::string(kind)] = std::move(renamed);
  config["srs_off"] = std::move(cfg);
  save_config(parent);
}

void AppState::rename_in_folders(std::string_view old, std::string_view new_name, QWidget* parent) {
  auto list = folders();
  bool changed = false;
  for (auto& rec : list) {
    for (auto& m : rec.modules) {
      if (m == old) {
        m = std::string(new_name);
        changed = true;
      }
    }
  }
  if (changed) _set_folders(list, parent);
}

}  // namespace korvane
