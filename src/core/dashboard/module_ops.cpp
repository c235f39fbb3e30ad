/*
 * Applies the dashboard's changes to the module tree and carries along the configuration records
 * that refer to modules by full name. The checks made here come before the first change to the
 * state. A changed collection is put into st.data and saved first; the folder, review and keyword
 * records follow, looked up under the old name. Rename, move and delete update st.current_module
 * last, while creating and reordering leave it alone.
 */
#include "core/dashboard/module_ops.h"

#include <functional>

#include "core/error.h"
#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/state/state_settings.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"

namespace korvane {

namespace {

std::string renamed(const std::string& name, std::string_view old, std::string_view new_name) {
  // Only the leading `old` is replaced and the rest of the path is kept, so sub-modules follow
  // their parent; for `old` itself the rest is empty and the result is just the new name.
  return is_inside(name, old) ? std::string(new_name) + name.substr(old.size()) : name;
}

// "keyword_filters" follows a rename or a move of `old`; with no new name its entries go.
bool carry_keywords(AppState& st, std::string_view old, const std::optional<std::string>& new_name,
                    QObject* parent) {
  // Returns true when there is nothing to rewrite, so callers can combine the result with their
  // own save status. The new object is built apart from the stored one, which stays intact until
  // the write.
  const Json& stored = text::member(st.config, settings::KEYWORD_FILTERS.key);
  if (!stored.is_object()) return true;
  Json out = Json::object();
  bool touched = false;
  for (const auto& [key, value] : stored.items()) {
    if (!is_inside(key, old)) {
      out[key] = value;
      continue;
    }
    touched = true;
    if (new_name) out[renamed(key, old, *new_name)] = value;
  }
  if (!touched) return true;
  settings::KEYWORD_FILTERS.write(st.config, std::move(out));
  return st.save_config(parent);
}

bool save_cards(AppState& st, QObject* parent) {
  return st.save_data(parent);
}

// Takes out of "srs_off"[kind] the names `gone` says; true when something went.
bool drop_marks(AppState& st, std::string_view kind, const std::function<bool(const std::string&)>& gone) {
  // Works on a copy, because indexing a missing kind inserts a null entry; the early returns then
  // leave the configuration untouched. Entries that are not strings are kept. The caller has to
  // save the configuration when this returns true.
  Json off = text::member(st.config, settings::SRS_OFF.key);
  if (!off.is_object()) return false;
  Json& list = off[std::string(kind)];
  if (!list.is_array()) return false;
  Json kept = Json::array();
  for (const Json& m : list)
    if (!m.is_string() || !gone(m.get_ref<const std::string&>())) kept.push_back(m);
  // Entries are only ever left out, so equal sizes mean that nothing matched and no write is
  // needed.
  if (kept.size() == list.size()) return false;
  list = std::move(kept);
  settings::SRS_OFF.write(st.config, std::move(off));
  return true;
}

}  // namespace

bool is_real_module(const AppState& st, const std::optional<std::string>& name) {
  return name && !name->empty() && *name != FAV_KEY && st.data.contains(*name);
}

std::optional<std::string> pack_module_within(const AppState& st, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const std::string& key : subtree_keys(st.data, name))
    if (st.is_pack_module(key)) return key;
  // Matters only when the subtree's keys do not include `name` itself, since the loop has already
  // tested those.
  if (st.is_pack_module(name)) return std::string(name);
  return std::nullopt;
}

ModuleChange create_module(AppState& st, std::string_view typed, QObject* parent) {
  const std::string name = trimmed(typed);
  // The trimmed name is compared and stored, so spaces around a typed name do not make it a
  // different module. FAV_KEY is tested separately because it is refused even when the collection
  // has no such entry.
  if (st.data.contains(name) || name == FAV_KEY) throw Error("Ce module existe déjà !");
  st.data.set(name, make_fiche_list());
  return {name, save_cards(st, parent)};
}

ModuleChange create_sub_module(AppState& st, std::string_view module, std::string_view typed,
                               const std::optional<std::string>& mfolder, QObject* parent) {
  const std::string name = std::string(module) + std::string(SEP) + trimmed(typed);
  if (st.data.contains(name)) throw Error("Ce sous-module existe déjà !");
  st.data.set(name, make_fiche_list());
  st.data = normalize(std::move(st.data));
  bool saved = save_cards(st, parent);
  // The module is already in the collection when its course folder is recorded.
  if (mfolder) st.folders().set_module_folder({name}, module, *mfolder, parent);
  return {name, saved};
}

