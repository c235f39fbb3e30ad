/*
 * Checks the four-way plans that show what each grade would do to a card, for both the FSRS and
 * the SM-2 scheduler. A plan is built from a card, the effective settings and, for FSRS, a day;
 * its entries run again, hard, good, easy, so index 2 is grade 3. The FSRS cases compare whole
 * plans as text and then isolate the recall probability, the repair of stored states and the
 * influence of settings. The SM-2 table covers ease, interval and repetition together.
 */
#include <gtest/gtest.h>

#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

const QDate TODAY(2024, 3, 31);

// Turns a plan into one line of JSON, so a single comparison covers key order, the four-decimal
// rounding and the intervals.
std::string dump(const FsrsPlan& plan) {
  Json out = Json::array();
  for (const FsrsPlanEntry& e : plan) out.push_back(Json::array({e.state.to_json(), e.interval}));
  return out.dump();
}

struct FsrsCase {
  const char* name;
  Json card;
  const char* expected;  // [[state, interval]] for again, hard, good, easy
};

// Expected plans were computed outside the program from the formulas as the engine must apply
// them (rounding, clamps and branch choices included).
TEST(FsrsPlan, EveryBranchOfTheMemoryModel) {
  // The rows pick the formula: a new card takes its stability from weights 0 to 3, a repeat on the
  // same day uses the short-term one, and otherwise recall or lapse applies. With 90 % retention
  // the interval is about the rounded stability, so 5.6311 gives 6, and again is due at once with
  // 0. The derived card and the one reviewed "after today" share a plan because both reduce to
  // stability 10, difficulty 5 and zero elapsed days.
  const FsrsCase cases[] = {
      {"new card", Json::object(),
       R"([[{"s":0.4026,"d":7.1949,"last":"2024-03-31","reps":1},0],[{"s":1.1839,"d":6.4883,"last":"2024-03-31","reps":1},1],[{"s":3.173,"d":5.2824,"last":"2024-03-31","reps":1},3],[{"s":15.6911,"d":3.2245,"last":"2024-03-31","reps":1},16]])"},
      {"second review the same day",
       {{"fsrs", {{"s", 4.0}, {"d", 5.0}, {"last", "2024-03-31"}, {"reps", 2}}}},
       R"([[{"s":2.0041,"d":6.607,"last":"2024-03-31","reps":3},0],[{"s":3.3594,"d":5.7994,"last":"2024-03-31","reps":3},3],[{"s":5.6311,"d":4.9918,"last":"2024-03-31","reps":3},6],[{"s":9.439,"d":4.1842,"last":"2024-03-31","reps":3},9]])"},
      {"no reps: recall at probability 1 keeps the stability",
       {{"fsrs", {{"s", 4.0}, {"d", 5.0}, {"last", "2024-03-31"}, {"reps", 0}}}},
       R"([[{"s":0.9918,"d":6.607,"last":"2024-03-31","reps":1},0],[{"s":4.0,"d":5.7994,"last":"2024-03-31","reps":1},4],[{"s":4.0,"d":4.9918,"last":"2024-03-31","reps":1},4],[{"s":4.0,"d":4.1842,"last":"2024-03-31","reps":1},4]])"},
      {"thirty days after the last review",
       {{"fsrs", {{"s", 10.0}, {"d", 5.0}, {"last", "2024-03-01"}, {"reps", 3}}}},
       R"([[{"s":2.8561,"d":6.607,"last":"2024-03-31","reps":4},0],[{"s":23.3308,"d":5.7994,"last":"2024-03-31","reps":4},23],[{"s":67.5844,"d":4.9918,"last":"2024-03-31","reps":4},68],[{"s":182.1659,"d":4.1842,"last":"2024-03-31","reps":4},182]])"},
      {"derived from SM-2, due beyond its interval: same day",
       {{"interval", 10}, {"repetition", 3}, {"due_date", "2024-04-20"}},
       R"([[{"s":5.0103,"d":6.607,"last":"2024-03-31","reps":4},0],[{"s":8.3984,"d":5.7994,"last":"2024-03-31","reps":4},8],[{"s":14.0777,"d":4.9918,"last":"2024-03-31","reps":4},14],[{"s":23.5975,"d":4.1842,"last":"2024-03-31","reps":4},24]])"},
      {"last review after today counts as today",
       {{"fsrs", {{"s", 10.0}, {"d", 5.0}, {"last", "2024-04-05"}, {"reps", 3}}}},
       R"([[{"s":5.0103,"d":6.607,"last":"2024-03-31","reps":4},0],[{"s":8.3984,"d":5.7994,"last":"2024-03-31","reps":4},8],[{"s":14.0777,"d":4.9918,"last":"2024-03-31","reps":4},14],[{"s":23.5975,"d":4.1842,"last":"2024-03-31","reps":4},24]])"},
      {"repetition 0 and interval 0 without a state: new",
       {{"repetition", 0}, {"interval", 0}, {"ease", 2.5}},
       R"([[{"s":0.4026,"d":7.1949,"last":"2024-03-31","reps":1},0],[{"s":1.1839,"d":6.4883,"last":"2024-03-31","reps":1},1],[{"s":3.173,"d":5.2824,"last":"2024-03-31","reps":1},3],[{"s":15.6911,"d":3.2245,"last":"2024-03-31","reps":1},16]])"},
  };
  const SchedulerSettings cfg = settings(Json::object());
  for (const FsrsCase& c : cases) EXPECT_EQ(dump(_fsrs_plan(c.card, cfg, TODAY)), c.expected) << c.name;
}

