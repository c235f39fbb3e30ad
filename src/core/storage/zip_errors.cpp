/*
 * Turns libzip and errno codes into short French texts. A bare libzip code goes through one switch
 * that gives related codes the same wording, such as every kind of write failure. A zip_error_t
 * starts from that same text, then gains a detail in brackets when its second code has something
 * useful to add.
 */
#include "core/storage/zip_errors.h"

#include <zlib.h>

#include <cerrno>

#include "core/storage/files.h"

namespace korvane {

std::string system_error_text(int code) {
  return file_error_text(std::error_code(code, std::generic_category()));
}

std::string zip_error_text(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return "ce n'est pas une archive ZIP";
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
      return "archive ZIP incohérente ou abîmée";
    case ZIP_ER_ZLIB:
      return "données compressées abîmées";
    case ZIP_ER_NOENT:
      return "fichier introuvable";
    case ZIP_ER_OPEN:
      return "fichier impossible à ouvrir";
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
      return "erreur de lecture du fichier";
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
      return "erreur d'écriture du fichier";
    case ZIP_ER_MEMORY:
      return "mémoire insuffisante";
    case ZIP_ER_MULTIDISK:
      return "archive en plusieurs parties";
    case ZIP_ER_COMPNOTSUPP:
      return "méthode de compression inconnue";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return "archive chiffrée";
    default:
      // Codes without a wording of their own stay identifiable by number: 10 gives "erreur ZIP n°
      // 10".
      return "erreur ZIP n° " + std::to_string(code);
  }
}

std::string zip_error_text(zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  std::string text = zip_error_text(code);
  const int detail = zip_error_code_system(error);
  // The type says how to read `detail`: as an errno value or as a zlib code. The same number means
  // different things in each, so it is never translated without this check.
  switch (zip_error_system_type(error)) {
    case ZIP_ET_SYS:
      if (detail != 0) text += " (" + system_error_text(detail) + ")";
      break;
    case ZIP_ET_ZLIB:
      // zlib only says how the stream is broken; the student needs to know that it is.
      if (detail == Z_MEM_ERROR) text += " (mémoire insuffisante)";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace korvane
