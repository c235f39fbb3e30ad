/*
 * Turns an exception into a French sentence by testing its dynamic type, from the program's own
 * errors down to a general fallback.
 */
#include "core/error.h"

#include <filesystem>
#include <ios>
#include <new>

namespace korvane {

std::string shown_message(const std::exception& e) {
  if (dynamic_cast<const Error*>(&e)) return e.what();
  // Standard containers throw length_error when asked to grow past their limit, so it is told as a
  // lack of memory too.
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
    return "La mémoire ne suffit pas pour cette opération.";
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    return fs->path1().empty() ? std::string("Opération impossible sur un fichier.")
                               : "Opération impossible sur le fichier « " + fs->path1().string() + " ».";
  if (dynamic_cast<const std::ios_base::failure*>(&e)) return "Lecture ou écriture de fichier impossible.";
  return "Erreur inattendue du programme.";
}

}  // namespace korvane