TEST(FsrsPlan, ThirtyDaysUseTheirRecallProbability) {
  // Only the recall probability of 30 days at stability 10 reproduces the plan's "good" stability.
  const Json card = {{"fsrs", {{"s", 10.0}, {"d", 5.0}, {"last", "2024-03-01"}, {"reps", 3}}}};
  const double r = retrievability(30, 10);
  EXPECT_EQ(r, 0.7661308776828737);
  // Index 2 is good, hence grade 3 in the direct call. The plan rounds stability to four decimals,
  // so the raw value must be rounded the same way.
  EXPECT_EQ(_fsrs_plan(card, settings(Json::object()), TODAY)[2].state.s,
            round_decimals(_s_recall(DEFAULT_WEIGHTS, 5.0, 10.0, r, 3), 4));
}

TEST(FsrsPlan, HandEditedStateIsClampedOnRead) {
  const SchedulerSettings cfg = settings(Json::object());
  // Takes Json so that numbers and text both fit. The last review is 11 days back, which keeps
  // these states on the formulas that raise stability and difficulty to powers.
  auto plan_of = [&](Json s, Json d) {
    return dump(
        _fsrs_plan(Json{{"fsrs", {{"s", s}, {"d", d}, {"last", "2024-03-20"}, {"reps", 3}}}}, cfg, TODAY));
  };
  // No power of zero or of a negative number: such states plan like the nearest valid one.
  EXPECT_EQ(plan_of(-3, 0), plan_of(S_MIN, 1.0));
  EXPECT_EQ(plan_of(0.0, -4.5), plan_of(S_MIN, 1.0));
  EXPECT_EQ(plan_of(20.0, 15), plan_of(20.0, 10.0));
  // Text that is no number falls to both minimums, while the numeric text on the next line is read
  // as its value.
  EXPECT_EQ(plan_of("abc", "x"), plan_of(S_MIN, 1.0));
  EXPECT_EQ(plan_of("20", "4.5"), plan_of(20.0, 4.5));
  // The JSON library writes NaN and infinity as null, so finding that word would reveal a
  // calculation that went non-finite.
  EXPECT_EQ(plan_of(-3, 0).find("null"), std::string::npos);
}

