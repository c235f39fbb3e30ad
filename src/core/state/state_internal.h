#pragma once

// Helpers shared by the parts of AppState (state*.cpp); nothing outside them includes this.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/module_tree.h"
#include "core/storage/fiche.h"
#include "core/text/values.h"

namespace korvane::state_internal {

inline std::vector<std::string> texts_of(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// `name` with its leading `old` replaced by `new_name`, when it lies inside `old`.
inline std::string renamed_inside(const std::string& name, std::string_view old, std::string_view new_name) {
  if (!is_inside(name, old)) return name;
  return std::string(new_name) + name.substr(old.size());
}

}  // namespace korvane::state_internal
