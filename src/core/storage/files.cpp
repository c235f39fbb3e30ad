/*
 * Turns operating system failures into French messages and FileErrors, and handles paths and names
 * as text. The throwing helpers form a chain: throw_errno wraps the current errno,
 * throw_file_error builds the message around file_error_text and throws it with the code.
 * rename_without_replacing returns its error instead of throwing and relies on entry_exists only
 * when the system cannot do an exclusive rename. last_path_component and split_extension return
 * views into their argument, so that text must outlive the result.
 */
#include "core/storage/files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace korvane {

std::string file_error_text(std::error_code code) {
  // The system's own texts are English: the student reads these instead.
  static const std::pair<std::errc, const char*> texts[] = {
      {std::errc::no_space_on_device, "il n'y a plus de place sur le disque"},
      {std::errc::filename_too_long, "le nom est trop long"},
      {std::errc::file_too_large, "le fichier est trop volumineux"},
      {std::errc::permission_denied, "permission refusée"},
      {std::errc::operation_not_permitted, "opération non permise"},
      {std::errc::read_only_file_system, "le disque est en lecture seule"},
      {std::errc::no_such_file_or_directory, "fichier ou dossier introuvable"},
      {std::errc::not_a_directory, "un élément du chemin n'est pas un dossier"},
      {std::errc::is_a_directory, "c'est un dossier"},
      {std::errc::file_exists, "le fichier existe déjà"},
      {std::errc::directory_not_empty, "le dossier n'est pas vide"},
      {std::errc::too_many_symbolic_link_levels, "trop de liens symboliques à suivre"},
      {std::errc::io_error, "erreur d'entrée-sortie du disque"},
      {std::errc::too_many_files_open, "trop de fichiers ouverts"},
      {std::errc::too_many_files_open_in_system, "trop de fichiers ouverts"},
      {std::errc::cross_device_link, "les deux emplacements sont sur des disques différents"},
      {std::errc::device_or_resource_busy, "le fichier est occupé"},
      {std::errc::text_file_busy, "le fichier est occupé"},
      {std::errc::resource_unavailable_try_again, "le fichier n'est pas disponible pour le moment"},
      {std::errc::invalid_argument, "opération impossible sur ce fichier"},
      {std::errc::not_enough_memory, "mémoire insuffisante"},
  };
  // Comparing with a std::errc goes through the portable condition, so the same errno matches
  // whether it came in the system or the generic category.
  for (const auto& [errc, text] : texts)
    if (code == errc) return text;
  const bool from_errno =
      code.category() == std::system_category() || code.category() == std::generic_category();
  // std::errc has no value for an exceeded quota, so the raw number is compared, which means
  // EDQUOT only in the two errno categories.
  if (from_errno && code.value() == EDQUOT) return "le quota du disque est atteint";
  return "erreur du système n°\u00a0" + std::to_string(code.value());
}

void throw_file_error(std::string_view what, std::string_view path, std::error_code code) {
  std::string message;
  message.append(what).append(" « ").append(path).append(" »\u00a0: ").append(file_error_text(code));
  throw FileError(message, code);
}

void throw_errno(std::string_view what, std::string_view path) {
  // errno is captured here, before the message is built, since the allocations there could change
  // it.
  throw_file_error(what, path, std::error_code(errno, std::system_category()));
}

std::string_view last_path_component(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::pair<std::string_view, std::string_view> split_extension(std::string_view filename) {
  const auto dot = filename.rfind('.');
  const auto first_other = filename.find_first_not_of('.');
  // With "..x" the last dot is at 1 and the first other character at 2, so the whole name is the
  // stem; "a.b.png" has its last dot at 3 and is cut there.
  if (dot == std::string_view::npos || first_other == std::string_view::npos || dot < first_other)
    return {filename, {}};
  return {filename.substr(0, dot), filename.substr(dot)};
}

std::error_code rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  // EINVAL and ENOSYS lead to the fallback; other errors, EEXIST for a taken name included, go
  // straight back to the caller.
  if (error != EINVAL && error != ENOSYS) return std::error_code(error, std::generic_category());
  // A file system that cannot promise it (some network and removable ones): the name is looked at
  // first, which leaves only a narrow race.
  if (entry_exists(to)) return std::make_error_code(std::errc::file_exists);
  // Plain rename replaces an existing file silently, so the check above must come first.
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return std::error_code(errno, std::generic_category());
}

bool entry_exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow the link, and a look that fails for another reason gives a type
  // other than not_found, hence true.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

std::string absolute_path(std::string_view path) {
  namespace fs = std::filesystem;
  fs::path p = fs::absolute(fs::path(path)).lexically_normal();
  // Normalising keeps a final separator: "/a/../b/" becomes "/b/", then "/b" below. The size test
  // keeps the root "/" whole.
  std::string out = p.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace korvane
