#include "core/anki/report.h"

#include <gtest/gtest.h>

namespace korvane::anki {
namespace {

TEST(AnkiReport, SummaryLines) {
  EXPECT_EQ(ImportReport().summary(), QString::fromUtf8("🎉 0 fiche(s) lue(s)"));

  ImportReport r;
  r.counts["standard"] = 3;
  r.counts["image_occlusion"] = 2;
  r.images_reused = 4;
  for (int i = 1; i <= 8; ++i) r.add_missing(QString("m%1.png").arg(i));
  r.add_missing("m1.png");
  r.add_unsupported("a.svg");
  r.add_unsupported("a.svg");
  r.io_skipped = {"x", "y", "x", "z", "w"};
  r.sounds_ignored = 2;
  r.rows_failed = {{3, "boom"}};
  EXPECT_EQ(r.summary(),
            QString::fromUtf8("🎉 5 fiche(s) lue(s)\n"
                              "    (3 classique(s), 2 image occlusion)\n"
                              "🖼️ Images : 0 copiée(s), 4 déjà présente(s)\n"
                              "⚠️ 8 image(s) introuvable(s) : m1.png, m2.png, m3.png, m4.png, m5.png, "
                              "m6.png … (+2 autres)\n"
                              "⚠️ 1 image(s) SVG non supportée(s)\n"
                              "⚠️ 5 carte(s) d'occlusion ignorée(s) : x / y / z\n"
                              "🔇 2 son(s) ignoré(s)\n"
                              "❌ 1 ligne(s) illisible(s)"));

  ImportReport six;
  for (int i = 1; i <= 6; ++i) six.add_missing(QString("m%1").arg(i));
  six.add_missing("M1");
  six.counts["cloze"] = 1;
  EXPECT_EQ(six.summary().split('\n')[1], "    (1 texte(s) à trous)");
  EXPECT_TRUE(six.summary().endsWith(QString::fromUtf8(" : m1, m2, m3, m4, m5, m6 … (+1 autres)")));
  six.missing_images.removeLast();
  EXPECT_TRUE(six.summary().endsWith(": m1, m2, m3, m4, m5, m6"));

  ImportReport sounds;
  sounds.sounds_ignored = 1;
  EXPECT_EQ(sounds.summary(), QString::fromUtf8("🎉 0 fiche(s) lue(s)\n🔇 1 son(s) ignoré(s)"));
}

}  // namespace
}  // namespace korvane::anki
