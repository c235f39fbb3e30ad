/*
 * Pins the arithmetic of the memory model: difficulty, stability after a success, a lapse or a
 * same-day review, the recall probability, and the interval derived from them. Exact comparisons
 * against fixed doubles mean that even reordering a floating-point expression can fail here. Other
 * cases feed extreme weights and inputs to check the clamps, and the last one checks how a card
 * without a stored state gets one from its SM-2 fields.
 */
#include <gtest/gtest.h>

#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

const Weights& W = DEFAULT_WEIGHTS;

// Expected values were computed from the formulas, step by step in double precision, outside the
// program; the engine must match them to the last bit.
TEST(MemoryModel, FormulasGiveTheHandComputedValues) {
  // Grade 1 gives weight 4 unchanged, and each better grade starts the card at a lower difficulty.
  EXPECT_EQ(_d0(W, 1), 7.1949);
  EXPECT_EQ(_d0(W, 2), 6.488305268471453);
  EXPECT_EQ(_d0(W, 3), 5.282434422319005);
  EXPECT_EQ(_d0(W, 4), 3.2245015893713678);

  // For the same starting difficulty the four grades are evenly spaced, about 0.8076 apart. Good
  // is not neutral: it moves 5.0 slightly down to 4.9918.
  EXPECT_EQ(_next_d(W, 5.0, 1), 6.607035107311108);
  EXPECT_EQ(_next_d(W, 5.0, 2), 5.7994339073111085);
  EXPECT_EQ(_next_d(W, 5.0, 3), 4.991832707311108);
  EXPECT_EQ(_next_d(W, 5.0, 4), 4.184231507311108);
  // Near the top a failure adds almost nothing (9.9 to 9.9016), and at the bottom easy stays on
  // the floor of 1.
  EXPECT_EQ(_next_d(W, 9.9, 1), 9.901596755311108);
  EXPECT_EQ(_next_d(W, 1.0, 4), 1.0);

  // The arguments after the weights are difficulty, stability, recall probability and grade;
  // swapping the first two still compiles.
  EXPECT_EQ(_s_recall(W, 5.0, 10.0, 0.9, 2), 15.31391211425268);
  EXPECT_EQ(_s_recall(W, 5.0, 10.0, 0.9, 3), 32.954263992452184);
  EXPECT_EQ(_s_recall(W, 5.0, 10.0, 0.9, 4), 78.62865848463353);
  EXPECT_EQ(_s_forget(W, 5.0, 10.0, 0.9), 2.107696257677866);
  EXPECT_EQ(_s_forget(W, 5.0, 0.5, 0.99), 0.21198536109637742);

  // Each step up in grade multiplies the result by exp(weight 17), about 1.676, so again and hard
  // shorten a stability of 3 while good and easy lengthen it.
  EXPECT_EQ(_s_short(W, 3.0, 1), 1.5030855725805248);
  EXPECT_EQ(_s_short(W, 3.0, 2), 2.5195241231427956);
  EXPECT_EQ(_s_short(W, 3.0, 3), 4.223313644212624);
  EXPECT_EQ(_s_short(W, 3.0, 4), 7.079264680801638);
}

TEST(MemoryModel, RetrievabilityFollowsTheForgettingCurve) {
  for (double s : {0.5, 1.0, 10.0, 365.0}) EXPECT_EQ(retrievability(0, s), 1.0);
  // Stability is the number of days after which recall falls to 90 %, so equal arguments give 0.9
  // up to the rounding of the power.
  for (double s : {1.0, 2.5, 10.0}) EXPECT_NEAR(retrievability(s, s), 0.9, 1e-15);
  EXPECT_EQ(retrievability(10, 5), 0.8250286473253902);
  EXPECT_EQ(retrievability(3, 0), 0.11836983023520724);  // stability below the minimum counts 0.01
  EXPECT_EQ(retrievability(30, 10), 0.7661308776828737);
}

TEST(MemoryModel, DifficultyAndLapseStayInTheirBounds) {
  // A copy, since W refers to the shared defaults.
  Weights wild = W;
  // Weight 4 sets the first difficulty and weight 6 scales the change per grade, so these values
  // push the raw results past both ends of 1 to 10.
  for (double w4 : {-50.0, -5.0, 0.0, 20.0, 100.0}) {
    wild[4] = w4;
    for (double w6 : {-10.0, 0.0, 10.0}) {
      wild[6] = w6;
      for (int g = 1; g <= 4; ++g) {
        EXPECT_GE(_d0(wild, g), 1.0);
        EXPECT_LE(_d0(wild, g), 10.0);
        for (double d : {1.0, 5.5, 10.0}) {
          EXPECT_GE(_next_d(wild, d, g), 1.0);
          EXPECT_LE(_next_d(wild, d, g), 10.0);
        }
      }
    }
  }
  Weights strong = W;
  // Weights this large drive the raw stability after a lapse far above the old one, leaving only
  // the cap at s to keep a failure from strengthening the card.
  strong[11] = 100;
  strong[14] = 10;
  for (double s : {0.01, 1.0, 50.0}) EXPECT_LE(_s_forget(strong, 3.0, s, 0.2), s);
}

