#pragma once

// The folders that Google Drive and OneDrive synchronise, found on the local disk: the program
// never talks to a cloud service, it writes its daily backup where one of them uploads by itself.
// Every call probes afresh and only reads.

#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"
#include "platform/cloud.h"

namespace korvane {

class AppState;

namespace cloud {

inline constexpr const char* GDRIVE_NAMES[] = {"Mon Drive",    "My Drive",     "Mi unidad",
                                               "Meine Ablage", "Il mio Drive", "Meu Drive"};

struct Target {
  std::string name;    // "Google Drive" or "OneDrive"
  std::string folder;  // the synchronised folder
  bool operator==(const Target&) const = default;
};
struct OnlineBackup {
  std::string name;
  std::string path;
  Json manifest;
};

std::optional<std::string> google_drive(const CloudProbe& probe);
bool google_drive_installed(const CloudProbe& probe);
std::optional<std::string> onedrive(const CloudProbe& probe);
std::vector<Target> targets(const CloudProbe& probe);
std::string backup_dir(const std::string& root, const CloudProbe& probe);
// The service whose synchronised folder holds path, under the probe's path rules.
std::optional<std::string> where(const std::string& path, const CloudProbe& probe);
// The newest daily backup of each service, most recent day first.
std::vector<OnlineBackup> online_backups(const CloudProbe& probe);
// No card of the student's own (packs left out) and no review history.
bool is_empty_install(const AppState& state);

}  // namespace cloud
}  // namespace korvane
