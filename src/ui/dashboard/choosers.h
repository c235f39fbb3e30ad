#pragma once

// The two modal choosers of the dashboard: the new parent of a module, and the folder that
// modules or a folder go into. They only choose; the caller applies the choice.

#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korvane {

class AppState;
class Theme;

// The new parent's full name, "" for the top level, none when closed without confirming.
std::optional<std::string> move_module_dialog(QWidget* main_window, const Theme& theme, const AppState& st,
                                              const std::string& name);

struct FolderDialogOptions {
  std::optional<std::string> current;  // none: the folder that holds `module`
  std::vector<std::string> exclude;    // not empty: no new-folder row
  QString root_text;
  QString title;
};
// The folder's name, "" for no folder, NEW_FOLDER, or none: closed, or `current` confirmed.
std::optional<std::string> folder_dialog(QWidget* main_window, const Theme& theme, const AppState& st,
                                         const std::string& module, const FolderDialogOptions& options = {});

}  // namespace korvane