ModuleChange rename_module_to(AppState& st, std::string_view old, std::string_view typed, QObject* parent) {
  const bool top = depth_of(old) == 0;
  // Only a top-level module's full name can equal the favourites key, as a deeper one carries its
  // parent's path.
  if (top && trimmed(typed) == FAV_KEY) throw Error("Un module portant ce nom existe déjà.");
  auto [data, new_name] = rename_module(st.data, old, typed);
  // An unchanged name returns before any write; saved is true because nothing had to be written.
  if (new_name == old) return {new_name, true, false};
  st.data = std::move(data);
  bool saved = save_cards(st, parent);
  if (top) st.folders().rename_in_folders(old, new_name, parent);
  st.due_rules().rename_srs_off("modules", old, new_name, parent);
  st.folders().rename_module_folders(old, new_name, parent);
  // The call stands left of && so that the keywords are carried over even when saving the cards
  // failed.
  saved = carry_keywords(st, old, new_name, parent) && saved;
  st.current_module = new_name;
  return {new_name, saved};
}

ModuleChange move_module_to(AppState& st, std::string_view name, std::string_view new_parent,
                            QObject* parent) {
  // At the top level the leaf becomes the full name, so a sub-module whose leaf is FAV_KEY would
  // take the favourites' key there.
  if (new_parent.empty() && leaf_of(name) == FAV_KEY)
    throw Error("« " + leaf_of(name) + " » existe déjà à cet endroit.");
  const bool top = depth_of(name) == 0;
  auto [data, new_name] = move_module(st.data, name, new_parent);
  st.data = std::move(data);
  bool saved = save_cards(st, parent);
  // Uses the name from before the move, the one under which the folder record knows the module.
  if (top) st.folders().set_folder(name, std::nullopt, parent);
  st.due_rules().rename_srs_off("modules", name, new_name, parent);
  st.folders().rename_module_folders(name, new_name, parent);
  saved = carry_keywords(st, name, new_name, parent) && saved;
  st.current_module = new_name;
  return {new_name, saved};
}

ModuleChange move_module_by(AppState& st, std::string_view name, int delta, QObject* parent) {
  auto [data, moved] = move_sibling(st.data, name, delta);
  // When no move is possible the collection is neither replaced nor saved.
  if (!moved) return {std::string(name), true, false};
  st.data = std::move(data);
  return {std::string(name), save_cards(st, parent)};
}

QString delete_question(const AppState& st, std::string_view name) {
  const std::vector<std::string> doomed = subtree_keys(st.data, name);
  const QString q = QString::fromStdString(std::string(name));
  // The list counts the module itself, so one key means no sub-modules. Three keys holding 10, 0
  // and 5 cards give 2 sub-modules and 15 cards, the module's own cards included.
  if (doomed.size() <= 1)
    return QStringLiteral("Voulez-vous supprimer le module '") + q + QStringLiteral("'\u00a0?");
  long long total = 0;
  for (const std::string& m : doomed)
    if (const FicheListRef& list = st.data.get(m)) total += static_cast<long long>(list->size());
  const auto subs = static_cast<long long>(doomed.size() - 1);
  return QStringLiteral("Supprimer '") + q + QStringLiteral("' ET ") + fr::agree(subs, u"son ", u"ses ") +
         fr::count(subs, u"sous-module") + QStringLiteral(" (") + fr::count(total, u"fiche") +
         QStringLiteral(" au total)\u00a0?");
}

ModuleChange delete_module_tree(AppState& st, std::string_view name, QObject* parent) {
  // `name` is only a view, possibly of a string held by the state that is changed below, so an
  // owned copy is used from here on.
  const std::string gone(name);
  for (const std::string& key : subtree_keys(st.data, gone)) st.data.erase(key);
  bool saved = save_cards(st, parent);
  if (depth_of(gone) == 0 && st.folders().folder_of(gone))
    st.folders().set_folder(gone, std::nullopt, parent);

  // A module made later under the same name starts clean: no mark, folder or keyword of this one.
  Json& cfg = st.config;
  // The marks and the course folders are both cleaned before a single save of the configuration;
  // `touched` skips that save when neither held anything of the deleted subtree.
  bool touched = drop_marks(st, "modules", [&](const std::string& m) { return is_inside(m, gone); });
  if (Json mf = text::member(cfg, settings::MODULE_FOLDERS.key); mf.is_object()) {
    Json kept = Json::object();
    for (const auto& [key, value] : mf.items())
      if (!is_inside(key, gone)) kept[key] = value;
    if (kept.size() != mf.size()) {
      settings::MODULE_FOLDERS.write(cfg, std::move(kept));
      touched = true;
    }
  }
  if (touched) saved = st.save_config(parent) && saved;
  // Without a new name, carry_keywords drops the entries of the whole subtree instead of renaming
  // them.
  saved = carry_keywords(st, gone, std::nullopt, parent) && saved;
  st.current_module.reset();
  return {gone, saved};
}

void delete_folder_records(AppState& st, std::string_view name, QObject* parent) {
  st.folders().delete_folder(name, parent);
  // Folder marks are compared by exact name, unlike module marks, which go for the whole subtree;
  // the marks of sub-folders therefore stay. The configuration is saved here only if a mark was
  // removed.
  if (drop_marks(st, "folders", [&](const std::string& f) { return f == name; })) st.save_config(parent);
}

}  // namespace korvane
