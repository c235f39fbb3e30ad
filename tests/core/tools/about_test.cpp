/*
 * Checks the terms, version and help texts. read_terms gives a file's text as it stands, less one
 * leading byte order mark, and turns to TERMS_FALLBACK when the file cannot be read or is not
 * valid UTF-8. version_line and HELP_HTML are checked for their wording.
 */
#include "core/tools/about.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "core/storage/constants.h"

namespace korvane {
namespace {

TEST(Terms, FileTextShownAsItStandsWithoutItsMark) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("conditions_utilisation.txt").toStdString();
  const QString fallback = QString::fromUtf8(TERMS_FALLBACK);
  // The literals are split after \xBF because a hex escape takes every hex digit that follows, and
  // the A of the text is one.
  struct Case {
    const char* what;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"plain", "Article 1 — Objet\n", QStringLiteral("Article 1 — Objet\n")},
      {"mark dropped",
       "\xEF\xBB\xBF"
       "Article 1 — Objet\n",
       QStringLiteral("Article 1 — Objet\n")},
      {"only the first mark",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "A",
       QString(QChar(0xFEFF)) + "A"},
      {"blank lines and spaces kept", "\n\n  Article 1  \n\n", QStringLiteral("\n\n  Article 1  \n\n")},
      {"empty file", "", QString()},
      {"not UTF-8", "Conditions g\xE9n\xE9rales\n", fallback},
      {"cut in a character", "Caf\xC3", fallback},
  };
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before read_terms opens the file; truncation drops the previous case.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    // An empty file is valid and shows as empty text, not as the fallback; a null QString equals
    // an empty one.
    EXPECT_EQ(read_terms(path), c.shown) << c.what;
  }
}

TEST(Terms, UnreadablePlacesGiveTheFallback) {
  QTemporaryDir dir;
  const QString fallback = QString::fromUtf8(TERMS_FALLBACK);
  EXPECT_EQ(read_terms(dir.filePath("absent.txt").toStdString()), fallback);
  EXPECT_EQ(read_terms(dir.path().toStdString()), fallback);  // a folder in its place
  EXPECT_EQ(read_terms(""), fallback);
}

TEST(AboutTexts, VersionLineAndHelpSections) {
  EXPECT_EQ(version_line(), QStringLiteral("Version ") + APP_VERSION);
  // The four sections in their order, each a level-3 heading.
  const QString html = QString::fromUtf8(HELP_HTML);
  QStringList headings;
  // The lazy .*? stops at the nearest closing tag; a greedy one could join headings that share a
  // line.
  QRegularExpression h3(QStringLiteral("<h3>(.*?)</h3>"));
  for (auto it = h3.globalMatch(html); it.hasNext();) headings << it.next().captured(1);
  EXPECT_EQ(headings, QStringList({"📌 Modules et sous-modules", "🧭 Mode Exploration libre",
                                   "🧠 Répétition espacée (SRS)", "⌨️ Raccourcis utiles"}));
  for (const char* bold : {"Page d'accueil", "Tableau de bord", "mot-clé actif", "filtre du tableau"})
    EXPECT_TRUE(html.contains(QStringLiteral("<b>") + QString::fromUtf8(bold) + QStringLiteral("</b>")))
        << bold;
}

}  // namespace
}  // namespace korvane
