#include "core/storage/files.h"

#include <cerrno>
#include <filesystem>

namespace korvane {

void throw_file_error(std::string_view what, std::string_view path, std::error_code code) {
  std::string message;
  message.append(what).append(" « ").append(path).append(" »\u00a0: ").append(code.message());
  throw FileError(message, code);
}

void throw_errno(std::string_view what, std::string_view path) {
  throw_file_error(what, path, std::error_code(errno, std::system_category()));
}

std::string_view last_path_component(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::pair<std::string_view, std::string_view> split_extension(std::string_view filename) {
  const auto dot = filename.rfind('.');
  const auto first_other = filename.find_first_not_of('.');
  if (dot == std::string_view::npos || first_other == std::string_view::npos || dot < first_other)
    return {filename, {}};
  return {filename.substr(0, dot), filename.substr(dot)};
}

bool entry_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

std::string absolute_path(std::string_view path) {
  namespace fs = std::filesystem;
  fs::path p = fs::absolute(fs::path(path)).lexically_normal();
  std::string out = p.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace korvane
