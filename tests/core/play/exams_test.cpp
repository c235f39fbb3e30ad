/*
 * Checks how exams are read from the config and how ready the cards are for them. An exam names
 * modules; their cards are gathered with those of the sub-modules, each card's recall on the exam
 * day is estimated, and readiness sums this up as days left, percentage, card count and cards to
 * learn per day. The config may hold damaged entries, so reading filters and sorts a copy and
 * leaves the stored list alone.
 */
#include <gtest/gtest.h>

#include "core/play/badges.h"
#include "play_fixture.h"

namespace korvane::testing {

class ExamsTest : public PlayTest {
 protected:
  void module(const std::string& name, std::vector<Json> fields) {
    FicheList list;
    for (auto& f : fields) list.push_back(card(std::move(f)));
    st->data.set(name, std::make_shared<FicheList>(std::move(list)));
  }
  Json exam(const std::string& date, Json modules) {
    return {{"nom", "Partiel"}, {"date", date}, {"modules", std::move(modules)}};
  }
  // Due in 100 days, later than any exam that readiness is asked about here, so the card still
  // counts as known on the day.
  Json retained() const { return {{"repetition", 1}, {"due_date", day(100)}}; }
  // Same due date as above, but with repetition 0: a card not yet learned is not retained, however
  // far off its date.
  Json forgotten() const { return {{"repetition", 0}, {"due_date", day(100)}}; }
};

TEST_F(ExamsTest, RecallOnForFsrsAndSm2Cards) {
  const QDate d = today();
  // The arguments are JSON values so that texts, lists and broken dates can be put in as well.
  const auto fsrs = [&](Json s, Json last) { return Json{{"fsrs", {{"s", s}, {"last", last}}}}; };
  struct Case {
    const char* what;
    Json fiche;
    double want;
  };
  // With FSRS data, recall falls with the days since the last review and is 0.9 when they equal
  // the stability, here 10. Without a stability the SM-2 fields decide, all or nothing: 1 if the
  // card was learned and falls due after the day, else 0. Unreadable values give 0.
  const Case cases[] = {
      {"reviewed on the day", fsrs(3.0, day(0)), 1.0},
      {"reviewed after the day", fsrs(3.0, day(4)), 1.0},
      {"elapsed equals stability", fsrs(10, day(-10)), 0.9},
      {"stability as a text", fsrs("10", day(-10)), 0.9},
      {"last in compact form", fsrs(10, d.addDays(-10).toString("yyyyMMdd").toStdString()), 0.9},
      {"no last", Json{{"fsrs", {{"s", 3.0}}}}, 0.0},
      {"last not a date", fsrs(3.0, "hier"), 0.0},
      {"stability not a number", fsrs("beaucoup", day(-1)), 0.0},
      {"stability a list", fsrs(Json::array({1}), day(-1)), 0.0},
      {"fsrs without s: SM-2, due tomorrow",
       {{"fsrs", {{"d", 5}}}, {"repetition", 3}, {"due_date", day(1)}},
       1.0},
      {"SM-2 due on the day", {{"repetition", 3}, {"due_date", day(0)}}, 0.0},
      {"SM-2 never learned", {{"repetition", 0}, {"due_date", day(9)}}, 0.0},
      {"SM-2 repetition as text", {{"repetition", "2"}, {"due_date", day(9)}}, 1.0},
      {"SM-2 repetition no number", {{"repetition", "deux"}, {"due_date", day(9)}}, 0.0},
      {"SM-2 due in compact form", {{"repetition", 2}, {"due_date", "20991231"}}, 1.0},
      {"SM-2 due not a date", {{"repetition", 2}, {"due_date", "zzz"}}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(badges::recall_on(c.fiche, d), c.want, 1e-12) << c.what;
  // Exactly 0.9 counts as retained.
  EXPECT_GE(badges::recall_on(fsrs(10, day(-10)), d), badges::READY_R);
}

TEST_F(ExamsTest, ModuleFichesTakeSubModulesOnceAndNotNeighbours) {
  module("A", {retained()});
  module("A > B", {retained(), retained()});
  module("A > B > C", {retained()});
  module("AB", {retained()});
  module("C > A", {retained()});
  // A, A > B and A > B > C hold 1 + 2 + 1 cards. AB merely starts with the same letter and C > A
  // has A below another module, so neither belongs.
  EXPECT_EQ(badges::_module_fiches(*st, {"A"}).size(), 4u);
  // The two names overlap; counting the shared cards twice would give 7.
  EXPECT_EQ(badges::_module_fiches(*st, {"A", "A > B"}).size(), 4u);
  EXPECT_EQ(badges::_module_fiches(*st, {"A > B"}).size(), 3u);
  EXPECT_TRUE(badges::_module_fiches(*st, {}).empty());
  EXPECT_TRUE(badges::_module_fiches(*st, {"Z"}).empty());
}

TEST_F(ExamsTest, ExamsKeepUpcomingValidOnesNearestFirst) {
  st->config["exams"] = Json::array({
      {{"nom", " Cardio "}, {"date", day(5)}, {"modules", {"A", 3, nullptr}}, {"extra", 1}},
      {{"nom", "Hier"}, {"date", day(-1)}, {"modules", {"A"}}},
      {{"nom", "   "}, {"date", day(2)}},
      {{"nom", "Pneumo"}, {"date", day(2)}, {"modules", "A"}},
      {{"nom", "Neuro"}, {"date", day(2)}},
      {{"nom", 12}, {"date", day(3)}},
      {{"nom", nullptr}, {"date", day(3)}},
      {{"nom", "Fevrier"}, {"date", "2026-02-30"}},
      {{"nom", "Compact passé"}, {"date", "20260101"}},
      {{"nom", "Aujourd'hui"}, {"date", day(0)}},
      "pas un examen",
  });
  // Names are trimmed, unknown keys dropped, and modules that are not texts removed; a "modules"
  // that is no list becomes an empty one. Pneumo and Neuro share a day and keep their stored
  // order. Past days, impossible dates and names that are blank or not texts remove the whole
  // entry.
  const Json want = Json::array({
      {{"nom", "Aujourd'hui"}, {"date", day(0)}, {"modules", Json::array()}},
      {{"nom", "Pneumo"}, {"date", day(2)}, {"modules", Json::array()}},
      {{"nom", "Neuro"}, {"date", day(2)}, {"modules", Json::array()}},
      {{"nom", "Cardio"}, {"date", day(5)}, {"modules", {"A"}}},
  });
  EXPECT_EQ(badges::exams(*st), want);
  // The stored list is left as it was.
  EXPECT_EQ(st->config["exams"].size(), 11u);
}

TEST_F(ExamsTest, ExamDaysInAnotherIsoFormSortAsDates) {
  const std::string compact = today().addDays(1).toString("yyyyMMdd").toStdString();
  // Compared as text, the compact date would come last, since a digit sorts after "-". It is a day
  // earlier than any dashed one here, so it must come first, and it is returned as written.
  st->config["exams"] = Json::array({exam(day(3), {"A"}), exam(compact, {"A"})});
  const Json got = badges::exams(*st);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["date"], compact);
  EXPECT_EQ(badges::readiness(*st, got[0]).jours, 1);
}

TEST_F(ExamsTest, ReadinessCountsRetainedCardsAndRoundsHalfToEven) {
  struct Case {
    int ok, n, in_days;
    badges::Readiness want;
  };
  // The wanted values are days left, percentage, cards and cards per day. 1 of 8 is 12.5 and gives
  // 12, while 3 of 8 is 37.5 and gives 38. The daily share rounds up: 6 cards over 5 days make 2,
  // and an exam today counts as one day.
  const Case cases[] = {
      {4, 10, 0, {0, 40, 10, 6}},   {4, 10, 4, {4, 40, 10, 2}}, {4, 10, 5, {5, 40, 10, 2}},
      {1, 8, 3, {3, 12, 8, 3}},     {3, 8, 3, {3, 38, 8, 2}},   {5, 8, 3, {3, 62, 8, 1}},
      {10, 10, 3, {3, 100, 10, 0}}, {0, 0, 3, {3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Json> cards;
    for (int i = 0; i < c.n; ++i) cards.push_back(i < c.ok ? retained() : forgotten());
    // A card kept out of the scheduling must not enter the total, which is still expected to be n.
    cards.push_back({{"repetition", 0}, {"hors_srs", true}});
    st->data.clear();
    module("A", cards);
    EXPECT_EQ(badges::readiness(*st, exam(day(c.in_days), {"A"})), c.want) << c.ok << "/" << c.n;
  }
  // An exam on modules that no longer exist.
  EXPECT_EQ(badges::readiness(*st, exam(day(11), {"Disparu"})), (badges::Readiness{11, 0, 0, 0}));
}

TEST_F(ExamsTest, SetExamsStoresAndSaves) {
  badges::set_exams(*st, Json::array({exam(day(3), {"A"})}));
  EXPECT_EQ(saved_config()["exams"], Json::array({exam(day(3), {"A"})}));
  break_config_file();
  // The save fails this time, yet the new empty list must already be in the config in memory.
  badges::set_exams(*st, Json::array());
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(st->config["exams"], Json::array());
}

}  // namespace korvane::testing
