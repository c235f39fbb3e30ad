/*
 * Turns the state's modules and folders into a tree of menu nodes, and judges the name typed for a
 * new module. A builder first fixes the list of offered modules, with the levels that only their
 * names imply, then notes which of them folders claim. Building walks from the top: fixed entries,
 * folders, then modules no folder holds, each module recursing into its sub-modules. Everything
 * reads the state without changing it, and a new name is only returned, not created.
 */
#include "core/state/picker_tree.h"
#include "core/text/french.h"

#include <algorithm>
#include <set>

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"

namespace korvane::picker {

namespace {

Node entry(std::string label, std::string key, Node::Action action = Node::Action::Choose) {
  Node n;
  n.kind = Node::Kind::Entry;
  n.label = std::move(label);
  n.key = std::move(key);
  n.action = action;
  return n;
}

Node separator() {
  Node n;
  n.kind = Node::Kind::Separator;
  return n;
}

Node submenu(std::string title) {
  Node n;
  n.kind = Node::Kind::Menu;
  n.label = std::move(title);
  return n;
}

class Builder {
 public:
  Builder(const AppState& st, const Options& opt) : st_(st), opt_(opt) {
    // The list must be complete before any node is made: folders and parents look their modules up
    // in it, so a pack module left out here appears nowhere.
    for (const std::string& m : st.module_names())
      if (opt.include_packs || !st.is_pack_module(m)) list_with_levels(m);
    folders_ = opt.include_packs ? st.folders().all_folders() : st.folders().list();
    for (const FolderRecord& f : folders_) {
      folder_names_.insert(f.name);
      filed_.insert(f.modules.begin(), f.modules.end());
    }
  }

  std::vector<Node> build() {
    std::vector<Node> out;
    // The mark needs an exact match, so an entry with the key "" is marked while nothing is
    // chosen.
    for (const auto& [text, key] : opt_.top)
      out.push_back(entry((key == opt_.current ? std::string(CURRENT_MARK) : std::string()) + text, key));
    if (!opt_.top.empty()) out.push_back(separator());
    if (opt_.allow_new) {
      out.push_back(entry("➕  Nouveau module…", "", Node::Action::NewModule));
      out.push_back(separator());
    }
    // A folder whose parent is not among those loaded is shown at the top, otherwise its modules
    // would be lost: they count as filed and the last loop skips them.
    for (const FolderRecord& f : folders_)
      if (!f.parent || f.parent->empty() || !folder_names_.count(*f.parent)) add_folder(out, f);
    out.push_back(separator());
    for (const std::string& m : modules_)
      if (parent_of(m).empty() && !filed_.count(m)) add_module(out, m);
    return out;
  }

 private:
  // A level that exists only through its sub-modules is listed too, in its place just before them:
  // without it they could not be reached. Choosing it files into it, as into a new module.
  void list_with_levels(const std::string& name) {
    std::vector<std::string> levels;
    // Climbing stops at the first level already listed. With "A > B > C" as the only module, this
    // collects "A > B" then "A", and the reversed loop below lists "A", "A > B" and finally the
    // module.
    for (std::string up = parent_of(name); !up.empty() && !listed_.count(up); up = parent_of(up))
      if (!st_.data.contains(up)) levels.push_back(up);
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) list(*it);
    list(name);
  }
  void list(const std::string& name) {
    if (listed_.insert(name).second) modules_.push_back(name);
  }

  std::string suffix(const std::string& name) const {
    if (opt_.suffix) {
      std::string s = opt_.suffix(name);
      if (!s.empty()) return s;
    }
    // A level without a list of its own counts as 0 cards.
    FicheListRef list = st_.data.get(name);
    return "  (" + fr::number(list ? static_cast<long long>(list->size()) : 0).toStdString() + ")";
  }

