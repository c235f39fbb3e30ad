#pragma once

// The rows of the two choosers of the dashboard, worked out without any widget: the new parent of
// a module, and the folder that modules (or a folder) go into.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/state/state.h"

namespace korvane {

// The key of the chooser's new-folder row.
inline const std::string NEW_FOLDER = "\x02nouveau";

struct ChooserEntry {
  std::string key;
  QString text;
};

// The root, then every module `name` may go under, indented by depth.
std::vector<ChooserEntry> move_module_entries(const AppState& st, std::string_view name);

// The student's folders in tree order with their depths, leaving out `exclude`.
std::vector<std::pair<std::string, int>> folder_tree(const AppState& st,
                                                     const std::vector<std::string>& exclude = {});

// The root (`root_text` when not empty), the folders, and the new-folder row when nothing is excluded.
std::vector<ChooserEntry> folder_entries(const AppState& st, const std::vector<std::string>& exclude,
                                         const QString& root_text = {});

}  // namespace korvane
