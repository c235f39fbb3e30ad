#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// What the search for synchronised folders asks of the system. On Windows: the fixed drives, the
// current user's registry, the environment, with Windows path rules. Here there are no drive
// letters and no registry; the environment and the home folder are the system's own.
struct CloudProbe {
  bool windows = false;  // Windows path rules: "\" separators, letter case ignored
  std::function<std::vector<std::string>()> fixed_drives;  // roots "C:\" .. "Z:\" of fixed drives
  // HKEY_CURRENT_USER key\value as text; nothing when unreadable. Unset: no registry at all.
  std::function<std::optional<std::string>(const std::string& key, const std::string& value)> registry;
  std::function<std::string(const char* name)> env;  // empty when unset
  std::function<bool(const std::string& path)> is_dir;
  std::string home;
  std::string current_dir;  // what a relative path is taken against
};

CloudProbe system_cloud_probe();

}  // namespace korvane