  // Child folders come before the folder's own modules. The node is filled first and attached
  // last, so that a folder left with nothing to choose is dropped.
  void add_folder(std::vector<Node>& m, const FolderRecord& d) {
    Node sub = submenu("📁 " + d.name);
    for (const FolderRecord& f : folders_)
      if (f.parent && *f.parent == d.name) add_folder(sub.children, f);
    for (const std::string& name : d.modules)
      if (listed_.count(name)) add_module(sub.children, name);
    if (!sub.children.empty()) m.push_back(std::move(sub));
  }

  void add_module(std::vector<Node>& m, const std::string& name) {
    std::vector<std::string> kids;
    for (const std::string& k : modules_)
      if (parent_of(k) == name) kids.push_back(k);
    // The mark runs down the whole path to the current module: with "A > B" chosen, both "A" and
    // "A > B" carry it.
    const std::string mark = is_inside(opt_.current, name) && !opt_.current.empty() ? CURRENT_MARK : "";
    const std::string icon = st_.is_pack_module(name) && depth_of(name) == 0 ? "📦 " : "";
    const std::string leaf = leaf_of(name);
    const bool here = opt_.not_here.empty() || name != opt_.not_here;
    // A module without sub-modules is a plain entry, unless new ones are allowed: it then needs a
    // menu to hold that command.
    if (kids.empty() && !opt_.allow_new) {
      if (here) m.push_back(entry(mark + icon + leaf + suffix(name), name));
      return;
    }
    Node sub = submenu(mark + icon + leaf);
    if (here) sub.children.push_back(entry(opt_.here_label + suffix(name), name));
    if (opt_.allow_new)
      sub.children.push_back(entry("➕  Nouveau sous-module ici…", name, Node::Action::NewModule));
    sub.children.push_back(separator());
    std::set<std::string> filed;
    // Sub-folders keep only direct children that are offered, and vanish when none is left. A
    // child named by two folders shows in both, but not again in the loose list after them.
    for (const ModuleFolder& f : st_.folders().module_folders(name)) {
      std::vector<std::string> in;
      for (const std::string& k : f.modules)
        if (std::find(kids.begin(), kids.end(), k) != kids.end()) in.push_back(k);
      if (in.empty()) continue;
      Node folder = submenu("🗂️ " + f.name);
      for (const std::string& k : in) {
        add_module(folder.children, k);
        filed.insert(k);
      }
      sub.children.push_back(std::move(folder));
    }
    for (const std::string& k : kids)
      if (!filed.count(k)) add_module(sub.children, k);
    m.push_back(std::move(sub));
  }

  // Both are references, so the state and the options must outlive the builder, which lasts for a
  // single call.
  const AppState& st_;
  const Options& opt_;
  std::vector<std::string> modules_;
  std::set<std::string> listed_;
  std::vector<FolderRecord> folders_;
  std::set<std::string> folder_names_, filed_;
};

}  // namespace

std::vector<Node> build(const AppState& st, const Options& opt) {
  return Builder(st, opt).build();
}

NameOutcome check_new_name(const AppState& st, const std::string& parent, const std::string& answer,
                           bool include_packs) {
  NameOutcome out;
  const std::string name = text::to_utf8(text::strip(text::to_u32(answer)));
  if (name.empty()) return out;
  // Any ">" is refused, not just the spaced separator, so one answer can never add more than one
  // level.
  if (name.find('>') != std::string::npos) {
    out.notice = {"Nom invalide", "Le signe « > » est réservé."};
    return out;
  }
  const std::string full = parent.empty() ? name : parent + std::string(SEP) + name;
  // The favourites are a view of every module, never a module of their own.
  if (full == FAV_KEY) {
    out.notice = {"Nom invalide", "« " + full + " » est réservé aux favoris."};
    return out;
  }
  // An existing module is still chosen, with a notice to say so; only a pack module is refused,
  // when packs are not offered.
  if (st.data.contains(full)) {
    if (!include_packs && st.is_pack_module(full)) {
      out.notice = {"Nom invalide", "« " + full + " » fait partie d'un pack Sollvanta (lecture seule)."};
      return out;
    }
    out.notice = {"Déjà existant", "« " + full + " » existe déjà\u00a0: il est choisi."};
  }
  out.chosen = full;
  return out;
}

}  // namespace korvane::picker
