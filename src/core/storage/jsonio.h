#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane {

// Today's local calendar day as "YYYY-MM-DD", read from the clock at every call.
std::string today_str();

// Writes the whole file so that the disk holds either the complete old file or the complete new
// one: the text (see json_format.h) is serialised first, written to a ".tmp_*.json" file created
// exclusively beside the target, synced to the device and renamed over the target. Throws
// korvane::Error (FileError for the file system) and leaves the target as it was.
void atomic_write_json(const std::string& path, const Json& obj);
void atomic_write_json(const std::string& path, const ModuleCollection& data);

// The value read from `path`, and no error; (`default_value`, no error) when nothing exists at
// `path`; (`default_value`, the message) when the file cannot be read, decoded or parsed. Never
// throws.
std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value);

// The cards file read straight into shared records: an empty collection and no error when the file
// is missing or holds JSON that is not an object; an empty collection and the message when it
// cannot be read or parsed, or when a module's value is not a list. Never throws. `threads` as for
// parse_collection.
std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path);
std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path,
                                                                        unsigned threads);

// Copies an unreadable data file aside as <base>.corrompu_<YYYYmmdd_HHMMSS><extension> in its own
// folder, with its content and timestamps; the path of the copy, or no value when copying failed.
std::optional<std::string> backup_corrupt_file(const std::string& path);

}  // namespace korvane
