#pragma once
// TEMPORARY stand-in until the storage unit lands on main; removed at the merge.
#include <optional>
#include <string>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane {
std::string today_str();
void atomic_write_json(const std::string& path, const Json& obj);
void atomic_write_json(const std::string& path, const ModuleCollection& data);
std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value);
std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path);
std::optional<std::string> backup_corrupt_file(const std::string& path);
ModuleCollection& normalize_data(ModuleCollection& data);
}  // namespace korvane
