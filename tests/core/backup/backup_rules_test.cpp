/*
 * Checks the backup rules that need no archive: how many automatic archives to keep, which names
 * to delete, and the French texts shown about a backup. Inputs are plain JSON values and strings,
 * so nothing on the disk is touched. Much of it is about values of the wrong kind, which must end
 * in a default or a question mark and not in an exception.
 */
#include "core/backup/backup_rules.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A whole number above zero is taken, also when written as the text "7" or the float 10.0. Zero,
// negatives, fractions, booleans, null, words and a configuration that is no map give the default
// of 14.
TEST(AutoBackupKeep, NeverLetsABadValueDeleteEverything) {
  struct Case {
    Json config;
    int keep;
  } cases[] = {
      {Json::object(), 14},
      {{{"auto_backup_keep", 30}}, 30},
      {{{"auto_backup_keep", "7"}}, 7},
      {{{"auto_backup_keep", 10.0}}, 10},
      {{{"auto_backup_keep", 0}}, 14},
      {{{"auto_backup_keep", -3}}, 14},
      {{{"auto_backup_keep", "0"}}, 14},
      {{{"auto_backup_keep", "beaucoup"}}, 14},
      {{{"auto_backup_keep", 2.5}}, 14},
      {{{"auto_backup_keep", nullptr}}, 14},
      {{{"auto_backup_keep", true}}, 14},
      {Json::array(), 14},
  };
  for (const auto& c : cases) EXPECT_EQ(auto_backup_keep(c.config), c.keep) << c.config.dump();
}

TEST(ArchivesToDelete, NamesOnlyTheOldestAutomaticArchives) {
  std::vector<std::string> names = {"fiches_2025-03-02.zip",
                                    "notes.txt",
                                    "fiches_2025-03-01.zip",
                                    "fiches_2025-03-03.zip",
                                    "Sollvanta_sauvegarde_2025-01-01.zip",
                                    "fiches_2025-03-04.zip.tmp"};
  // Three names have the automatic form. With 2 kept, the oldest by date goes, whatever the order
  // of the list. The notes, the backup made by hand and the ".tmp" file are neither counted nor
  // named.
  EXPECT_EQ(archives_to_delete(names, 2), std::vector<std::string>{"fiches_2025-03-01.zip"});
  EXPECT_TRUE(archives_to_delete(names, 14).empty());
  // Asking for 0 still spares the newest, the one of 2025-03-03.
  EXPECT_EQ(archives_to_delete(names, 0),
            (std::vector<std::string>{"fiches_2025-03-01.zip", "fiches_2025-03-02.zip"}));
}

// Counts of an archive's record: the word agrees, the digits group, and whatever else an archive
// holds shows as unknown.
TEST(BackupTexts, ArchiveCountsAgreeWithTheirNumber) {
  // The narrow no-break space that French uses between groups of three digits.
  const std::string g = "\u202f";
  const struct {
    Json value;
    std::string text;
  } cases[] = {{0, "0 image"},       {1, "1 image"},
               {2, "2 images"},      {1234, "1" + g + "234 images"},
               {"3", "3 images"},    {" 1 ", "1 image"},
               {-1, "? images"},     {"beaucoup", "? images"},
               {Json(), "? images"}, {Json::array({1}), "? images"}};
  for (const auto& c : cases)
    EXPECT_EQ(archive_count({{"nb_images", c.value}}, "nb_images", u"image"), c.text) << c.value.dump();
  // The last argument replaces an unknown count, here an absent one and, on the next line, the
  // text "?".
  EXPECT_EQ(archive_count(Json::object(), "nb_images", u"image", 0), "0 image");
  EXPECT_EQ(archive_count({{"nb_images", "?"}}, "nb_images", u"image", 0), "0 image");
  EXPECT_EQ(archive_count(Json::array(), "nb_images", u"image"), "? images");
}

TEST(BackupTexts, ProgressAndReports) {
  EXPECT_EQ(backup_progress_status(40, 1234), "40 / 1\u202f234 fichiers");
  EXPECT_EQ(default_backup_name("2025-03-04"), "Sollvanta_sauvegarde_2025-03-04.zip");
  EXPECT_EQ(auto_archive_name("2025-03-04"), "fiches_2025-03-04.zip");

  // Sizes are shown in whole units: 1.5 × 1048576 bytes reads 2 Mo, while the 38 × 1024 further
  // down stays below a megabyte and reads 38 Ko.
  EXPECT_EQ(
      full_backup_done_text({{"fiches", 12}, {"images", 3}, {"taille", 1.5 * 1048576}}, "/x/s.zip"),
      "✅ Sauvegarde terminée\u00a0: 12 fiches, 3 images (2 Mo).\n\n/x/s.zip\n\nGardez ce fichier en lieu sûr "
      "(clé USB, Drive). Les packs achetés n'y sont pas\u00a0: seule votre progression est gardée ; sur un "
      "nouvel ordinateur, réimportez-les.");
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this sentence. The count of images is absent from the record and shows as "?".
  EXPECT_EQ(
      restore_confirm_text({{"date", "2025-03-04 10:20"}, {"nb_fiches", 12}})
          .rfind("Sauvegarde du mardi 4 mars 2025 à 10 h 20\u00a0: 12 fiches, ? images.\n\nVos fiches", 0),
      0u);
  EXPECT_EQ(restore_confirm_text(Json::object()).rfind("Sauvegarde du ?\u00a0: ? fiches, ? images.", 0), 0u);
  EXPECT_EQ(full_backup_done_text({{"fiches", 1}, {"images", 1}, {"taille", 38 * 1024}}, "/x/s.zip")
                .rfind("✅ Sauvegarde terminée\u00a0: 1 fiche, 1 image (38 Ko).\n\n", 0),
            0u);
  // A date without a time is not in the form that gets spelt out, so it is shown as it stands.
  EXPECT_EQ(restore_confirm_text({{"date", "2025-03-04"}, {"nb_fiches", 1}, {"nb_images", 1}})
                .rfind("Sauvegarde du 2025-03-04\u00a0: 1 fiche, 1 image.\n\n", 0),
            0u);
  EXPECT_EQ(restore_done_text("/d/avant"),
            "✅ Sauvegarde restaurée. Sollvanta va redémarrer.\n\nCopie de sécurité des anciens "
            "fichiers\u00a0:\n/d/avant");
}

TEST(BackupTexts, ErrorIsCutToThreeHundredCharacters) {
  std::string long_error;
  for (int i = 0; i < 1000; ++i) long_error += "é";
  std::string cut = auto_backup_error_text(long_error);
  // The limit counts characters, not bytes: the 2000 bytes of input come down to 600, where a
  // limit in bytes would have left 300.
  EXPECT_EQ(cut.size(), 600u);  // 300 characters of two bytes each, none split
  EXPECT_EQ(auto_backup_error_text("court"), "court");
}

}  // namespace
}  // namespace korvane
