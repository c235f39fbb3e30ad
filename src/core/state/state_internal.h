#pragma once

// Helpers shared by the parts of AppState (state*.cpp); nothing outside them includes this.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/module_tree.h"
#include "core/storage/fiche.h"
#include "core/text/values.h"

namespace korvane::state_internal {

// A whole number from a stored value: numbers are cut toward zero, truth values give 1 and 0, a
// text is read by the text unit's whole-number reader; beyond 64 bits there is no number.
inline std::optional<long long> whole_number(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (v.is_string()) return text::read_whole(v.get_ref<const std::string&>());
  return std::nullopt;
}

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
