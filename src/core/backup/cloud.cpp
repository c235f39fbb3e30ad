/*
 * Finds the local folders that Google Drive and OneDrive synchronise, and the newest backup in
 * each. The folder searches learn about directories, environment variables and the registry
 * through the CloudProbe they are given. google_drive and onedrive each yield at most one folder,
 * targets puts them in a fixed order, and where and online_backups both work from that list.
 * is_empty_install stands apart and looks only at the AppState.
 */
#include "core/backup/cloud.h"

#include <algorithm>
#include <filesystem>

#include "core/backup/backup.h"
#include "core/state/state.h"

namespace korvane::cloud {

namespace {

char sep(const CloudProbe& p) {
  return p.windows ? '\\' : '/';
}

std::string join(const CloudProbe& p, std::string base, const std::string& name) {
  // Either kind of separator at the end is enough, so the drive root "G:\" gives "G:\Mon Drive"
  // without doubling it. An empty base leaves the name alone, with no leading separator.
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base.push_back(sep(p));
  return base + name;
}

bool dir(const CloudProbe& p, const std::string& path) {
  return !path.empty() && p.is_dir && p.is_dir(path);
}

// Windows rules: absolute against the current folder, no "." or ".." or doubled separators,
// lower case, "\" throughout.
std::string windows_normal(const std::string& path, const std::string& cwd) {
  std::string s = path;
  std::replace(s.begin(), s.end(), '/', '\\');
  const bool drive = s.size() >= 2 && s[1] == ':';
  if (!drive && !(s.size() >= 2 && s[0] == '\\' && s[1] == '\\')) {
    std::string base = cwd;
    std::replace(base.begin(), base.end(), '/', '\\');
    // A path with a single leading backslash takes only the drive of the current folder, any other
    // relative path the whole folder. From D:\Travail, "\Cours" becomes D:\Cours and "Cours"
    // becomes D:\Travail\Cours.
    s = s.rfind('\\', 0) == 0 ? base.substr(0, 2) + s : base + "\\" + s;
  }
  // The drive, or the double backslash of a network path, is set aside here so that no ".." can
  // remove it.
  std::string root = s.substr(0, 2);
  std::vector<std::string> parts;
  size_t i = 2;
  // Splits the rest into its parts. C:\Cours\.\a\..\B keeps Cours, drops ".", adds then removes a,
  // and ends as c:\cours\b.
  while (i <= s.size()) {
    size_t j = s.find('\\', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = root + "\\";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "\\" : "") + parts[k];
  // The cast matters for bytes above 127, which as negative values would be undefined input to
  // tolower.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string native_normal(const std::string& path, const std::string& cwd) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(cwd) / p;
  // Works on the text alone, so symbolic links are not followed, and letter case is kept, unlike
  // under the Windows rules.
  std::string s = p.lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::optional<std::string> google_drive(const CloudProbe& p) {
  // The order decides when several folders exist: fixed drives come first, then the home folder,
  // then the "Google Drive" folder in it.
  for (const auto& root : p.fixed_drives ? p.fixed_drives() : std::vector<std::string>())
    for (const char* name : GDRIVE_NAMES)
      if (dir(p, join(p, root, name))) return join(p, root, name);
  for (const char* name : GDRIVE_NAMES)
    if (dir(p, join(p, p.home, name))) return join(p, p.home, name);
  // Inside this folder a subfolder with one of the known names is preferred. The folder itself is
  // the answer only when it holds none of them.
  const std::string old = join(p, p.home, "Google Drive");
  if (!dir(p, old)) return std::nullopt;
  for (const char* name : GDRIVE_NAMES)
    if (dir(p, join(p, old, name))) return join(p, old, name);
  return old;
}

bool google_drive_installed(const CloudProbe& p) {
  // A variable that is unset names no folder: its candidate is not tried.
  for (auto [var, a, b] : {std::tuple{"ProgramFiles", "Google", "Drive File Stream"},
                           std::tuple{"ProgramW6432", "Google", "Drive File Stream"},
                           std::tuple{"LOCALAPPDATA", "Google", "DriveFS"}}) {
    std::string base = p.env(var);
    if (!base.empty() && dir(p, join(p, join(p, base, a), b))) return true;
  }
  return false;
}

std::optional<std::string> onedrive(const CloudProbe& p) {
  for (const char* var : {"OneDriveConsumer", "OneDrive", "OneDriveCommercial"}) {
    std::string v = p.env(var);
    // A variable that names a folder no longer on disk is passed over, and the next one is tried.
    // The registry is asked only when no variable gives an existing folder.
    if (dir(p, v)) return v;
  }
  if (!p.registry) return std::nullopt;
  for (const char* account : {"Personal", "Business1"}) {
    auto folder =
        p.registry(std::string("Software\\Microsoft\\OneDrive\\Accounts\\") + account, "UserFolder");
    if (folder && dir(p, *folder)) return folder;
  }
  return std::nullopt;
}

std::vector<Target> targets(const CloudProbe& p) {
  std::vector<Target> out;
  if (auto g = google_drive(p)) out.push_back({"Google Drive", *g});
  if (auto o = onedrive(p)) out.push_back({"OneDrive", *o});
  return out;
}

std::string backup_dir(const std::string& root, const CloudProbe& p) {
  return join(p, root, AUTO_FOLDER_NAME);
}

std::optional<std::string> where(const std::string& path, const CloudProbe& p) {
  if (path.empty()) return std::nullopt;
  auto normal = [&](const std::string& s) {
    return p.windows ? windows_normal(s, p.current_dir) : native_normal(s, p.current_dir);
  };
  const std::string n = normal(path);
  const char s = sep(p);
  for (const auto& t : targets(p)) {
    std::string f = normal(t.folder);
    // Comparing with the separator added keeps a sibling out: c:\onedrive2\x does not start with
    // "c:\onedrive\". Stripping first is needed for a drive root, whose normal form "g:\" already
    // ends with one.
    std::string stripped = f;
    while (!stripped.empty() && (stripped.back() == '\\' || stripped.back() == '/')) stripped.pop_back();
    if (n == f || n.rfind(stripped + s, 0) == 0) return t.name;
  }
  return std::nullopt;
}

std::vector<OnlineBackup> online_backups(const CloudProbe& p) {
  std::vector<OnlineBackup> out;
  for (const auto& t : targets(p)) {
    auto list = auto_list(backup_dir(t.folder, p));
    if (list.empty()) continue;
    try {
      // Only the first archive of the list is opened, so auto_list has to put the newest first.
      // Errors other than NotABackup go on to the caller.
      out.push_back({t.name, list.front(), backup_read_info(list.front())});
    } catch (const NotABackup&) {
      // A damaged newest backup: this service offers nothing.
    }
  }
  auto file_name = [](const std::string& path) {
    size_t k = path.find_last_of("/\\");
    return k == std::string::npos ? path : path.substr(k + 1);
  };
  // Compares file names without their folders, since the day is in the name and the folder would
  // otherwise decide. For the same name on both services, the stable sort keeps the order of
  // targets, Google Drive first.
  std::stable_sort(out.begin(), out.end(), [&](const OnlineBackup& a, const OnlineBackup& b) {
    return file_name(a.path) > file_name(b.path);
  });
  return out;
}

bool is_empty_install(const AppState& state) {
  for (const auto& [name, list] : state.data)
    if (list && !list->empty() && !state.is_pack_module(name)) return false;
  return state.history().days().empty();
}

}  // namespace korvane::cloud
