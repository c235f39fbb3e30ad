/*
 * Checks that an error code turns into the same French text in the system and generic categories,
 * and that a thrown file error joins action, path and reason while keeping its code.
 */
#include "core/storage/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace korvane {
namespace {

TEST(FileErrorText, SpeaksFrenchWhateverTheCategoryOfTheCode) {
  // The system's texts are English ("No space left on device"); errno reaches us in both categories.
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "il n'y a plus de place sur le disque"},
      {EIO, "erreur d'entrée-sortie du disque"},
      {EACCES, "permission refusée"},
      {ENOENT, "fichier ou dossier introuvable"},
      {EDQUOT, "le quota du disque est atteint"},
      {ENOTSUP, "erreur du système n°\u00a0" /* followed by the number */},
  };
  for (const auto& [value, text] : cases)
    for (const std::error_category* category : {&std::system_category(), &std::generic_category()}) {
      const std::string said = file_error_text(std::error_code(value, *category));
      // Only the start is compared, because the fallback text for ENOTSUP goes on with the error
      // number.
      EXPECT_TRUE(said.starts_with(text)) << value << ": " << said;
    }
  try {
    throw_file_error("Lecture impossible de", "/d/x.json", std::error_code(ENOSPC, std::system_category()));
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "Lecture impossible de « /d/x.json »\u00a0: il n'y a plus de place sur le disque");
    // std::errc is a portable condition, so it matches the code although that was built in the
    // system category.
    EXPECT_EQ(e.code(), std::errc::no_space_on_device);
  }
}

}  // namespace
}  // namespace korvane