TEST(FsrsPlan, WeightsRetentionAndMaximumComeFromTheSettings) {
  Json w = Json(DEFAULT_WEIGHTS);
  w[2] = 40;  // stability of a new card graded good
  const SchedulerSettings cfg =
      settings({{"fsrs_weights", w}, {"fsrs_retention", 0.8}, {"fsrs_max_interval", 50}});
  const FsrsPlan plan = _fsrs_plan(Json::object(), cfg, TODAY);
  EXPECT_EQ(plan[2].state.s, 40.0);
  EXPECT_EQ(plan[2].interval, 50);                            // 96 days at 80 % retention, capped
  // The interval comes from the unrounded weight 15.69105; 37.63 days round to 38 and stay below
  // the cap of 50.
  EXPECT_EQ(plan[3].interval, _interval(15.69105, 0.8, 50));  // 38
}

struct Sm2Case {
  double ease;
  int64_t rep;
  int64_t ivl;
  int64_t max_ivl;
  // In the order again, hard, good, easy, each as ease, interval, repetition.
  std::array<Sm2PlanEntry, 4> expected;
};

TEST(Sm2Plan, TheImprovedSm2Table) {
  // Again lowers the ease by 0.2 and hard by 0.15, both stopping at 1.3; good leaves even 1.2
  // alone, and easy adds 0.15. Hard multiplies the interval by 1.2. Easy uses the old ease and a
  // further 1.3: 6 * 2.5 * 1.3 = 19.5, and such halves go to the even number. In the last row
  // 30000 * 2.5 passes the maximum and is cut to 36500.
  const Sm2Case cases[] = {
      {2.5, 0, 0, 36500, {{{2.3, 0, 0}, {2.35, 1, 1}, {2.5, 1, 1}, {2.65, 4, 1}}}},
      {2.5, 1, 1, 36500, {{{2.3, 0, 0}, {2.35, 1, 1}, {2.5, 6, 2}, {2.65, 3, 2}}}},
      {2.5, 2, 6, 36500, {{{2.3, 0, 0}, {2.35, 7, 2}, {2.5, 15, 3}, {2.65, 20, 3}}}},  // 19.5 -> 20
      {2.5, 3, 5, 36500, {{{2.3, 0, 0}, {2.35, 6, 3}, {2.5, 12, 4}, {2.65, 16, 4}}}},  // 12.5 -> 12
      {1.4, 3, 10, 36500, {{{1.3, 0, 0}, {1.3, 12, 3}, {1.4, 14, 4}, {1.55, 18, 4}}}},
      {1.2, 3, 10, 36500, {{{1.3, 0, 0}, {1.3, 12, 3}, {1.2, 12, 4}, {1.35, 16, 4}}}},
      {2.5, 5, 30000, 36500, {{{2.3, 0, 0}, {2.35, 36000, 5}, {2.5, 36500, 6}, {2.65, 36500, 6}}}},
  };
  for (const Sm2Case& c : cases) {
    // The due date lies decades back to show that being overdue does not lengthen an interval: 6
    // days at ease 2.5 still give 15.
    const Json card = {
        {"ease", c.ease}, {"repetition", c.rep}, {"interval", c.ivl}, {"due_date", "2000-01-01"}};
    const Sm2Plan plan = _sm2_plan(card, settings({{"srs_algo", "sm2"}, {"fsrs_max_interval", c.max_ivl}}));
    for (size_t i = 0; i < 4; ++i) {
      // Eases are compared at the three decimals grading stores them with.
      EXPECT_EQ(round_decimals(plan[i].ease, 3), c.expected[i].ease)
          << c.ease << "/" << c.rep << "/" << c.ivl << " " << i;
      EXPECT_EQ(plan[i].interval, c.expected[i].interval)
          << c.ease << "/" << c.rep << "/" << c.ivl << " " << i;
      EXPECT_EQ(plan[i].repetition, c.expected[i].repetition)
          << c.ease << "/" << c.rep << "/" << c.ivl << " " << i;
    }
  }
  // Missing fields read as ease 2.5, repetition 0, interval 0.
  const Sm2Plan fresh = _sm2_plan(Json::object(), settings(Json::object()));
  EXPECT_EQ(fresh[3].ease, 2.65);
  EXPECT_EQ(fresh[3].interval, 4);
}

}  // namespace
}  // namespace korvane::srs
