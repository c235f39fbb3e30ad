/*
 * Builds the nested entries of a module menu from names, folder records and counts. The
 * constructor indexes the input first: children by parent name, members by folder name, and the
 * set of modules some folder claims. run() then opens the folders from the top, recursing through
 * add_folder() and add_module(), and ends with the top-level modules that no folder claims. The
 * planner keeps a reference to the input and pointers to its folder records, so the input must
 * outlive it.
 */
#include "core/dashboard/switcher.h"
#include "core/text/french.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"

namespace korvane {

namespace {

SwitcherEntry action(QString text, std::string module) {
  SwitcherEntry e;
  e.text = std::move(text);
  e.module = std::move(module);
  return e;
}

SwitcherEntry menu(QString text) {
  SwitcherEntry e;
  e.kind = SwitcherEntry::Kind::menu;
  e.text = std::move(text);
  return e;
}

SwitcherEntry separator() {
  SwitcherEntry e;
  e.kind = SwitcherEntry::Kind::separator;
  return e;
}

class SwitcherPlanner {
 public:
  explicit SwitcherPlanner(const SwitcherInput& in) : in_(in) {
    for (const std::string& n : in.names) {
      exists_.insert(n);
      kids_[parent_of(n)].push_back(n);
    }
    // Records of one name are one folder: its modules are those of all its records, in order.
    for (const FolderRecord& f : in.folders) {
      auto [it, fresh] = members_.try_emplace(f.name);
      // Only the first record of a name enters order_, so its parent is the one that places the
      // folder; the parents of later records are not read.
      if (fresh) order_.push_back(&f);
      for (const std::string& m : f.modules) {
        it->second.push_back(m);
        filed_.insert(m);
      }
    }
  }

  std::vector<SwitcherEntry> run() {
    std::vector<SwitcherEntry> out;
    if (in_.names.empty()) return out;
    out.push_back(action(mark(FAV_KEY) + QStringLiteral("⭐ Favoris"), FAV_KEY));
    out.push_back(separator());
    // A folder opens at the top when its parent is unset, empty or not the name of a folder; the
    // others are reached by recursion.
    for (const FolderRecord* f : order_)
      if (!f->parent || f->parent->empty() || !members_.count(*f->parent)) add_folder(out, f->name);
    // What is left hangs on a loop of parents, which no top folder reaches: listed at the top.
    for (const FolderRecord* f : order_)
      if (!visited_.count(f->name)) add_folder(out, f->name);
    for (const std::string& n : in_.names)
      if (parent_of(n).empty() && !filed_.count(n)) add_module(out, n);
    return out;
  }

 private:
  QString mark(const std::string& name) const {
    return in_.current && *in_.current == name ? QStringLiteral("●  ") : QString();
  }
  QString icon(const std::string& name) const {
    auto it = in_.icons.find(name);
    return it == in_.icons.end() ? QString() : text::qstr(it->second) + QLatin1Char(' ');
  }
  QString count(const std::string& name) const {
    auto it = in_.counts.find(name);
    return QStringLiteral("  (") + fr::number(it == in_.counts.end() ? 0 : it->second) + QLatin1Char(')');
  }

  void add_folder(std::vector<SwitcherEntry>& into, const std::string& name) {
    // Marking the name before the recursion is what ends a loop: with A under B and B under A,
    // opening A opens B, whose child A is already marked and returns at once.
    if (!visited_.insert(name).second) return;
    SwitcherEntry sub = menu(QStringLiteral("📁 ") + text::qstr(name));
    for (const FolderRecord* f : order_)
      if (f->parent && *f->parent == name) add_folder(sub.children, f->name);
    // This set lasts for one call: a module repeated in one folder shows once there, yet two
    // folders may each show it.
    std::set<std::string> seen;
    for (const std::string& m : members_[name])
      if (exists_.count(m) && seen.insert(m).second) add_module(sub.children, m);
    // A folder with nothing to show, in itself or below, leaves no entry.
    if (!sub.children.empty()) into.push_back(std::move(sub));
  }

  void add_module(std::vector<SwitcherEntry>& into, const std::string& name) {
    const QString leaf = text::qstr(leaf_of(name));
    auto k = kids_.find(name);
    if (k == kids_.end()) {
      into.push_back(action(mark(name) + icon(name) + leaf + count(name), name));
      return;
    }
    const std::vector<std::string>& kids = k->second;
    SwitcherEntry sub = menu(icon(name) + leaf);
    // A module with sub-modules becomes a sub-menu, so this first action is what lets the module
    // itself be chosen.
    sub.children.push_back(
        action(mark(name) + QStringLiteral("Ouvrir « ") + leaf + QStringLiteral(" »") + count(name), name));
    sub.children.push_back(separator());
    // Shared by all the course folders of the module: a sub-module named in two of them goes into
    // the first, and the loop after them lists only those left over.
    std::unordered_set<std::string> placed;
    if (auto mf = in_.module_folders.find(name); mf != in_.module_folders.end()) {
      for (const ModuleFolder& folder : mf->second) {
        SwitcherEntry cf = menu(QStringLiteral("🗂️ ") + text::qstr(folder.name));
        for (const std::string& m : folder.modules)
          if (parent_of(m) == name && exists_.count(m) && placed.insert(m).second) add_module(cf.children, m);
        if (!cf.children.empty()) sub.children.push_back(std::move(cf));
      }
    }
    for (const std::string& kid : kids)
      if (!placed.count(kid)) add_module(sub.children, kid);
    into.push_back(std::move(sub));
  }

  const SwitcherInput& in_;
  std::unordered_set<std::string> exists_;
  std::unordered_map<std::string, std::vector<std::string>> kids_;
  std::unordered_map<std::string, std::vector<std::string>> members_;
  std::vector<const FolderRecord*> order_;  // the first record of each folder name
  // Modules named by at least one folder; run() keeps them out of the loose modules at the end.
  std::unordered_set<std::string> filed_;
  std::unordered_set<std::string> visited_;
};

}  // namespace

std::vector<SwitcherEntry> plan_module_switcher(const SwitcherInput& in) {
  return SwitcherPlanner(in).run();
}

}  // namespace korvane