TEST(MemoryModel, IntervalMeetsTheRetention) {
  EXPECT_EQ(std::pow(0.9, 1 / DECAY) - 1, 0.23456790123456783);  // just under FACTOR
  EXPECT_EQ(_interval(10, 0.9, 36500), 10);
  // The tiny shortfall above puts this product just under 3.5, so it rounds to 3 instead of 4.
  EXPECT_EQ(_interval(3.5, 0.9, 36500), 3);
  EXPECT_EQ(_interval(0.3, 0.9, 36500), 1);
  EXPECT_EQ(_interval(50000, 0.9, 36500), 36500);
  // 10 * (0.8^-2 - 1) / FACTOR = 23.98, rounded to 24: accepting more forgetting lengthens the
  // wait.
  EXPECT_EQ(_interval(10, 0.8, 36500), 24);
  EXPECT_EQ(_interval(100, 0.99, 36500), 9);
  // Converting a double this large to an integer is undefined in C++, so the cap has to apply
  // first.
  EXPECT_EQ(_interval(1e300, 0.9, 36500), 36500);
  EXPECT_EQ(_interval(std::numeric_limits<double>::infinity(), 0.9, 100), 100);
}

TEST(MemoryModel, RoundsOnTheExactDecimalExpansion) {
  // The scaled product would say 2.5 and 3.5, but the doubles lie just above and below the half.
  EXPECT_EQ(round_decimals(0.00025, 4), 0.0003);
  EXPECT_EQ(round_decimals(0.00035, 4), 0.0003);
  EXPECT_EQ(round_decimals(0.0025, 3), 0.003);
  EXPECT_EQ(round_decimals(1.03125, 4), 1.0312);  // an exact half goes to the even digit
  EXPECT_EQ(round_decimals(5.282434422319005, 4), 5.2824);
  EXPECT_EQ(round_decimals(2.35, 3), 2.35);
  EXPECT_EQ(round_decimals(123456789012.34567, 4), 123456789012.3457);
  EXPECT_TRUE(std::isinf(round_decimals(std::numeric_limits<double>::infinity(), 4)));
}

struct DerivedCase {
  const char* name;
  Json card;
  Json expected;  // null: the card is new
};

TEST(MemoryModel, StateIsReadOrDerivedFromSm2Fields) {
  const QDate today(2024, 3, 10);
  // The last review is the due date minus the interval, or today minus the interval without a due
  // date, and never later than today: due 2024-03-15 with interval 10 gives 2024-03-05. An ease of
  // 2.5 or none maps to difficulty 5, and 3.0 to 2.5. A stored state that has both s and d wins
  // over the SM-2 fields.
  const DerivedCase cases[] = {
      {"new", {{"repetition", 0}, {"interval", 0}}, nullptr},
      {"nothing", Json::object(), nullptr},
      {"interval only",
       {{"repetition", 0}, {"interval", 3}, {"due_date", "2024-03-12"}},
       {{"s", 3.0}, {"d", 5.0}, {"last", "2024-03-09"}, {"reps", 1}}},
      {"due ahead",
       {{"interval", 10}, {"ease", 2.5}, {"repetition", 4}, {"due_date", "2024-03-15"}},
       {{"s", 10.0}, {"d", 5.0}, {"last", "2024-03-05"}, {"reps", 4}}},
      {"due behind",
       {{"interval", 10}, {"ease", 2.5}, {"repetition", 4}, {"due_date", "2024-03-05"}},
       {{"s", 10.0}, {"d", 5.0}, {"last", "2024-02-24"}, {"reps", 4}}},
      {"no due date",
       {{"interval", 10}, {"ease", 2.5}, {"repetition", 4}, {"due_date", ""}},
       {{"s", 10.0}, {"d", 5.0}, {"last", "2024-02-29"}, {"reps", 4}}},
      {"due beyond its interval",
       {{"interval", 10}, {"repetition", 4}, {"due_date", "2024-03-30"}},
       {{"s", 10.0}, {"d", 5.0}, {"last", "2024-03-10"}, {"reps", 4}}},
      {"easy ease, null due date",
       {{"interval", 2.9}, {"ease", 3.0}, {"repetition", 2}, {"due_date", nullptr}},
       {{"s", 2.0}, {"d", 2.5}, {"last", "2024-03-08"}, {"reps", 2}}},
      {"state without d", {{"fsrs", {{"s", 4.0}}}}, nullptr},
      {"stored",
       {{"fsrs", {{"s", 4.0}, {"d", 6}, {"extra", "kept"}}}, {"interval", 9}},
       {{"s", 4.0}, {"d", 6}, {"extra", "kept"}}},
  };
  for (const DerivedCase& c : cases) {
    const auto st = _fsrs_state(c.card, today);
    if (c.expected.is_null()) {
      EXPECT_FALSE(st.has_value()) << c.name;
    } else {
      // Stops the test before the next line dereferences an empty optional.
      ASSERT_TRUE(st.has_value()) << c.name;
      // Comparing text also checks key order and number kind, which == would miss: 6 and 6.0 are
      // equal as JSON values.
      EXPECT_EQ(st->dump(), c.expected.dump()) << c.name;
    }
  }
}

}  // namespace
}  // namespace korvane::srs
