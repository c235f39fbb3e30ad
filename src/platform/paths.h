#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The two folders of the program, decided once at start-up from the environment alone: this unit
// runs before the error journal exists, so it uses nothing of Qt nor of the rest of the program.

// Absolute folder of the running executable: shipped, read-only files.
const std::string& APP_DIR();
// The data folder in use; it exists once this returns (the fallback folder when DATA_PROBLEM is set).
const std::string& DATA_DIR();
// Empty when the data folder is usable; otherwise a French explanation ready to be shown.
const std::string& DATA_PROBLEM();
// True when the data folder in use is the one the program picks by itself: SOLLVANTA_DATA unset,
// or naming that very folder. Another data folder keeps its backups apart from the default's.
bool DATA_DIR_IS_DEFAULT();

std::string app_file(std::string_view name);
std::string data_file(std::string_view name);
bool is_frozen();

// What the resolution looks at, so that tests can play every situation.
struct PathEnvironment {
  std::optional<std::string> sollvanta_data;   // "SOLLVANTA_DATA"
  std::optional<std::string> localappdata;     // "LOCALAPPDATA"
  std::optional<std::string> xdg_data_home;    // "XDG_DATA_HOME"
  std::optional<std::string> xdg_runtime_dir;  // "XDG_RUNTIME_DIR"
  std::string home;                            // the user's home folder
  std::string app_dir;                         // folder of the executable
  std::string temp_dir;                        // the system's temporary folder
  static PathEnvironment current();
};

struct DataFolders {
  std::string data_dir;
  std::string problem;
};

// The chosen data folder and why it cannot be used (empty when it can); inspects, creates nothing.
DataFolders _data_dir(const PathEnvironment& env);

// Whether data_dir is the folder `env` leads to with SOLLVANTA_DATA unset (compared as folders on
// the disk, however they are written); true whenever the variable is unset or empty.
bool is_default_data_dir(const PathEnvironment& env, const std::string& data_dir);

// The whole start-up resolution: the choice, the private fallback when it is unusable, and the
// creation of the folder.
DataFolders resolve_data_folders(const PathEnvironment& env);

// A folder only this user can reach, for the fallback data folder: XDG_RUNTIME_DIR when it is ours
// and private, else a 0700 folder of ours in the temporary folder (never a link, never another's).
std::string private_runtime_dir(const PathEnvironment& env);

}  // namespace korvane
