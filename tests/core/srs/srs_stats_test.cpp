#include "core/srs/srs_stats.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::srs_stats {
namespace {

const QDate TODAY(2025, 3, 4);

std::string day(int offset) {
  return TODAY.addDays(offset).toString(Qt::ISODate).toStdString();
}

ModuleCollection collection(std::vector<Json> cards, bool with_stray = true) {
  FicheList list;
  if (with_stray) list.push_back(make_fiche(Json()));  // a null entry every function passes over
  for (auto& c : cards) list.push_back(make_fiche(std::move(c)));
  ModuleCollection data;
  data.set("M", make_fiche_list(std::move(list)));
  return data;
}

// A card that has been learned, due on `due`.
Json learned(Json due) {
  return {{"repetition", 2}, {"interval", 3}, {"due_date", std::move(due)}};
}

// The day texts of the logs are counted by arithmetic: the same numbers as QDate's, the same refusals.
TEST(DayNumber, AgreesWithTheCalendar) {
  for (QDate d(1899, 12, 1); d < QDate(2101, 1, 1); d = d.addDays(1))
    ASSERT_EQ(srs::day_number(d.toString(Qt::ISODate).toStdString()), d.toJulianDay())
        << d.toString().toStdString();
  EXPECT_EQ(srs::day_number("0001-01-01"), QDate(1, 1, 1).toJulianDay());
  EXPECT_EQ(srs::day_number("9999-12-31"), QDate(9999, 12, 31).toJulianDay());
  for (const char* bad : {"2023-02-29", "1900-02-29", "2025-13-01", "2025-00-10", "2025-04-31", "2025-04-00",
                          "0000-01-01", "2025-4-01", "2025/04/01", "2025-04-01 ", "aaaa-bb-cc", ""})
    EXPECT_EQ(srs::day_number(bad), std::nullopt) << bad;
  EXPECT_EQ(srs::day_number("2000-02-29"), QDate(2000, 2, 29).toJulianDay());
}

TEST(StatsIsNew, EveryTraceOfStudyMakesACardNotNew) {
  const struct {
    const char* card;
    bool is_new;
  } cases[] = {
      {R"({})", true},
      {R"({"revlog": null, "fsrs": {}, "repetition": "", "interval": 0})", true},
      {R"({"revlog": [], "repetition": 0, "interval": null})", true},
      {R"({"revlog": [["2025-03-01", 3, -1]], "repetition": 0})", false},
      {R"({"fsrs": {"s": 1}})", false},
      {R"({"repetition": 1})", false},
      {R"({"interval": 4})", false},
      {R"({"repetition": "0"})", true},
      // A repetition that is no whole number: the card is taken as studied.
      {R"({"repetition": "souvent"})", false},
      {R"({"repetition": [1]})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_new(Json::parse(c.card)), c.is_new) << c.card;
}

TEST(Forecast, CountsEachCardOnItsDayWithOverdueAndNewApart) {
  const Forecast empty = forecast(ModuleCollection{}, 30, TODAY);
  EXPECT_EQ(empty.counts, std::vector<int64_t>(30, 0));
  EXPECT_EQ(empty.new_cards, 0);
  EXPECT_EQ(empty.overdue, 0);

  ModuleCollection data = collection({
      learned(day(-1)),   // overdue: today and overdue
      learned(day(-40)),  // overdue
      learned(day(0)),
      learned(day(1)),
      learned(day(29)),
      learned(day(30)),  // beyond the horizon: nowhere
      learned(""),       // unreadable: today, not overdue
      learned("bientôt"),
      learned(20250310),  // no text at all: today as well
      learned(nullptr),
      // One log entry is enough to be counted by its due date.
      {{"repetition", 0}, {"revlog", R"([["2025-03-01", 3, -1]])"_json}, {"due_date", day(2)}},
      // A new card whose due date is past counts only as new.
      {{"question", "nouvelle"}, {"due_date", day(-3)}},
      {{"repetition", "beaucoup"}, {"due_date", day(3)}},
  });
  const Forecast f = forecast(data, 30, TODAY);
  std::vector<int64_t> expected(30, 0);
  expected[0] = 2 + 1 + 4;
  expected[1] = 1;
  expected[2] = 1;
  expected[3] = 1;
  expected[29] = 1;
  EXPECT_EQ(f.counts, expected);
  EXPECT_EQ(f.overdue, 2);
  EXPECT_EQ(f.new_cards, 1);

  const Forecast none = forecast(data, 0, TODAY);
  EXPECT_TRUE(none.counts.empty());
  EXPECT_EQ(none.overdue, 2);
  EXPECT_EQ(none.new_cards, 1);
}

TEST(TrueRetention, CountsTrueReviewsInTheirWindows) {
  const Json log = Json::array({
      Json::array({day(0), 3, -1}),    // first grading: no true review
      Json::array({day(0), 1, 0}),     // same day: none
      Json::array({day(0), 2, 1}),     // passed, all windows, young
      Json::array({day(-6), 1, 5}),    // failed, still in "7"
      Json::array({day(-7), 3, 20}),   // "30" only, young
      Json::array({day(-29), 4, 21}),  // "30", mature
      Json::array({day(-30), 3, 40}),  // "all" only
      Json::array({day(5), 3, 2}),     // after today: still in the windows
      Json::array({"hier", 3, 2}),     // unreadable day
      Json::array({day(0), 3}),        // too short
      Json::array({day(0), "bien", 3}), Json::array({20250304, 3, 3}), "pas une entrée",
      Json::array({day(-1), "4", "30"}),  // whole-number texts are read
  });
  const Retention r = true_retention(collection({{{"revlog", log}}, {{"revlog", nullptr}}}), TODAY);
  EXPECT_EQ(r.at("7"), (Pass{3, 4}));
  EXPECT_EQ(r.at("30"), (Pass{5, 6}));
  EXPECT_EQ(r.at("all"), (Pass{6, 7}));
  EXPECT_EQ(r.at("young"), (Pass{3, 4}));
  EXPECT_EQ(r.at("mature"), (Pass{2, 2}));

  const Retention empty = true_retention(ModuleCollection{}, TODAY);
  for (const Pass& p : empty.windows) EXPECT_EQ(p, (Pass{0, 0}));
}

Json with_memory(double s, int days_ago) {
  return {{"fsrs", {{"s", s}, {"d", 5.0}, {"last", day(-days_ago)}}}};
}

TEST(MemorySummary, MeanShareAndUpperMedianOverCardsWithAState) {
  const MemorySummary none = memory_summary(collection({{{"fsrs", {}}}, {{"question", "Q"}}}), TODAY);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(none.mean || none.share || none.median);

  // Two cards reviewed today (recall 1), two older ones below 0.9, one whose last day is unreadable.
  const ModuleCollection data = collection({with_memory(4, 0),
                                            with_memory(2, 3),
                                            with_memory(1, 10),
                                            with_memory(3, 0),
                                            {{"fsrs", {{"s", 9}, {"last", "jamais"}}}}});
  const MemorySummary m = memory_summary(data, TODAY);
  ASSERT_EQ(m.count, 4);
  const double r2 = srs::retrievability(3, 2), r1 = srs::retrievability(10, 1);
  ASSERT_LT(r2, 0.9);
  EXPECT_DOUBLE_EQ(*m.mean, (1.0 + r2 + r1 + 1.0) / 4);
  EXPECT_DOUBLE_EQ(*m.share, 0.5);
  EXPECT_DOUBLE_EQ(*m.median, 3.0);  // of 1, 2, 3, 4: the upper middle

  EXPECT_DOUBLE_EQ(*memory_summary(collection({with_memory(7.5, 1)}), TODAY).median, 7.5);

  // A recall of exactly 0.9 (t = S) counts among the cards at 0.9 or more.
  ASSERT_EQ(srs::retrievability(10, 10), 0.9);
  EXPECT_DOUBLE_EQ(*memory_summary(collection({with_memory(10, 10), with_memory(1, 10)}), TODAY).share, 0.5);
}

TEST(OptimizerData, KeepsCompleteHistoriesOfTwoReviewsAndCountsLaterDays) {
  auto card = [](const char* log) { return Json{{"revlog", Json::parse(log)}}; };
  const ModuleCollection data = collection({
      card(R"([["2025-01-01", 3, -1], ["2025-01-01", 1, 0], ["2025-01-03", 3, 2], ["2025-01-08", 1, 5]])"),
      card(R"([["2025-01-01", 3, 0], ["2025-01-03", 3, 2]])"),   // began after the first review
      card(R"([["2025-01-01", 3, -1]])"),                        // one review only
      card(R"([["2025-01-01", 3, -1], ["2025-01-01", 4, 0]])"),  // kept, counts nothing
      card(R"([["2025-01-01", 3, -1], ["2025-01-04", 9, 3]])"),  // no such grade
      {{"question", "jamais revue"}},
  });
  const TrainingData t = optimizer_data(data);
  ASSERT_EQ(t.seqs.size(), 2u);
  EXPECT_EQ(t.seqs[0], (srs::ReviewSequence{{-1, 3}, {0, 1}, {2, 3}, {5, 1}}));
  EXPECT_EQ(t.seqs[1], (srs::ReviewSequence{{-1, 3}, {0, 4}}));
  EXPECT_EQ(t.n, 2);
}

// Large collections are walked in runs of cards on several threads: every card counts once, and
// the histories keep the collection's order.
TEST(StatsLargeCollection, EveryCardCountsOnceInOrder) {
  constexpr int N = 20'011;
  ModuleCollection data;
  for (int m = 0; m < 3; ++m) {
    FicheList list;
    for (int i = m * N / 3; i < (m + 1) * N / 3; ++i)
      list.push_back(make_fiche({{"due_date", day(i % 40)},
                                 {"fsrs", {{"s", double(i)}, {"last", day(0)}}},
                                 {"revlog", Json::array({Json::array({day(-3), 3, -1}),
                                                         Json::array({day(-1), 1 + i % 4, 1 + i})})}}));
    data.set("M" + std::to_string(m), make_fiche_list(std::move(list)));
  }
  const Forecast f = forecast(data, 30, TODAY);
  int64_t counted = 0;
  for (int64_t c : f.counts) counted += c;
  EXPECT_EQ(counted, N - N / 40 * 10 - std::max(0, N % 40 - 30));
  EXPECT_EQ(true_retention(data, TODAY).at("all").total, N);
  const MemorySummary m = memory_summary(data, TODAY);
  EXPECT_EQ(m.count, N);
  EXPECT_EQ(*m.median, double(N / 2));
  const TrainingData t = optimizer_data(data);
  ASSERT_EQ(t.seqs.size(), size_t(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(t.seqs[size_t(i)][1].first, 1 + i) << i;
  EXPECT_EQ(t.n, N);
}

}  // namespace
}  // namespace korvane::srs_stats
