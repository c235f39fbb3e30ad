#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace korvane {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool set_and_not_empty(const std::optional<std::string>& v) {
  return v && !v->empty();
}

std::string join(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / fs::path(std::string(name))).string();
}

// A folder we own, that no one else can enter, and that is not a link.
bool is_private_folder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string executable_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

struct Resolved {
  std::string app_dir;
  DataFolders data;
  bool default_data = true;
};

const Resolved& resolved() {
  static const Resolved r = [] {
    PathEnvironment env = PathEnvironment::current();
    DataFolders data = resolve_data_folders(env);
    const bool default_data = is_default_data_dir(env, data.data_dir);
    return Resolved{env.app_dir, std::move(data), default_data};
  }();
  return r;
}

}  // namespace

PathEnvironment PathEnvironment::current() {
  PathEnvironment env;
  env.sollvanta_data = env_value("SOLLVANTA_DATA");
  env.localappdata = env_value("LOCALAPPDATA");
  env.xdg_data_home = env_value("XDG_DATA_HOME");
  env.xdg_runtime_dir = env_value("XDG_RUNTIME_DIR");
  env.home = env_value("HOME").value_or("");
  env.app_dir = executable_folder();
  std::error_code ec;
  env.temp_dir = fs::temp_directory_path(ec).string();
  if (ec || env.temp_dir.empty()) env.temp_dir = "/tmp";
  return env;
}

DataFolders _data_dir(const PathEnvironment& env) {
  std::error_code ec;
  if (set_and_not_empty(env.sollvanta_data)) {
    const std::string& chosen = *env.sollvanta_data;
    if (fs::is_directory(chosen, ec)) return {chosen, ""};
    return {chosen, "Le dossier de données indiqué par SOLLVANTA_DATA est introuvable\u00a0:\n" + chosen};
  }
  if (fs::exists(fs::symlink_status(join(env.app_dir, "portable.txt"), ec))) return {env.app_dir, ""};
  std::string base;
  if (set_and_not_empty(env.localappdata)) {
    base = *env.localappdata;
  } else if (set_and_not_empty(env.xdg_data_home)) {
    base = *env.xdg_data_home;
  } else {
    base = join(join(env.home, ".local"), "share");
  }
  return {join(base, "Sollvanta"), ""};
}

bool is_default_data_dir(const PathEnvironment& env, const std::string& data_dir) {
  if (!set_and_not_empty(env.sollvanta_data)) return true;
  PathEnvironment own = env;
  own.sollvanta_data.reset();
  std::error_code ec;
  return fs::equivalent(data_dir, _data_dir(own).data_dir, ec) && !ec;
}

std::string private_runtime_dir(const PathEnvironment& env) {
  if (set_and_not_empty(env.xdg_runtime_dir) && is_private_folder(*env.xdg_runtime_dir))
    return *env.xdg_runtime_dir;
  std::string own = join(env.temp_dir, "sollvanta-" + std::to_string(::geteuid()));
  ::mkdir(own.c_str(), 0700);  // an existing entry is checked just below
  if (is_private_folder(own)) return own;
  return "";
}

DataFolders resolve_data_folders(const PathEnvironment& env) {
  DataFolders out = _data_dir(env);
  std::error_code ec;
  if (out.problem.empty()) {
    fs::create_directories(out.data_dir, ec);
    // Asked with an error code: a path the system refuses to look at (too long, a loop of links,
    // no right to search) must end in the French problem, not in an exception at start-up.
    if (!fs::is_directory(out.data_dir, ec)) {
      out.problem = "Le dossier de données ne peut pas être créé\u00a0:\n" + out.data_dir;
    } else {
      return out;
    }
  }
  // The journals still need a home while the problem is reported; the leaf name stays recognisable,
  // but it lives where no other user can plant or read anything.
  std::string runtime = private_runtime_dir(env);
  if (runtime.empty()) return {"", out.problem};
  out.data_dir = join(runtime, "Sollvanta_sans_donnees");
  fs::create_directories(out.data_dir, ec);
  return out;
}

const std::string& APP_DIR() {
  return resolved().app_dir;
}
const std::string& DATA_DIR() {
  return resolved().data.data_dir;
}
const std::string& DATA_PROBLEM() {
  return resolved().data.problem;
}
bool DATA_DIR_IS_DEFAULT() {
  return resolved().default_data;
}

std::string app_file(std::string_view name) {
  return join(APP_DIR(), name);
}
std::string data_file(std::string_view name) {
  return join(DATA_DIR(), name);
}

bool is_frozen() {
  return true;
}

}  // namespace korvane
