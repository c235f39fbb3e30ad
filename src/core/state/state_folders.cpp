// The dashboard folders of top-level modules and the folders of sub-modules inside a module.
#include <algorithm>
#include <map>

#include "core/state/folder_keys.h"
#include "core/state/folders.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/state/state_internal.h"
#include "core/state/state_settings.h"
#include "core/storage/values.h"

namespace korvane {
using namespace state_internal;

namespace {

// An absent value is stored as JSON null, so a saved record has the same keys whether or not the
// field is set.
Json optional_text(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json();
}

// std::remove shifts elements while it still compares against value, so value must not be a
// reference to an element of list.
template <typename List, typename Value>
void remove_all(List& list, const Value& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Parents that name no folder or the folder itself are dropped, and the first folder of a loop of
// parents, in list order, becomes a root folder: whatever the records hold, they form a tree.
void untangle(std::vector<FolderRecord>& out) {
  NameSet names;
  // It holds indexes into out, so the walk below sees parents that were reset earlier in the same
  // pass.
  std::map<std::string, size_t, std::less<>> by_name;  // the later record of a name wins
  for (size_t i = 0; i < out.size(); ++i) {
    names.insert(out[i].name);
    by_name[out[i].name] = i;
  }
  // After this pass each remaining parent is a key of by_name, which is why by_name.at below
  // cannot throw.
  for (auto& rec : out)
    if (rec.parent && (!names.contains(*rec.parent) || *rec.parent == rec.name)) rec.parent.reset();
  // The first folder of a cycle, in list order, becomes a root folder.
  for (auto& rec : out) {
    // Each walk starts with the folder's own name, so coming back to it counts as a repeat. With A
    // in B and B in A, the walk from A meets B, then A again, and A loses its parent; the walk
    // from B then ends at A, and B stays inside it.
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
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dashboard folders

std::vector<FolderRecord> Folders::list() const {
  std::vector<FolderRecord> out;
  // Anything other than an array counts as no folders at all, and malformed entries are skipped
  // one by one rather than failing the whole list.
  const Json& stored = text::member(state_.config, settings::FOLDERS.key);
  if (stored.is_array()) {
    for (const auto& entry : stored) {
      if (!entry.is_object()) continue;
      std::string name = trimmed(text::text_form(text::member(entry, "name")));
      if (name.empty()) continue;
      FolderRecord rec;
      rec.name = std::move(name);
      rec.modules = texts_of(text::member(entry, "modules"));
      std::string parent = trimmed(text::text_form(text::member(entry, "parent")));
      // A blank parent is left unset, which is how a root folder is represented everywhere in this
      // class.
      if (!parent.empty()) rec.parent = std::move(parent);
      const Json& section = text::member(entry, "section");
      // "modules" is the one section value that survives reading; any other stored value leaves
      // the section unset.
      if (section.is_string() && section.get_ref<const std::string&>() == "modules") rec.section = "modules";
      out.push_back(std::move(rec));
    }
  }
  // Callers rely on this: the methods that follow parents can assume that each parent exists and
  // that no chain loops.
  untangle(out);
  return out;
}

// Walks down with an explicit stack, so the result is not in list order and does not contain name
// itself. With B and C in A, and D in B, asking for A gives B, C, D.
std::vector<std::string> Folders::folder_descendants(std::string_view name) const {
  const std::vector<FolderRecord> all = list();
  std::vector<std::string> todo{std::string(name)}, result;
  while (!todo.empty()) {
    std::string current = std::move(todo.back());
    todo.pop_back();
    for (const auto& rec : all) {
      // The search in result keeps a name that occurs in several records from being reported or
      // expanded twice.
      if (rec.parent == current && std::find(result.begin(), result.end(), rec.name) == result.end()) {
        result.push_back(rec.name);
        todo.push_back(rec.name);
      }
    }
  }
  return result;
}

std::optional<std::string> Folders::folder_parent(std::string_view name) const {
  // The first record of that name decides. A root folder and an unknown name both give nullopt, so
  // callers cannot tell them apart from the result.
  for (const auto& rec : list())
    if (rec.name == name) return rec.parent;
  return std::nullopt;
}

std::optional<std::string> Folders::folder_of(std::string_view module) const {
  // Only direct membership counts, and if several folders list the module, the first in list order
  // is returned.
  for (const auto& rec : list())
    if (std::find(rec.modules.begin(), rec.modules.end(), module) != rec.modules.end()) return rec.name;
  return std::nullopt;
}

// The section belongs to the root of the tree: the walk climbs to the topmost ancestor and returns
// its section, ignoring whatever a nested folder has stored for itself.
std::optional<std::string> Folders::folder_section(std::string_view name) const {
  std::map<std::string, FolderRecord, std::less<>> by_name;
  for (auto& rec : list()) by_name[rec.name] = std::move(rec);
  std::string current(name);
  NameSet visited;
  // The visited test comes last in the condition, so a name is marked only when the walk is really
  // about to climb from it.
  for (auto it = by_name.find(current);
       it != by_name.end() && it->second.parent && visited.insert(current).second; it = by_name.find(current))
    current = *it->second.parent;
  auto it = by_name.find(current);
  return it == by_name.end() ? std::nullopt : it->second.section;
}

// Replaces the whole stored list, so callers must pass every folder, not just the changed ones.
// Since they start from list(), whatever it dropped or untangled also disappears from the
// configuration on this save.
void Folders::_set_folders(const std::vector<FolderRecord>& list, QObject* parent) {
  Json stored = Json::array();
  for (const auto& rec : list)
    stored.push_back({{"name", rec.name},
                      {"modules", rec.modules},
                      {"parent", optional_text(rec.parent)},
                      {"section", optional_text(rec.section)}});
  settings::FOLDERS.write(state_.config, std::move(stored));
  state_.save_config(parent);
}

bool Folders::set_folder_parent(std::string_view name, const std::optional<std::string>& parent,
                                QObject* widget) {
  // Together with the descendant check below, this keeps the folders a tree: if B is inside A,
  // then A can go neither into itself nor into B.
  if (parent && *parent == name) return false;
  if (parent && !parent->empty()) {
    auto below = folder_descendants(name);
    if (std::find(below.begin(), below.end(), *parent) != below.end()) return false;
  }
  auto list = this->list();
  // An empty parent means the same as none and moves the folder to the root. A parent that names
  // no folder is not refused here, but list() drops it on the next read.
  for (auto& rec : list)
    if (rec.name == name) rec.parent = parent && !parent->empty() ? parent : std::nullopt;
  _set_folders(list, widget);
  return true;
}

void Folders::set_modules_folder(const std::vector<std::string>& modules,
                                 const std::optional<std::string>& folder, QObject* widget) {
  std::vector<std::string> kept;
  // Empty module names are dropped here so they never reach a stored folder.
  for (const auto& m : modules)
    if (!m.empty()) kept.push_back(m);
  auto list = this->list();
  for (auto& rec : list) {
    // Removal runs on every folder, including the target, before the insertion. A module thus
    // leaves its former folder, and one already in the target moves to its end. With no folder
    // given, only the removal happens.
    for (const auto& m : kept) remove_all(rec.modules, m);
    if (folder && rec.name == *folder) rec.modules.insert(rec.modules.end(), kept.begin(), kept.end());
  }
  _set_folders(list, widget);
}

bool Folders::add_folder(std::string_view name, QObject* parent, const std::optional<std::string>& inside,
                         const std::optional<std::string>& section) {
  std::string clean = trimmed(name);
  auto list = this->list();
  auto named = [&](std::string_view n) {
    return std::any_of(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == n; });
  };
  // Names are compared after trimming and must be unique across the whole list, not just among
  // siblings, because parents refer to folders by name alone.
  if (clean.empty() || named(clean)) return false;
  // An unknown enclosing folder does not fail the call; the new folder is simply created at the
  // root.
  FolderRecord rec{clean, {}, inside && named(*inside) ? inside : std::nullopt, section};
  list.push_back(std::move(rec));
  _set_folders(list, parent);
  return true;
}

void Folders::set_folder_section(std::string_view name, const std::optional<std::string>& section,
                                 QObject* parent) {
  auto list = this->list();
  for (auto& rec : list) {
    if (rec.name != name) continue;
    rec.section = section;
    // A nested folder takes its section from its root ancestor, so the folder has to become a root
    // for its own section to count.
    rec.parent.reset();
  }
  _set_folders(list, parent);
}

bool Folders::move_folder_step(std::string_view name, int delta, QObject* parent) {
  auto list = this->list();
  auto it = std::find_if(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == name; });
  if (it == list.end()) return false;
  // This refers into list, so it must not be used after the swap below.
  const FolderRecord& self = *it;
  std::vector<size_t> siblings;
  // Siblings share a parent; root folders must also share a section, since roots of different
  // sections are separate groups. The list is flat, so siblings need not be adjacent in it.
  for (size_t j = 0; j < list.size(); ++j)
    if (list[j].parent == self.parent && (self.parent || list[j].section == self.section))
      siblings.push_back(j);
  const size_t i = static_cast<size_t>(it - list.begin());
  const long k = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
  const long target = k + delta;
  if (target < 0 || target >= static_cast<long>(siblings.size())) return false;
  // The folder trades places with the sibling delta steps away, and records in between stay put.
  // For root folders A and B of one section with A1 inside A, stored as A, A1, B, moving A by 1
  // gives siblings 0 and 2 and the order B, A1, A.
  std::swap(list[i], list[siblings[static_cast<size_t>(target)]]);
  _set_folders(list, parent);
  return true;
}

bool Folders::rename_folder(std::string_view old, std::string_view new_name, QObject* parent) {
  const std::string clean = trimmed(new_name);
  auto list = this->list();
  // The folder's current name counts as taken too, so renaming a folder to itself returns false.
  if (clean.empty() ||
      std::any_of(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == clean; }))
    return false;
  for (auto& rec : list) {
    // Children are repointed in the same pass as the rename; otherwise list() would find their
    // parent missing and turn them into root folders.
    if (rec.name == old) rec.name = clean;
    if (rec.parent == old) rec.parent = clean;
  }
  // The list of expanded entries holds keys built from folder names, so the old key is replaced in
  // place. This comes before _set_folders so that its save covers both changes.
  if (auto it = state_.config.find(settings::EXPANDED_MODULES.key);
      it != state_.config.end() && it->is_array()) {
    Json& expanded = *it;
    const std::string old_key = folder_key(old);
    for (auto& entry : expanded) {
      if (entry.is_string() && entry.get_ref<const std::string&>() == old_key) {
        entry = folder_key(clean);
        break;
      }
    }
  }
  _set_folders(list, parent);
  state_.due_rules().rename_srs_off("folders", old, clean, parent);
  return true;
}

void Folders::delete_folder(std::string_view name, QObject* parent) {
  auto list = this->list();
  auto it = std::find_if(list.begin(), list.end(), [&](const FolderRecord& r) { return r.name == name; });
  if (it == list.end()) return;
  // A copy is needed, because the loop below edits the records and erase_if then overwrites or
  // destroys the one the iterator points to.
  const FolderRecord gone = *it;
  for (auto& rec : list) {
    // The contents move up one level. If B holds module M and folder C, and lies in A, deleting B
    // puts C and M directly into A. If B is a root, C becomes a root with B's section and M ends
    // up in no folder.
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

void Folders::set_folder(std::string_view module, const std::optional<std::string>& folder, QObject* parent) {
  set_modules_folder({std::string(module)}, folder, parent);
}

std::vector<FolderRecord> Folders::all_folders() const {
  std::vector<FolderRecord> out = list();
  // The first folder to claim a name keeps it: the student's own folders come first, then the
  // packs in iteration order.
  NameSet names;
  for (const auto& rec : out) names.insert(rec.name);
  // The status callback may be unset, in which case the result is just the student's folders.
  const Json status = state_.pack_status ? state_.pack_status() : Json::object();
  // A declaration of an unexpected kind ends the merge: what was gathered so far is kept.
  [&] {
    // The returns in this lambda leave only the lambda, so untangle still runs on what was
    // gathered.
    if (!status.is_object()) return;
    for (const auto& [id, state] : status.items()) {
      if (!state.is_object()) return;
      // A pack in conflict is skipped as a whole and does not end the merge.
      if (state.value("etat", Json()) == "conflit") continue;
      // A missing or falsy manifest counts as empty and the loop goes on to the next pack; only a
      // truthy value of the wrong type ends the merge. The "dossiers" value is treated the same
      // way.
      Json manifest =
          !text::is_falsy(text::member(state, "manifest")) ? text::member(state, "manifest") : Json::object();
      if (!manifest.is_object()) return;
      Json declared = !text::is_falsy(text::member(manifest, "dossiers")) ? text::member(manifest, "dossiers")
                                                                          : Json::array();
      if (!declared.is_array()) return;
      for (const auto& d : declared) {
        if (!d.is_object()) return;
        const Json& name = text::member(d, "name");
        // Unlike a declaration of the wrong kind, an unusable or already taken name costs only
        // this one folder.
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
  // The packs' folders go through the same untangling as the student's.
  untangle(out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Sub-module folders

std::vector<ModuleFolder> Folders::module_folders(std::string_view module) const {
  std::vector<ModuleFolder> out;
  // The setting maps each module to an array of its folders. These folders are flat: they have no
  // parent and no section.
  const Json& stored = text::member(text::member(state_.config, settings::MODULE_FOLDERS.key), module);
  if (!stored.is_array()) return out;
  for (const auto& item : stored) {
    if (!item.is_object()) continue;
    std::string name = trimmed(text::text_form(text::member(item, "name")));
    if (name.empty()) continue;
    ModuleFolder folder{std::move(name), {}};
    // Only sub-modules that exist in state_.data and lie directly in this module are reported.
    // Stale members stay in the configuration until the module's folders are next written, since
    // writers start from this filtered list.
    for (auto& sub : texts_of(text::member(item, "modules")))
      if (state_.data.contains(sub) && parent_of(sub) == module) folder.modules.push_back(std::move(sub));
    out.push_back(std::move(folder));
  }
  return out;
}

void Folders::_set_module_folders(std::string_view module, const std::vector<ModuleFolder>& list,
                                  QObject* parent) {
  const Json& stored = text::member(state_.config, settings::MODULE_FOLDERS.key);
  // Works on a copy of the whole map so that the other modules' folders are written back
  // unchanged.
  Json map = stored.is_object() ? stored : Json::object();
  // A module without folders has no key at all, so deleting its last folder also removes its
  // entry.
  if (!list.empty()) {
    Json folders = Json::array();
    for (const auto& f : list) folders.push_back({{"name", f.name}, {"modules", f.modules}});
    map[std::string(module)] = std::move(folders);
  } else {
    map.erase(std::string(module));
  }
  settings::MODULE_FOLDERS.write(state_.config, std::move(map));
  state_.save_config(parent);
}

bool Folders::add_module_folder(std::string_view module, std::string_view name, QObject* parent) {
  const std::string clean = trimmed(name);
  auto list = module_folders(module);
  // Names need to be unique only within this module; another module may have a folder of the same
  // name.
  if (clean.empty() ||
      std::any_of(list.begin(), list.end(), [&](const ModuleFolder& f) { return f.name == clean; }))
    return false;
  list.push_back({clean, {}});
  _set_module_folders(module, list, parent);
  return true;
}

bool Folders::rename_module_folder(std::string_view module, std::string_view old, std::string_view new_name,
                                   QObject* parent) {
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

void Folders::delete_module_folder(std::string_view module, std::string_view name, QObject* parent) {
  auto list = module_folders(module);
  // The sub-modules of the deleted folder are not moved anywhere; they end up in no folder.
  std::erase_if(list, [&](const ModuleFolder& f) { return f.name == name; });
  _set_module_folders(module, list, parent);
}

void Folders::set_module_folder(const std::vector<std::string>& subs, std::string_view module,
                                const std::optional<std::string>& folder, QObject* parent) {
  auto list = module_folders(module);
  for (auto& f : list) {
    // Every folder gives up the listed sub-modules before the target receives them, so each ends
    // up in one folder at most, or in none when no folder is given.
    std::erase_if(f.modules,
                  [&](const std::string& m) { return std::find(subs.begin(), subs.end(), m) != subs.end(); });
    if (folder && f.name == *folder)
      for (const auto& s : subs)
        if (parent_of(s) == module) f.modules.push_back(s);
  }
  _set_module_folders(module, list, parent);
}

std::optional<std::string> Folders::module_folder_of(std::string_view sub) const {
  const std::string module = parent_of(sub);
  // A module without a parent is not a sub-module, so it cannot be in one of these folders.
  if (module.empty()) return std::nullopt;
  for (const auto& f : module_folders(module))
    if (std::find(f.modules.begin(), f.modules.end(), sub) != f.modules.end()) return f.name;
  return std::nullopt;
}

bool Folders::move_module_folder_step(std::string_view module, std::string_view name, int delta,
                                      QObject* parent) {
  auto list = module_folders(module);
  auto it = std::find_if(list.begin(), list.end(), [&](const ModuleFolder& f) { return f.name == name; });
  if (it == list.end()) return false;
  const long i = it - list.begin();
  // Signed arithmetic lets a step before the start show up as a negative index: from position 0
  // with delta -1, j is -1 and the move is refused.
  const long j = i + delta;
  if (j < 0 || j >= static_cast<long>(list.size())) return false;
  std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  _set_module_folders(module, list, parent);
  return true;
}

void Folders::rename_module_folders(std::string_view old, std::string_view new_name, QObject* parent) {
  const Json& stored_ref = text::member(state_.config, settings::MODULE_FOLDERS.key);
  // Reads the raw stored records rather than module_folders, whose filter on state_.data and
  // parent_of could drop members while names are changing.
  const Json stored = stored_ref.is_object() ? stored_ref : Json::object();
  auto member_inside = [&](const Json& m) {
    return m.is_string() && is_inside(m.get_ref<const std::string&>(), old);
  };
  // A first pass only looks for an affected key or member, so a rename that concerns no folder
  // neither rewrites nor saves the configuration.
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
  // The map is rebuilt instead of edited, because the module names are also its keys. Members that
  // are not strings are carried over as they are, while entries that are not objects are dropped.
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
  settings::MODULE_FOLDERS.write(state_.config, std::move(out));
  state_.save_config(parent);
}

void Folders::rename_in_folders(std::string_view old, std::string_view new_name, QObject* parent) {
  auto list = this->list();
  bool changed = false;
  for (auto& rec : list) {
    for (auto& m : rec.modules) {
      // Only an exact match is renamed here, unlike in rename_module_folders, which also handles
      // names inside the old one.
      if (m == old) {
        m = std::string(new_name);
        changed = true;
      }
    }
  }
  // Saving is skipped when no folder held the module.
  if (changed) _set_folders(list, parent);
}

}  // namespace korvane
