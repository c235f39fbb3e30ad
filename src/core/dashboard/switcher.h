#pragma once

// The menu of every module that a press on the dashboard's title opens, worked out without any
// widget: folders of modules, modules with their sub-modules and the course folders inside them,
// each a sub-menu, and the current module marked. The page turns the plan into a QMenu.
//
// Folder records partly come from installed packs: names may repeat and parents may loop (a folder
// naming itself or another that names it back). Each folder name opens at most once in the plan,
// and a folder caught in a loop of parents is listed at the top, so the plan is always finite.

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/state/state.h"

namespace korvane {

struct SwitcherEntry {
  enum class Kind { action, menu, separator };
  Kind kind = Kind::action;
  QString text;                         // as shown; "&" is the caller's to escape for Qt's menus
  std::string module;                   // action: the module chosen (FAV_KEY for the favourites)
  std::vector<SwitcherEntry> children;  // menu
};

struct SwitcherInput {
  std::vector<std::string> names;  // every module, parents before their sub-modules
  std::optional<std::string> current;
  std::map<std::string, std::string, std::less<>> icons;  // module -> icon text
  std::vector<FolderRecord> folders;
  std::map<std::string, std::vector<ModuleFolder>, std::less<>>
      module_folders;                                    // module -> its course folders
  std::map<std::string, long long, std::less<>> counts;  // module -> its own cards
};

// The menu's entries, top to bottom; empty when there is no module at all.
std::vector<SwitcherEntry> plan_module_switcher(const SwitcherInput& in);

}  // namespace korvane
