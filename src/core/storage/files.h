#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/error.h"

namespace korvane {

// A failure of the file system, carrying the operating system's code beside the message.
class FileError : public Error {
 public:
  FileError(const std::string& message, std::error_code code) : Error(message), code_(code) {}
  std::error_code code() const { return code_; }

 private:
  std::error_code code_;
};

// The French text of a file system failure's code ("il n'y a plus de place sur le disque").
std::string file_error_text(std::error_code code);
// Throws a FileError for the failed operation `what` on `path`, with the French text of `code`.
[[noreturn]] void throw_file_error(std::string_view what, std::string_view path, std::error_code code);
// The same for the current errno.
[[noreturn]] void throw_errno(std::string_view what, std::string_view path);

// The last component of a path: what follows the last "/" or "\" (stored paths may come from
// Windows).
std::string_view last_path_component(std::string_view path);

// Splits a file name at its last dot into stem and extension (the extension keeps its dot).
// Leading dots do not count: ".png" and "..x" have no extension; "a.b.png" gives "a.b", ".png".
std::pair<std::string_view, std::string_view> split_extension(std::string_view filename);

// Renames `from` to `to` unless something stands at `to` already (then file_exists); the error, or
// none.
std::error_code rename_without_replacing(const std::string& from, const std::string& to);

// Whether anything stands at `path`, a symbolic link that leads nowhere included. Only "no such
// entry" counts as nothing: an entry the system cannot look at may well hold a file.
bool entry_exists(const std::string& path);

// The absolute form of a path: joined to the current folder when relative, "." and ".." resolved
// by name (links are not followed), no trailing separator.
std::string absolute_path(std::string_view path);

}  // namespace korvane
