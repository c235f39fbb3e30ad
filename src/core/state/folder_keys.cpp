/*
 * Builds sidebar folder keys by plain concatenation and splits them again, which gives back the
 * same parts only while the module name holds no separator.
 */
#include "core/state/folder_keys.h"

#include <algorithm>

namespace korvane {

std::string folder_key(std::string_view name) {
  std::string key(FOLDER_PREFIX);
  key += name;
  return key;
}

bool is_folder_key(std::string_view key) {
  return key.starts_with(FOLDER_PREFIX);
}

std::string folder_name(std::string_view key) {
  // The min keeps substr from throwing on a key shorter than the prefix.
  return std::string(key.substr(std::min(key.size(), FOLDER_PREFIX.size())));
}

std::string mfolder_key(std::string_view module, std::string_view name) {
  std::string key(MFOLDER_PREFIX);
  key += module;
  key += MFOLDER_SEP;
  key += name;
  return key;
}

bool is_mfolder_key(std::string_view key) {
  return key.starts_with(MFOLDER_PREFIX);
}

std::pair<std::string, std::string> mfolder_parts(std::string_view key) {
  std::string_view rest = key.substr(std::min(key.size(), MFOLDER_PREFIX.size()));
  // Only the first separator cuts: a rest of "a\x02b\x02c" gives "a" and "b\x02c".
  size_t cut = rest.find(MFOLDER_SEP);
  if (cut == std::string_view::npos) return {std::string(rest), std::string()};
  return {std::string(rest.substr(0, cut)), std::string(rest.substr(cut + 1))};
}

}  // namespace korvane
