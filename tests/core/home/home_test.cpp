/*
 * Checks what the home screen shows: first the wording and list heights, which depend only on the
 * arguments given, then the figures counted from an AppState. The text tests compare whole
 * strings, down to the no-break spaces and the plural forms. The state tests use the HomeState
 * fixture: they fill modules with cards through add and set pauses and packs in the state, and the
 * due and forecast functions take the day and the excluded modules as arguments. Due lists keep
 * the order of the module tree until ordered_dues sorts them, and figures has to agree with the
 * separate due_modules and forecast calls.
 */
#include "core/home/home.h"

#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "core/storage/constants.h"

namespace korvane::testing {
namespace {

using namespace korvane::home;

TEST(HomeTexts, FrenchDatesComeFromTheProgramsOwnNames) {
  struct Case {
    QDate d;
    const char* want;
  } cases[] = {
      {QDate(2026, 1, 5), "lundi 5 janvier 2026"},        {QDate(2025, 3, 1), "samedi 1 mars 2025"},
      {QDate(2024, 12, 25), "mercredi 25 décembre 2024"}, {QDate(2025, 8, 31), "dimanche 31 août 2025"},
      {QDate(2026, 2, 10), "mardi 10 février 2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(french_date(c.d).toStdString(), c.want) << c.want;
}

// Both turns are tested on either side: 4 and 5, 17 and 18. Without a name the greeting falls back
// on Docteur.
TEST(HomeTexts, GreetingTurnsAtFiveAndEighteen) {
  struct Case {
    int hour;
    const char* want;
  } cases[] = {{0, "Bonsoir"},  {4, "Bonsoir"},  {5, "Bonjour"}, {12, "Bonjour"},
               {17, "Bonjour"}, {18, "Bonsoir"}, {23, "Bonsoir"}};
  for (const Case& c : cases)
    EXPECT_EQ(greeting(c.hour).toStdString(), std::string(c.want) + " Docteur 👋") << c.hour;
  // The name is kept exactly as given: markup stays text for the label to show.
  EXPECT_EQ(greeting(10, QStringLiteral(" <b>zoé</b>")), QStringLiteral("Bonjour  <b>zoé</b> 👋"));
}

TEST(HomeTexts, DateLineAndCounts) {
  const QDate monday(2025, 3, 3);
  EXPECT_EQ(date_line(monday, 0), QStringLiteral("Lundi 3 mars"));
  EXPECT_EQ(date_line(monday, 1), QStringLiteral("Lundi 3 mars  ·  1 fiche révisée aujourd'hui"));
  EXPECT_EQ(date_line(monday, 12), QStringLiteral("Lundi 3 mars  ·  12 fiches révisées aujourd'hui"));
  EXPECT_EQ(date_line(QDate(2025, 8, 15), 0), QStringLiteral("Vendredi 15 août"));

  struct Case {
    int n;
    const char* streak;
    const char* toast;
    const char* title;
  } cases[] = {
      {0, "0 jour d'affilée", "❄️  0 gel de série utilisé\u00a0: votre série continue\u00a0!",
       "Aujourd'hui"},
      {1, "1 jour d'affilée", "❄️  1 gel de série utilisé\u00a0: votre série continue\u00a0!",
       "Aujourd'hui  ·  1 fiche à réviser"},
      {2, "2 jours d'affilée", "❄️  2 gels de série utilisés\u00a0: votre série continue\u00a0!",
       "Aujourd'hui  ·  2 fiches à réviser"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(streak_text(c.n).toStdString(), c.streak);
    EXPECT_EQ(freeze_toast(c.n).toStdString(), c.toast);
    EXPECT_EQ(today_title(c.n).toStdString(), c.title);
  }
  EXPECT_EQ(gel_text(2), QStringLiteral("❄️ 2"));
  EXPECT_EQ(forecast_text({3, 9}), QStringLiteral("Demain\u00a0: 3  ·  Cette semaine\u00a0: 9"));
}

TEST(HomeTexts, ListHeightsAndTheMoreHint) {
  struct Case {
    int n, row_h, sp;
    int total, h_max, min_normal, min_compact;
  } cases[] = {
      {0, 32, 4, 32, 32, 32, 32},    // the empty list keeps its message row
      {1, 40, 6, 40, 40, 40, 40},    // the minimum never passes the list
      {5, 40, 6, 224, 224, 86, 40},  // five rows: no scrolling
      {6, 32, 4, 212, 176, 68, 32},  // six: five rows shown, the rest scrolls
      {12, 32, 4, 428, 176, 68, 32},
  };
  for (const Case& c : cases) {
    // The total is n rows and the gaps between them: 6 rows of 32 with gaps of 4 give 192 + 20 =
    // 212. The cap is five rows, 160 + 16 = 176, and the minimum two rows, 64 + 4 = 68, or one row
    // when compact.
    const RowsMetrics m = rows_metrics(c.n, c.row_h, c.sp);
    EXPECT_EQ(m.total, c.total) << c.n;
    // An empty list is passed as one row, since its message takes a row's place.
    EXPECT_EQ(rows_max(std::max(1, c.n), m), c.h_max) << c.n;
    EXPECT_EQ(rows_min(m, false), c.min_normal) << c.n;
    EXPECT_EQ(rows_min(m, true), c.min_compact) << c.n;
  }
  EXPECT_EQ(rows_min(RowsMetrics{}, false), 32);  // before any refresh
  EXPECT_EQ(more_hint(false, 7), QString());
  EXPECT_EQ(more_hint(true, 7), QStringLiteral("↓  Faites défiler pour voir les 7 modules"));
  EXPECT_TRUE(is_compact(779));
  EXPECT_FALSE(is_compact(780));
}

TEST(HomeTexts, ExamTitleAndHint) {
  const Exam e{"ECN blanc", "2026-02-01", {"Anatomie"}};
  EXPECT_EQ(exam_title(e, 0), QStringLiteral("ECN blanc  ·  aujourd'hui"));
  EXPECT_EQ(exam_title(e, 1), QStringLiteral("ECN blanc  ·  demain"));
  EXPECT_EQ(exam_title(e, 12), QStringLiteral("ECN blanc  ·  dans 12 jours"));
  EXPECT_EQ(exam_hint(0), QStringLiteral("Tout est retenu\u00a0: continuez vos révisions du jour"));
  EXPECT_EQ(exam_hint(1), QStringLiteral("≈ 1 fiche par jour pour être prêt le jour J"));
  EXPECT_EQ(exam_hint(2), QStringLiteral("≈ 2 fiches par jour pour être prêt le jour J"));

  // An exam without modules is passed over even though it comes first; of the two on the same day,
  // the one listed first wins.
  const std::vector<Exam> exams = {
      {"Sans modules", "2026-01-20", {}}, {"Premier", "2026-01-22", {"A"}}, {"Second", "2026-01-22", {"B"}}};
  ASSERT_NE(shown_exam(exams), nullptr);
  EXPECT_EQ(shown_exam(exams)->nom, "Premier");
  EXPECT_EQ(shown_exam({exams[0]}), nullptr);
}

// Counts past 999 group their digits, and the word after a count agrees with it.
TEST(HomeTexts, CountsGroupTheirDigits) {
  const Exam e{"ECN blanc", "2026-02-01", {"Anatomie"}};
  // The digits are grouped with U+202F, a narrow no-break space, so 12345 can't break across
  // lines. At 1 the exam title says demain and the scroll hint keeps its plural.
  struct Case {
    int n;
    const char *forecast, *review, *exam, *more;
  } cases[] = {
      {1, "Demain\u00a0: 1  ·  Cette semaine\u00a0: 1", "🧠  Réviser (1)", "ECN blanc  ·  demain",
       "↓  Faites défiler pour voir les 1 modules"},
      {2, "Demain\u00a0: 2  ·  Cette semaine\u00a0: 2", "🧠  Réviser (2)", "ECN blanc  ·  dans 2 jours",
       "↓  Faites défiler pour voir les 2 modules"},
      {12345, "Demain\u00a0: 12\u202f345  ·  Cette semaine\u00a0: 12\u202f345",
       "🧠  Réviser (12\u202f345)", "ECN blanc  ·  dans 12\u202f345 jours",
       "↓  Faites défiler pour voir les 12\u202f345 modules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(forecast_text({c.n, c.n}).toStdString(), c.forecast);
    EXPECT_EQ(review_label(c.n).toStdString(), c.review);
    EXPECT_EQ(exam_title(e, c.n).toStdString(), c.exam);
    EXPECT_EQ(more_hint(true, c.n).toStdString(), c.more);
  }
}

// Today is 2026-01-15 in the fixture's clock.
class HomeState : public StateTest {
 protected:
  std::unique_ptr<AppState> st = make();
  void add(const std::string& module, FicheListRef list) { st->data.set(module, std::move(list)); }
};

TEST_F(HomeState, ForecastCountsTomorrowAndTheWeekOnly) {
  // The week runs from tomorrow to the seventh day, the 16th to the 22nd, both included.
  // Tomorrow's card counts in both figures, while a card marked hors_srs counts in neither even
  // with a date inside the week.
  FicheList own = {card({{"due_date", "2026-01-16"}}),  // tomorrow: both
                   card({{"due_date", "2026-01-22"}}),  // seventh day: week only
                   card({{"due_date", "2026-01-23"}}),  // eighth day: neither
                   card({{"due_date", "2026-01-15"}}),  // today: neither
                   card({{"due_date", "2026-01-10"}}),  // late: neither
                   card({{"due_date", "2026-01-17"}, {"hors_srs", true}})};
  FicheRef dateless = card();
  dateless->erase("due_date");
  own.push_back(dateless);
  add("Anatomie", make_fiche_list(own));
  add("Pause", cards(3, {{"due_date", "2026-01-16"}}));
  add("Pack", cards(2, {{"due_date", "2026-01-18"}}));
  st->pack_modules["Pack"] = "p";
  st->config["srs_off"] = {{"modules", {"Pause"}}};
  // Pause's three cards would make tomorrow 4 instead of 1; the excluded set keeps them out. Being
  // in pack_modules doesn't keep a module out.
  const Forecast f = forecast(*st, QDate(2026, 1, 15), st->due_rules().srs_excluded_modules());
  EXPECT_EQ(f.tomorrow, 1);
  EXPECT_EQ(f.week, 4);  // tomorrow's, the seventh day's and the pack's two
}

TEST_F(HomeState, TodayListOrderKeepsTheTreeOrderAmongEquals) {
  add("B", cards(2));
  add("A", cards(5));
  add("A > Cœur", cards(2));
  add("Vide", cards(1, {{"due_date", "2026-03-01"}}));
  add("Pause", cards(4));
  st->config["srs_off"] = {{"modules", {"Pause"}}};
  const Dues dues = due_modules(*st, st->today(), st->due_rules().srs_excluded_modules());
  // Tree order isn't alphabetical here: B stays before A. Vide, with nothing due yet, and Pause,
  // excluded, get no entry instead of a zero.
  const Dues want_tree = {{"B", 2}, {"A", 5}, {"A > Cœur", 2}};
  EXPECT_EQ(dues, want_tree);
  // Sorted by count, highest first, and stable: B and A > Cœur both have 2 and stay in the order
  // they came in.
  const Dues want_ordered = {{"A", 5}, {"B", 2}, {"A > Cœur", 2}};
  EXPECT_EQ(ordered_dues(dues), want_ordered);
  EXPECT_EQ(path_tip("A > Cœur"), QStringLiteral("A › Cœur"));
}

// A collection large enough to be counted on several threads gives, module by module and in the
// tree's order, what counting each module on its own gives; so does the forecast.
TEST_F(HomeState, FiguresOfALargeCollectionMatchEachModuleCountedAlone) {
  const char* dates[] = {"2026-01-10", "2026-01-15", "2026-01-16", "2026-01-20", "2026-01-22", "2026-01-23"};
  std::vector<std::string> names;
  for (int m = 0; m < 60; ++m) {
    // Every third module is a top one and the next two are its sub-modules: 6 gives M6, 7 gives M6
    // > S7 and 8 gives M6 > S8.
    const std::string name =
        m % 3 == 0 ? "M" + std::to_string(m) : "M" + std::to_string(m - m % 3) + " > S" + std::to_string(m);
    FicheList list;
    for (int i = 0; i < 40 + 7 * m; ++i) {
      Json fields = {{"due_date", dates[(i + m) % 6]}};
      if (i % 11 == 0) fields["hors_srs"] = true;
      if (i % 5 == 0) fields["importee"] = true;  // new imported cards: the daily quota applies
      if (i % 13 == 0) fields.erase("due_date");
      list.push_back(card(fields));
    }
    list.push_back(make_fiche(Json("note")));  // not a card
    add(name, make_fiche_list(list));
    names.push_back(name);
  }
  st->config["new_import_per_day"] = 7;
  st->config["srs_off"] = {{"modules", {"M9"}}};
  const NameSet excluded = st->due_rules().srs_excluded_modules();
  size_t total = 0;
  for (const auto& [name, list] : st->data) total += list->size();
  // 60 modules of 40 + 7m cards and one note each make 14,850 entries. Should the data shrink to
  // 4096 or fewer, the test stops here instead of passing on a small collection.
  ASSERT_GT(total, 4096u) << "the collection must be shared out";

  Dues want;
  Forecast ahead;
  for (const std::string& name : st->module_names()) {
    if (const int n = st->due_rules().due_count(name, "2026-01-15", &excluded)) want.emplace_back(name, n);
    if (excluded.contains(name)) continue;
    for (const FicheRef& c : *st->data.get(name)) {
      if (!c->is_object() || c->contains("hors_srs")) continue;
      const std::string due = c->contains("due_date") ? (*c)["due_date"].get<std::string>() : "2026-01-15";
      if (due == "2026-01-16") ++ahead.tomorrow;
      // ISO dates sort as text in the order of time, so string comparison is enough. The 16th
      // passes both tests, the 22nd only this one, the 23rd none.
      if (due > "2026-01-15" && due <= "2026-01-22") ++ahead.week;
    }
  }
  const Figures got = figures(*st, "2026-01-15", QDate(2026, 1, 15), excluded);
  EXPECT_EQ(got.dues, want);
  EXPECT_EQ(got.ahead.tomorrow, ahead.tomorrow);
  EXPECT_EQ(got.ahead.week, ahead.week);
  // Makes sure the sample also holds cards due after tomorrow; with equal figures, mixing up the
  // two would go unseen.
  EXPECT_GT(ahead.week, ahead.tomorrow);
  EXPECT_EQ(due_modules(*st, "2026-01-15", excluded), want);
  const Forecast f = forecast(*st, QDate(2026, 1, 15), excluded);
  EXPECT_EQ(f.tomorrow, ahead.tomorrow);
  EXPECT_EQ(f.week, ahead.week);
}

TEST_F(HomeState, ExamModuleIsTheCandidateWithMostDue) {
  add("Anatomie", cards(2, {{"due_date", "2026-03-01"}}));
  add("Anatomie > Cœur", cards(5));
  add("Anatomie pathologique", cards(9));  // same letters, no sub-module
  add("Anatomie > Os", cards(5));
  const NameSet none;
  // Cœur and Os tie at 5, and the first one wins. Anatomie pathologique has 9 but isn't below
  // Anatomie, so it must not be picked.
  EXPECT_EQ(exam_module(*st, {"E", "", {"Anatomie"}}, st->today(), none), "Anatomie > Cœur");
  // Nothing due anywhere: the first candidate all the same.
  add("Physio", cards(1, {{"due_date", "2026-03-01"}}));
  add("Physio > Rein", cards(1, {{"due_date", "2026-03-01"}}));
  EXPECT_EQ(exam_module(*st, {"E", "", {"Physio"}}, st->today(), none), "Physio");
  EXPECT_EQ(exam_module(*st, {"E", "", {"Disparu"}}, st->today(), none), std::nullopt);
}

TEST_F(HomeState, MenuSuffixesAndHead) {
  add("Parent", cards(3));
  add("Parent > Fils", cards(9));
  add("Calme", cards(12, {{"due_date", "2026-03-01"}}));
  add("Pause", cards(4));
  st->config["srs_off"] = {{"modules", {"Pause"}}};
  add("Parent > Fils > Petit", cards(2, {{"due_date", "2026-03-01"}}));
  add("Parentale", cards(5));  // same letters, not below Parent
  const MenuSuffixes suffix(*st, st->today(), st->due_rules().srs_excluded_modules());
  // The first figure covers the module's whole tree, the second only its own due cards: Parent has
  // 3 + 9 + 2 = 14 in all and 3 to review.
  EXPECT_EQ(suffix("Parent"), "  (14 · 3 à réviser)");
  EXPECT_EQ(suffix("Parent > Fils"), "  (11 · 9 à réviser)");
  EXPECT_EQ(suffix("Calme"), "  (12)");
  EXPECT_EQ(suffix("Pause"), "  ⏸️");
  // The totals are those of each module's tree, a card held by two lists counted once.
  st->data.get("Parent > Fils")->push_back((*st->data.get("Parent"))[0]);
  // Parent's first card now lies in Parent > Fils as well. Parent stays at 14, as the card was
  // already in its tree, and Parent > Fils goes from 11 to 12.
  const MenuSuffixes shared(*st, st->today(), {});
  for (const char* m : {"Parent", "Parent > Fils", "Parent > Fils > Petit", "Parentale"})
    EXPECT_TRUE(shared(m).starts_with("  (" + std::to_string(st->fiches_tree(m).size()) + ")") ||
                shared(m).starts_with("  (" + std::to_string(st->fiches_tree(m).size()) + " · "))
        << m << shared(m);
  // The head is empty until a card is marked favori; then it gets one entry, its label first and
  // its key second.
  EXPECT_TRUE(menu_head(*st).empty());
  (*st->data.get("Calme"))[0]->operator[]("favori") = true;
  const std::vector<std::pair<std::string, std::string>> head = {{"⭐  Favoris", FAV_KEY}};
  EXPECT_EQ(menu_head(*st), head);
}

TEST_F(HomeState, ContinueCountMatchesWhatAReviewTakes) {
  add("Parent", make_fiche_list());
  add("Parent > Fils", cards(4));
  add("Seul", cards(3));
  add("Seul > Sous", cards(6));
  // A module without cards of its own reviews its sub-modules'; one with cards, only its own.
  EXPECT_EQ(continue_due(*st, "Parent"), 4);
  EXPECT_EQ(continue_due(*st, "Seul"), 3);
  EXPECT_EQ(continue_due(*st, ""), 0);
  EXPECT_EQ(review_label(0), QStringLiteral("🧠  Réviser"));
  EXPECT_EQ(review_label(7), QStringLiteral("🧠  Réviser (7)"));
  EXPECT_EQ(module_label(std::nullopt), QStringLiteral("Aucun module"));
  EXPECT_EQ(module_label(std::string(FAV_KEY)), QStringLiteral("⭐  Favoris"));
  EXPECT_EQ(module_label(std::string("Anatomie > Cœur")), QStringLiteral("Cœur"));
}

TEST_F(HomeState, OwnCardsIgnorePacksAndEmptyModules) {
  EXPECT_FALSE(has_own_cards(*st));
  // Three cards in a pack module and a module with an empty list still count as nothing of one's
  // own; one card in Mien changes the answer.
  add("Pack", cards(3));
  st->pack_modules["Pack"] = "p";
  add("Mien", make_fiche_list());
  EXPECT_FALSE(has_own_cards(*st));
  add("Mien", cards(1));
  EXPECT_TRUE(has_own_cards(*st));
}

}  // namespace
}  // namespace korvane::testing
