/*
 * Checks what is derived from a card's JSON: the due text and its state, the label and colour of
 * its kind, its title, its lowered search text and the image paths that can still be resolved. The
 * due, kind and title tests run tables of inputs and print the JSON concerned when a case fails.
 * The image tests use real files made by touch(), because the result depends on what exists on
 * disk.
 */
#include "core/text/summaries.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/storage/constants.h"

namespace korvane::summaries {
namespace {

// Creates a one-byte file; its folder must already exist. A failed ASSERT leaves only this helper,
// so the calling test records the failure but carries on.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

TEST(Summaries, DueTexts) {
  // A fixed day keeps the expected texts stable whenever the test is run.
  const QDate today(2024, 3, 10);
  struct Case {
    Json due;
    const char* text;
    const char* state;
  };
  // A due value must be a string holding a real date and nothing after it; the number 20240310 and
  // 30 February both count as no date. Month and day may have one digit, so "2024-3-9" is read,
  // but three digits are refused. A late date is shown as day and month without its year. The last
  // case spans 100 years with 24 leap days, hence 36524 days.
  const std::vector<Case> cases = {
      {Json(), "—", "none"},
      {"", "—", "none"},
      {"2024-02-30", "—", "none"},
      {"2024-03-10x", "—", "none"},
      {"2024-03-10\n", "—", "none"},
      {"10/03/2024", "—", "none"},
      {"12024-03-10", "—", "none"},
      {"2024-003-10", "—", "none"},
      {"2024--10", "—", "none"},
      {20240310, "—", "none"},
      {"2024-03-10", "Aujourd'hui", "today"},
      {"2024-3-9", "En retard · 09/03", "late"},
      {"2019-12-31", "En retard · 31/12", "late"},
      {"2024-03-11", "Demain", "future"},
      {"2024-03-22", "Dans 12 j", "future"},
      {"2124-03-10", "Dans 36\u202f524 j", "future"},  // grouped as French writes it
  };
  for (const auto& c : cases) {
    const DueText d = describe_due(c.due, today);
    EXPECT_EQ(d.text.toStdString(), c.text) << c.due.dump();
    EXPECT_EQ(d.state.toStdString(), c.state) << c.due.dump();
  }
  // Without a day given, today is the program clock's.
  DefaultClockScope clock(std::make_shared<ManualClock>(QDateTime(QDate(2031, 7, 9), QTime(8, 0))));
  // The clock now stands at 9 July 2031, so that date is today and the day before is late.
  EXPECT_EQ(describe_due("2031-07-09").state, "today");
  EXPECT_EQ(describe_due("2031-07-08").state, "late");
}

// The type is matched with its exact case: "QCM" in capitals falls back to the plain question
// label, as does a card with no type.
TEST(Summaries, Kinds) {
  const std::vector<std::tuple<Json, const char*, const char*>> cases = {
      {Json{{"type", "image_occlusion"}}, "Occlusion", "#8B5CF6"},
      {Json{{"type", "cloze"}}, "Cloze", "#10B981"},
      {Json{{"type", "diagnostic"}}, "Cas clinique", "#F59E0B"},
      {Json{{"type", "qcm"}}, "QCM", "#EC4899"},
      {Json{{"type", "standard"}}, "Q/R", "#0EA5E9"},
      {Json{{"type", "QCM"}}, "Q/R", "#0EA5E9"},
      {Json::object(), "Q/R", "#0EA5E9"},
  };
  for (const auto& [fiche, label, colour] : cases) {
    EXPECT_EQ(fiche_kind(fiche).label.toStdString(), label) << fiche.dump();
    EXPECT_EQ(fiche_kind(fiche).colour.toStdString(), colour);
  }
}

TEST(Summaries, Titles) {
  // For an image occlusion the answer lines are trimmed, empty ones dropped and the rest joined
  // with a dot; with no answer the title falls back to "Anatomie". Cloze gaps are masked as [...]
  // so that the title does not reveal them, and the leading "[Texte à trous]" line is removed. An
  // answer image is enough to add the picture mark, but an empty image list is not.
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json{{"type", "image_occlusion"},
            {"answer", "  Nerf optique \n\n\r\n Chiasma  \n"},
            {"image_path", "a.png"}},
       "🖼  Nerf optique  ·  Chiasma"},
      {Json{{"type", "image_occlusion"}, {"image_path", "a.png"}}, "🖼  Anatomie"},
      {Json{{"type", "cloze"}, {"question", "Le facteur {{IV}} est le calcium"}},
       "Le facteur [...] est le calcium"},
      {Json{{"type", "cloze"}, {"question", "[Texte à trous]\nLe [...] x"}}, "Le [...] x"},
      {Json{{"type", "standard"}, {"question", Json{{"text", "Deux\nlignes"}, {"styles", Json::array()}}}},
       "Deux lignes"},
      {Json{{"question", "Q"}, {"answer_image_paths", {"r.png"}}}, "🖼  Q"},
      {Json{{"question", "Q"}, {"image_paths", Json::array()}}, "Q"},
      {Json::object(), ""},
  };
  for (const auto& [fiche, want] : cases) EXPECT_EQ(fiche_title(fiche).toStdString(), want) << fiche.dump();
}

