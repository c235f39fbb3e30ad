/*
 * Checks the French text that an import report shows at its end. Each test fills the fields and
 * counters of an ImportReport by hand, or through its add methods, which drop duplicates, and then
 * compares the text built from them. The expected strings fix the order of the lines, singular and
 * plural forms, and the limits after which names, line numbers and reasons are cut short.
 */
#include "core/anki/report.h"

#include <gtest/gtest.h>

namespace korvane::anki {
namespace {

TEST(AnkiReport, SummaryLines) {
  // An empty report is the headline alone: a line with nothing to tell is left out.
  EXPECT_EQ(ImportReport().summary(), QString::fromUtf8("🎉 0 fiche lue"));

  ImportReport r;
  r.counts["standard"] = 3;
  r.counts["image_occlusion"] = 2;
  r.images_reused = 4;
  for (int i = 1; i <= 8; ++i) r.add_missing(QString("m%1.png").arg(i));
  // Already listed, so the count stays at 8: six names are shown and two are counted.
  r.add_missing("m1.png");
  r.add_unsupported("a.svg");
  r.add_unsupported("a.svg");
  // Set directly, so the repeated "x" stays: the summary counts five entries but shows three
  // different reasons.
  r.io_skipped = {"x", "y", "x", "z", "w"};
  r.sounds_ignored = 2;
  r.rows_failed = {{3, "boom"}};
  r.rows_refused = {{1, "question vide"}, {2, "aucun masque exploitable"},
                    {4, "question vide"}, {5, "question vide"},
                    {6, "question vide"}, {7, "question vide"},
                    {9, "question vide"}};
  EXPECT_EQ(r.summary(),
            QString::fromUtf8("🎉 5 fiches lues\n"
                              "    (3 classiques, 2 occlusions d'image)\n"
                              "🖼️ Images\u00a0: 0 copiée, 4 déjà présentes\n"
                              "⚠️ 8 images introuvables\u00a0: m1.png, m2.png, m3.png, m4.png, m5.png, "
                              "m6.png … (+2 autres)\n"
                              "⚠️ 1 image SVG non supportée\n"
                              "⚠️ 5 cartes d'occlusion ignorées\u00a0: x / y / z\n"
                              "🔇 2 sons ignorés\n"
                              "❌ 7 lignes refusées\n"
                              "    question vide\u00a0: lignes 1, 4, 5, 6, 7, …\n"
                              "    aucun masque exploitable\u00a0: ligne 2\n"
                              "❌ 1 ligne illisible\n"
                              "    boom\u00a0: ligne 3"));
  // What follows the figures by kind, as the import's closing message shows it after its own.
  EXPECT_EQ(r.details(), r.summary().section('\n', 2));

  // Past four reasons, the others are counted.
  ImportReport many;
  // Six different reasons, one line each: four are written out and the last two are counted.
  for (int i = 1; i <= 6; ++i) many.rows_refused.emplace_back(i, QString("motif %1").arg(i));
  EXPECT_TRUE(
      many.summary().endsWith(QString::fromUtf8("    motif 4\u00a0: ligne 4\n    … (+2 autres motifs)")))
      << many.summary().toStdString();

  ImportReport one_io;
  one_io.counts["image_occlusion"] = 1;
  // Index 1 is the second line, where the cards are split by kind.
  EXPECT_EQ(one_io.summary().split('\n')[1], QString::fromUtf8("    (1 occlusion d'image)"));

  ImportReport six;
  for (int i = 1; i <= 6; ++i) six.add_missing(QString("m%1").arg(i));
  // Names are compared with case, so "M1" is a seventh picture and not a repeat of "m1".
  six.add_missing("M1");
  six.counts["cloze"] = 1;
  EXPECT_EQ(six.summary().split('\n')[1], "    (1 texte à trous)");
  EXPECT_TRUE(six.summary().endsWith(QString::fromUtf8("\u00a0: m1, m2, m3, m4, m5, m6 … (+1 autres)")));
  six.missing_images.removeLast();
  // Exactly six names fit, so there is no ellipsis and no count of others.
  EXPECT_TRUE(six.summary().endsWith(": m1, m2, m3, m4, m5, m6"));

  ImportReport sounds;
  sounds.sounds_ignored = 1;
  EXPECT_EQ(sounds.summary(), QString::fromUtf8("🎉 0 fiche lue\n🔇 1 son ignoré"));
}

// A picture pasted into a field comes as a data address of many kilobytes: it is named by its kind,
// pictures named alike are counted once, and only pictures named by a file are worth a folder.
TEST(AnkiReport, PicturesAreNamedShortly) {
  // 158 characters. The shown form keeps the first 36 and the last 43 around an ellipsis, 80 in
  // total, so the end of the file name stays readable.
  const QString long_name = QString(150, 'a') + "_fin.png";
  // The "data:" prefix is recognised in either case, and the kind is the subtype without its
  // suffix: svg+xml gives SVG. With no usable subtype the kind is left out. File names and web
  // addresses stay as they are.
  const struct {
    QString name;
    QString shown;
  } names[] = {
      {"data:image/jpeg;base64," + QString(13000, 'Q'), QString::fromUtf8("image intégrée au texte (JPEG)")},
      {"DATA:image/svg+xml;utf8,<svg/>", QString::fromUtf8("image intégrée au texte (SVG)")},
      {"data:image/png,", QString::fromUtf8("image intégrée au texte (PNG)")},
      {"data:xx", QString::fromUtf8("image intégrée au texte")},
      {"data:image/;base64,AAAA", QString::fromUtf8("image intégrée au texte")},
      {"photo 1.png", "photo 1.png"},
      {"https://exemple.org/coupe.png", "https://exemple.org/coupe.png"},
      {long_name, QString(36, 'a') + QString::fromUtf8("…") + long_name.right(43)},
  };
  // Only the start of the name goes into a failure message, since the first one has over 13,000
  // characters.
  for (const auto& n : names) EXPECT_EQ(shown_picture_name(n.name), n.shown) << n.name.left(30).toStdString();

  ImportReport r;
  // Seven different addresses, so all seven are kept, but they share one shown name.
  for (int i = 1; i <= 7; ++i) r.add_missing(QString("data:image/jpeg;base64,%1").arg(i));
  for (int i = 1; i <= 7; ++i) r.add_missing(QString("m%1.png").arg(i));
  r.add_missing("http://exemple.org/x.png");
  r.add_missing("HTTPS://exemple.org/y.png");
  // The total counts pictures, 7 + 7 + 2 = 16, while the limit of six applies to shown names: the
  // JPEG name and m1 to m5. The four others are m6, m7 and the two web addresses.
  EXPECT_EQ(r.details(),
            QString::fromUtf8("⚠️ 16 images introuvables\u00a0: image intégrée au texte (JPEG) (×7), "
                              "m1.png, m2.png, m3.png, m4.png, m5.png … (+4 autres)"));
  // Web addresses are left out whatever their case, and so are pasted pictures: looking in a
  // folder could not find them.
  EXPECT_EQ(r.missing_files(),
            QStringList({"m1.png", "m2.png", "m3.png", "m4.png", "m5.png", "m6.png", "m7.png"}));
}

// The bytes of a UTF-8 export that were not UTF-8 are told, so that the student checks their accents.
TEST(AnkiReport, OddBytesOfAUtf8Export) {
  ImportReport r;
  r.odd_bytes = 1;
  EXPECT_EQ(r.summary(),
            QString::fromUtf8("🎉 0 fiche lue\n⚠️ 1 caractère hors UTF-8, lu en Windows-1252"));
  // The plural changes both the noun and the participle, "caractères" and "lus".
  r.odd_bytes = 3;
  EXPECT_EQ(r.summary(),
            QString::fromUtf8("🎉 0 fiche lue\n⚠️ 3 caractères hors UTF-8, lus en Windows-1252"));
}

}  // namespace
}  // namespace korvane::anki
