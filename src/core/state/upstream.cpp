// TEMPORARY stand-in until the storage unit lands on main; removed at the merge.
#include "core/state/upstream.h"

#include <QDate>
#include <QDateTime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error.h"

namespace korvane {
namespace fs = std::filesystem;
std::string today_str() {
  return QDate::currentDate().toString(Qt::ISODate).toStdString();
}
// Writes beside the target, then renames over it, so a failed write leaves the old file as it was.
// Throws Error when a step it checks fails.
void atomic_write_json(const std::string& path, const Json& obj) {
  std::string text = obj.dump();
  std::string tmp = (fs::path(path).parent_path() / ".tmp_x.json").string();
  {
    // The stream lives in its own block so that the file is closed before the rename.
    std::ofstream out(tmp, std::ios::binary);
    if (!out) throw Error("création impossible : " + tmp);
    out << text;
    if (!out) throw Error("écriture impossible");
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    // The outcome of this cleanup is ignored: the rename has already failed and the throw reports
    // it.
    fs::remove(tmp, ec);
    throw Error("renommage impossible : " + path);
  }
}
void atomic_write_json(const std::string& path, const ModuleCollection& data) {
  Json obj = Json::object();
  for (const auto& [k, list] : data) {
    Json arr = Json::array();
    for (const auto& c : *list) arr.push_back(*c);
    obj[k] = arr;
  }
  atomic_write_json(path, obj);
}
std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value) {
  std::error_code ec;
  // The link itself is examined, not its target: a missing file gives the default without an
  // error, while a link to nothing goes on to "lecture impossible".
  if (!fs::exists(fs::symlink_status(path, ec))) return {default_value, std::nullopt};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {default_value, "lecture impossible"};
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return {Json::parse(ss.str()), std::nullopt};
  } catch (const std::exception& e) {
    return {default_value, std::string(e.what())};
  }
}
std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path) {
  auto [v, err] = load_json(path, Json::object());
  if (err) return {{}, err};
  ModuleCollection out;
  if (!v.is_object()) return {out, std::nullopt};
  for (auto& [k, list] : v.items()) {
    // One entry that is not a list rejects the whole collection, so the caller gets no partial
    // data.
    if (!list.is_array()) return {{}, "pas une liste"};
    FicheList cards;
    for (auto& c : list) cards.push_back(make_fiche(c));
    out.set(k, make_fiche_list(cards));
  }
  return {out, std::nullopt};
}
// Copies rather than moves, so the original stays in place. "cards.json" gives
// "cards.corrompu_yyyyMMdd_HHmmss.json" in the same folder, and a second copy within the same
// second replaces the first. Gives nullopt when the copy fails.
std::optional<std::string> backup_corrupt_file(const std::string& path) {
  fs::path p(path);
  std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString();
  fs::path target = p.parent_path() / (p.stem().string() + ".corrompu_" + stamp + p.extension().string());
  std::error_code ec;
  fs::copy_file(p, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::nullopt;
  return target.string();
}
// Fills missing scheduling keys in place and returns the same collection. A key that is present is
// kept whatever it holds, even null.
ModuleCollection& normalize_data(ModuleCollection& data) {
  std::string t = today_str();
  for (auto& [k, list] : data)
    for (auto& c : *list) {
      if (!c->is_object()) continue;
      if (!c->contains("interval")) (*c)["interval"] = 0;
      if (!c->contains("repetition")) (*c)["repetition"] = 0;
      if (!c->contains("ease")) (*c)["ease"] = 2.5;
      if (!c->contains("due_date")) (*c)["due_date"] = t;
    }
  return data;
}
}  // namespace korvane