TEST(Summaries, Haystacks) {
  // Unlike the title, the search text keeps the word inside a cloze gap, here "iv", without its
  // braces.
  EXPECT_EQ(
      fiche_haystack(Json{{"type", "cloze"}, {"question", "Le facteur {{IV}}\nest"}, {"reponse", "Coag"}}),
      "le facteur iv est coag");
  // The choices follow the answer, and the tags are left out.
  EXPECT_EQ(
      fiche_haystack(Json{{"type", "qcm"},
                          {"question", "Q"},
                          {"reponse", Json{{"text", "Expl"}, {"styles", Json::array()}}},
                          {"choices", {Json{{"text", "Vrai"}, {"correct", true}}, Json{{"text", "Faux"}}}},
                          {"tags", {"Tag"}}}),
      "q expl vrai faux");
  // Only the answer of an image occlusion is used, and its line feed stays.
  EXPECT_EQ(
      fiche_haystack(Json{{"type", "image_occlusion"}, {"question", "ignorée"}, {"answer", "Nerf\nCHIASMA"}}),
      "nerf\nchiasma");
  const QString h = fiche_haystack(Json{{"question", "Épaule"}});
  // Accents are kept here, whereas fold() in the search code removes them.
  EXPECT_TRUE(h.contains(QStringLiteral("épaule")));
  EXPECT_FALSE(h.contains(QStringLiteral("epaule")));
  // With question and answer both empty, the space that joins them remains.
  EXPECT_EQ(fiche_haystack(Json::object()), " ");
}

// Lowering by runs gives what Qt gives for the whole text: every character of the first plane,
// among Latin-1 neighbours and beside another, and texts where the lowered length changes.
TEST(Summaries, LowerCaseIsQtsLowerCase) {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    // A surrogate is only half of a character, so it is not tested alone.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const QString one = QString(QChar(char16_t(c)));
    // The character is tried alone, between Latin-1 letters, and next to "Œ", which lies outside
    // Latin-1, so that a switch between kinds of run falls on both sides of it.
    const QString texts[] = {one, QStringLiteral("Éa") + one + QStringLiteral("ÀZ"),
                             one + QStringLiteral("Œ") + one + u'Q'};
    // ASSERT stops at the first mismatch instead of reporting thousands of them.
    for (const QString& text : texts) ASSERT_EQ(summaries::lower_case(text), text.toLower()) << unsigned(c);
  }
  // These texts add what the loop cannot reach, such as the Deseret letters stored as surrogate
  // pairs, and the empty string.
  for (const QString& text : {QStringLiteral("CŒUR 🫀 İSTANBUL ΣΑΣ Ⅻ ẞ Ω — « ÉTIOLOGIE »"),
                              QStringLiteral("𐐀𐐁 Deseret ÀÉ"), QStringLiteral(""), QStringLiteral("déjà")})
    EXPECT_EQ(summaries::lower_case(text), text.toLower()) << text.toStdString();
}

TEST(Summaries, ImagesAreResolvedOrDropped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString images = QDir(dir.path()).filePath("images_stockees");
  ASSERT_TRUE(QDir().mkpath(images));
  const QString here = QDir(dir.path()).filePath("ici.png");
  touch(here);
  // This picture exists only in the image folder, so its old stored paths can be resolved by file
  // name alone.
  touch(QDir(images).filePath("deplacee.png"));
  // Folders named like pictures, at the stored place and in the image folder: never shown.
  const QString folder = QDir(dir.path()).filePath("dossier.png");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(QDir(images).filePath("planche.png")));

  const Json fiche{
      {"image_paths",
       {here.toStdString(), "/ancien/dossier/deplacee.png", "C:\\Users\\x\\deplacee.png", "/nulle/part.png",
        "", "pack://abc/img.png", 3, folder.toStdString(), "/ancien/planche.png"}},
      {"image_path", "ignoree.png"},
      {"answer_image_paths", {"pack://p/r.png", "/manquante.png"}}};
  const QString moved = QDir(images).filePath("deplacee.png");
  // Two stored paths lead to the same moved file, and both stay: duplicates are not merged and the
  // stored order is kept.
  EXPECT_EQ(question_images(fiche, images), (QStringList{here, moved, moved, "pack://abc/img.png"}));
  EXPECT_EQ(answer_images(fiche, images), (QStringList{"pack://p/r.png"}));

  // An empty image_paths list gives way to the single image_path.
  const Json fallback{{"image_paths", Json::array()}, {"image_path", here.toStdString()}};
  EXPECT_EQ(question_images(fallback, images), QStringList{here});
  EXPECT_TRUE(answer_images(fallback, images).isEmpty());
  EXPECT_TRUE(question_images(Json::object(), images).isEmpty());
}

TEST(Summaries, StudentsImageFolderByDefault) {
  // With no folder passed, the lookup uses IMAGES_DIR(), so the file is put there; touch() needs
  // that folder to exist by then.
  const QString images = QString::fromStdString(IMAGES_DIR());
  touch(QDir(images).filePath("dans_le_dossier.png"));
  const Json fiche{{"image_path", "D:\\ancien\\dans_le_dossier.png"},
                   {"answer_image_paths", {"/x/dans_le_dossier.png"}}};
  EXPECT_EQ(question_images(fiche), QStringList{QDir(images).filePath("dans_le_dossier.png")});
  EXPECT_EQ(answer_images(fiche), QStringList{QDir(images).filePath("dans_le_dossier.png")});
}

}  // namespace
}  // namespace korvane::summaries
