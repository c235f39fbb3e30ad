#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace korvane {

// Keys of the two kinds of folders in the dashboard's sidebar. They are stored in the configuration
// ("expanded_modules"), so their form is fixed. Module names never hold U+0001 or U+0002, which is
// what keeps a folder key from ever being taken for a module name.

inline constexpr std::string_view FOLDER_PREFIX =
    "\x01"
    "dossier:";
inline constexpr std::string_view MFOLDER_PREFIX =
    "\x01"
    "mdossier:";
inline constexpr char MFOLDER_SEP = '\x02';

// A folder of top-level modules.
std::string folder_key(std::string_view name);
bool is_folder_key(std::string_view key);
// The name held by a folder key; callers test the key with is_folder_key first.
std::string folder_name(std::string_view key);

// A folder of sub-modules inside `module`.
std::string mfolder_key(std::string_view module, std::string_view name);
bool is_mfolder_key(std::string_view key);
// (module, folder name); callers test the key with is_mfolder_key first.
std::pair<std::string, std::string> mfolder_parts(std::string_view key);

}  // namespace korvane
