/*
 * Checks the older SM-2 grading, which moves a card's interval, repetition and due date, and the
 * short French texts for a number of days. The grading cases parse a fresh card, hand it to
 * srs_apply, and look at both the returned date and the fields changed in place. srs_preview_days
 * is held to the same day counts but must leave its card as it was. The formatting case switches
 * the process-wide C and Qt locales and puts them back at its end.
 */
#include "core/srs/legacy_sm2.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>

#include "core/error.h"
#include "core/storage/json_format.h"
#include "core/text/french.h"

namespace korvane {
namespace {

const QDate DAY(2026, 1, 5);

struct GradeCase {
  const char* name;
  const char* card;
  const char* grade;
  int interval;
  Json repetition;
};

TEST(SrsApply, GradesTheLegacyFields) {
  // Again clears both counters, and hard means one day with a repetition of at least 1. From
  // repetition 2 on, good multiplies the interval by the ease and drops the fraction: 15 * 2.5 =
  // 37.5 gives 37.
  const GradeCase cases[] = {
      {"again resets", R"({"interval":40,"repetition":7,"ease":2.5})", "again", 0, 0},
      {"hard keeps a repetition above 1", R"({"interval":40,"repetition":5})", "hard", 1, 5},
      {"hard on a new card", R"({})", "hard", 1, 1},
      {"good on a new card", R"({"repetition":0})", "good", 1, 1},
      {"good after one", R"({"interval":1,"repetition":1})", "good", 6, 2},
      {"good after two", R"({"interval":6,"repetition":2,"ease":2.5})", "good", 15, 3},
      {"good cuts towards zero", R"({"interval":15,"repetition":3,"ease":2.5})", "good", 37, 4},
      {"good on interval 0", R"({"interval":0,"repetition":2})", "good", 0, 3},
      {"easy on a new card", R"({})", "easy", 4, 1},
      {"easy after one", R"({"interval":1,"repetition":1,"ease":2.5})", "easy", 7, 2},
      {"easy after two", R"({"interval":6,"repetition":2,"ease":2.5})", "easy", 19, 3},
  };
  for (const auto& c : cases) {
    Fiche card = parse_json(c.card);
    // Read before grading, because srs_apply works on this same card and a later look could not
    // tell an added ease from an old one.
    const bool had_ease = card.contains("ease");
    const QDate due = srs_apply(card, c.grade, DAY);
    EXPECT_EQ(due, DAY.addDays(c.interval)) << c.name;
    EXPECT_EQ(card["interval"], c.interval) << c.name;
    EXPECT_EQ(card["repetition"], c.repetition) << c.name;
    EXPECT_EQ(card["due_date"], DAY.addDays(c.interval).toString(Qt::ISODate).toStdString()) << c.name;
    EXPECT_EQ(card.contains("ease"), had_ease) << c.name;  // never written
  }
}

TEST(SrsApply, RefusesUnknownGradesBeforeTouchingTheCard) {
  Fiche card = parse_json(R"({"interval":3,"repetition":2})");
  const Fiche before = card;
  for (const char* grade : {"Good", "", "ok"}) {
    try {
      srs_apply(card, grade, DAY);
      // Reached only if the grade was accepted; "Good" is in the list because grade names are
      // case-sensitive.
      FAIL() << grade;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Note inconnue\u00a0: ") + grade);
    }
  }
  EXPECT_EQ(card, before);
  // The grade is valid here, so the error can only come from the interval being text.
  Fiche text_interval = parse_json(R"({"interval":"3","repetition":2})");
  EXPECT_THROW(srs_apply(text_interval, "good", DAY), Error);
}

TEST(SrsPreviewDays, LeavesTheCardAlone) {
  const Fiche card = parse_json(R"({"interval":6,"repetition":2,"ease":2.5,"due_date":"2026-01-01"})");
  const std::string before = dump_json(card);
  EXPECT_EQ(srs_preview_days(card, "again", DAY), 0);
  EXPECT_EQ(srs_preview_days(card, "hard", DAY), 1);
  EXPECT_EQ(srs_preview_days(card, "good", DAY), 15);
  EXPECT_EQ(srs_preview_days(card, "easy", DAY), 19);
  EXPECT_EQ(srs_preview_days(card, "good"), 15);
  EXPECT_EQ(dump_json(card), before);
}

TEST(FormatDays, ShortFrenchTextsWithACommaUnderAnyLocale) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Copied into a string because a later setlocale call may overwrite the buffer the pointer
  // refers to.
  const std::string c_locale = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");  // a point by default: the texts must not depend on it
  ASSERT_EQ(QLocale().toString(1.5, 'f', 1), "1.5");

  const std::string g = QString(fr::GROUP_SEP).toStdString();
  // Months are 30 days and years 365, starting at exactly those counts. The plural follows the
  // rounded number: 712 / 365 = 1.95 shows as 2,0 and takes "ans", while 711 stays at 1,9 "an".
  const struct {
    double days;
    std::string text;
  } cases[] = {{-3, "Aujourd'hui"},
               {0, "Aujourd'hui"},
               {1, "1 jour"},
               {2, "2 j"},
               {2.5, "2,5 j"},
               {29, "29 j"},
               {30, "1,0 mois"},
               {37.5, "1,2 mois"},
               {45, "1,5 mois"},
               {364, "12,1 mois"},
               {365, "1,0 an"},
               {400, "1,1 an"},
               {711, "1,9 an"},
               {712, "2,0 ans"},
               {730, "2,0 ans"},
               {36500, "100,0 ans"},
               {365e4, "10" + g + "000,0 ans"}};
  for (const auto& c : cases) EXPECT_EQ(format_days(c.days), c.text) << c.days;

  std::setlocale(LC_ALL, c_locale.c_str());
  QLocale::setDefault(saved);
}

}  // namespace
}  // namespace korvane
