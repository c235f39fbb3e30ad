/*
 * Fills a CloudProbe for a system without drive letters: no drives, the registry function left
 * unset, and the environment and folders read from the running process.
 */
#include "platform/cloud.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace korvane {

CloudProbe system_cloud_probe() {
  CloudProbe p;
  p.windows = false;
  p.fixed_drives = [] { return std::vector<std::string>(); };
  p.env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  p.is_dir = [](const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  const char* home = std::getenv("HOME");
  p.home = home ? home : "";
  // With ec, an unreadable current folder gives empty text instead of an exception.
  std::error_code ec;
  p.current_dir = std::filesystem::current_path(ec).string();
  return p;
}

}  // namespace korvane
