#pragma once

#include <string>

#include "core/storage/fiche.h"

namespace korvane {

// Settings read with a default: a missing key, or a value of another type (a file edited by hand,
// an older version), gives the default instead of an error.
inline std::string config_text(const Json& config, const char* key, const std::string& fallback) {
  if (!config.is_object()) return fallback;
  auto it = config.find(key);
  return it != config.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Truth value of a setting: absent or null gives the default; otherwise what the value means
// (false, 0 and an empty text are false).
inline bool config_bool(const Json& config, const char* key, bool fallback) {
  if (!config.is_object()) return fallback;
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) return fallback;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return !it->get<std::string>().empty();
  return !it->empty();
}

}  // namespace korvane
