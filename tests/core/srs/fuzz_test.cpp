#include <gtest/gtest.h>

#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

// Expected draws below come from the reference generator of a general-purpose language runtime
// (MT19937 seeded by init_by_array over the 32-bit key, integer draws by rejection over the top
// bits, 53-bit reals), fed the same seed texts.

TEST(Mt19937, MatchesTheReferenceGenerator) {
  Mt19937 rng(1609008467U);
  EXPECT_EQ(rng.next(), 1995986360U);
  EXPECT_EQ(rng.next(), 1318398272U);
  EXPECT_EQ(rng.next(), 2426164144U);
  EXPECT_EQ(rng.real(), 0.5782231313405096);
  EXPECT_EQ(rng.integer(4, 6), 4);
  EXPECT_EQ(rng.integer(100, 3000), 1852);

  Mt19937 zero(0U);
  EXPECT_EQ(zero.next(), 3626764237U);
  EXPECT_EQ(zero.real(), 0.3852453064766108);
  Mt19937 top(4294967295U);
  EXPECT_EQ(top.next(), 2728839433U);
  EXPECT_EQ(top.real(), 0.6195681631803508);

  // Far past the first regeneration of the state, a draw is still the reference one.
  Mt19937 far(12345U);
  for (int i = 0; i < 2000; ++i) far.next();
  EXPECT_EQ(far.next(), 269534382U);
}

TEST(Fuzz, SeedIsTheCrcOfQuestionTypeAndDay) {
  const QDate day(2024, 3, 1);
  EXPECT_EQ(_rng(Json{{"question", "Cœur"}, {"type", "standard"}}, day).next(), 1995986360U);
  // A styled question is seeded by its text.
  EXPECT_EQ(_rng(Json{{"question", {{"text", "Cœur"}, {"styles", Json::array()}}}, {"type", "standard"}}, day)
                .next(),
            1995986360U);
  EXPECT_NE(_rng(Json{{"question", "Cœur"}, {"type", "standard"}}, day.addDays(1)).next(), 1995986360U);
}

TEST(Fuzz, SeedTextOfEveryKindOfQuestion) {
  const QDate day(2024, 3, 1);
  const std::pair<Json, uint32_t> table[] = {
      {{{"question", "Émotion 😀 et cœur ❤️"}, {"type", "cloze"}},
       3076743502U},  // 2- to 4-byte characters
      {{{"question", {{"text", "Émotion 😀"}, {"styles", Json::array()}}}, {"type", "qcm"}}, 574943526U},
      {{{"question", {{"styles", Json::array()}}}, {"type", "standard"}},
       665741909U},  // no text: the empty text
      {{{"question", ""}, {"type", "standard"}}, 665741909U},
      {{{"question", "Q"}}, 2009545198U},  // "Q|None|2024-03-01"
  };
  for (const auto& [card, first] : table) EXPECT_EQ(_rng(card, day).next(), first) << card.dump();
}

TEST(Fuzz, RangesWidenWithTheInterval) {
  const std::pair<int64_t, DayRange> table[] = {
      {0, {0, 0}},    {1, {1, 1}},      {2, {2, 3}},       {3, {2, 4}},
      {4, {3, 5}},    {5, {4, 6}},      {6, {4, 8}},       {7, {5, 9}},
      {10, {8, 12}},  {15, {13, 17}},   {20, {17, 23}},    {30, {27, 33}},
      {50, {46, 54}}, {100, {93, 107}}, {365, {345, 385}}, {36500, {34673, 38327}},
  };
  for (const auto& [ivl, range] : table) EXPECT_EQ(fuzz_range(ivl), range) << ivl;
  for (int64_t ivl = 2; ivl < 400; ++ivl) EXPECT_GE(fuzz_range(ivl).lowest, 2) << ivl;
}

IntervalMap fuzzed(IntervalMap ivls, const Json& card, const QDate& day, bool on,
                   const DueLoad* load = nullptr, const ForcedRanges* ranges = nullptr) {
  return _fuzz(ivls, card, day, on, load, ranges);
}

TEST(Fuzz, OffOnlyPutsTheIntervalsInStrictOrder) {
  const Json card = {{"question", "Q"}};
  const QDate day(2024, 3, 1);
  const std::pair<IntervalMap, IntervalMap> table[] = {
      {{7, 1, 1, 1}, {7, 1, 2, 3}},  // "again" is never touched
      {{0, 5, 3, 3}, {0, 3, 4, 5}},
      {{0, 0, 0, 4}, {0, 1, 2, 4}},
      {{0, 10, 20, 40}, {0, 10, 20, 40}},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(fuzzed(in, card, day, false), out);
}

TEST(Fuzz, RandomDrawsWithoutLoad) {
  const Json card = {{"question", "Cœur"}, {"type", "standard"}};
  const QDate day(2024, 3, 1);
  EXPECT_EQ(fuzzed({0, 5, 10, 20}, card, day, true), (IntervalMap{0, 5, 10, 21}));
  EXPECT_EQ(fuzzed({0, 30, 100, 365}, card, day, true), (IntervalMap{0, 30, 97, 381}));
  EXPECT_EQ(fuzzed({0, 5, 10, 20}, card, day.addDays(1), true), (IntervalMap{0, 6, 10, 22}));
  EXPECT_EQ(fuzzed({0, 5, 10, 20}, Json::object(), day, true),
            (IntervalMap{0, 4, 12, 22}));  // "None|None|..."
  // An empty load is no load.
  const DueLoad empty;
  EXPECT_EQ(fuzzed({0, 5, 10, 20}, card, day, true, &empty), (IntervalMap{0, 5, 10, 21}));
  // Same card, day and load: same days, so a preview and the grading that follows agree.
  EXPECT_EQ(fuzzed({0, 30, 100, 365}, card, day, true), fuzzed({0, 30, 100, 365}, card, day, true));
}

TEST(Fuzz, LoadBalancingPicksTheLeastLoadedThenClosestDay) {
  const Json card = {{"question", "Cœur"}, {"type", "standard"}};
  const QDate day(2024, 3, 1);
  const DueLoad mixed = {{"2024-03-05", 2}, {"2024-03-06", 1}, {"2024-03-07", 0}, {"2024-03-09", 1},
                         {"2024-03-10", 4}, {"2024-03-11", 4}, {"2024-03-21", 0}};
  EXPECT_EQ(fuzzed({0, 5, 10, 20}, card, day, true, &mixed), (IntervalMap{0, 6, 11, 20}));

  // An interval of 5 days (4 to 6) against the load four, five and six days ahead.
  const DueLoad heavy_early = {{"2024-03-05", 2}, {"2024-03-06", 1}};
  const DueLoad elsewhere = {{"2024-03-20", 3}};
  const DueLoad middle = {{"2024-03-06", 1}};
  EXPECT_EQ(fuzzed({0, 5, 50, 100}, card, day, true, &heavy_early)[1], 6);
  EXPECT_EQ(fuzzed({0, 5, 50, 100}, card, day, true, &elsewhere)[1], 5);
  // Four and six days tie on load and distance: the tie values decide, card by card.
  EXPECT_EQ(fuzzed({0, 5, 50, 100}, card, day, true, &middle)[1], 4);
  EXPECT_EQ(
      fuzzed({0, 5, 50, 100}, Json{{"question", "Poumon"}, {"type", "standard"}}, day, true, &middle)[1], 6);
}

TEST(Fuzz, TiesOverLongRangesAreDecidedByTheDrawsInOrder) {
  // Every day carries one card except two per grade, equally far from the interval: only the
  // tie values can choose, and those of "good" and "easy" lie thousands of draws into the stream.
  const QDate day(2024, 3, 1);
  DueLoad load;
  for (int64_t d = 1; d <= 40000; ++d) load[day.addDays(d).toString(Qt::ISODate).toStdString()] = 1;
  for (int64_t d : {17, 23, 36497, 36503, 36597, 36603})
    load[day.addDays(d).toString(Qt::ISODate).toStdString()] = 0;
  const std::pair<Json, IntervalMap> table[] = {
      {{{"question", "Émotion 😀 et cœur ❤️"}, {"type", "cloze"}}, {0, 23, 36503, 36597}},
      {{{"question", {{"text", "Émotion 😀"}, {"styles", Json::array()}}}, {"type", "qcm"}},
       {0, 17, 36503, 36597}},
      {{{"question", "Cœur"}, {"type", "standard"}}, {0, 23, 36503, 36597}},
  };
  for (const auto& [card, out] : table)
    EXPECT_EQ(fuzzed({0, 20, 36500, 36600}, card, day, true, &load), out) << card.dump();
}

TEST(Fuzz, ForcedRangeReplacesTheFuzzRange) {
  const Json card = {{"question", "Cœur"}, {"type", "standard"}};
  const QDate day(2024, 3, 1);
  ForcedRanges easy_6_8;
  easy_6_8[3] = DayRange{6, 8};
  const DueLoad load = {{"2024-03-07", 3}, {"2024-03-08", 2}};  // 6 and 7 days ahead
  EXPECT_EQ(fuzzed({0, 1, 1, 7}, card, day, true, &load, &easy_6_8)[3], 8);
  for (int64_t easy = 1; easy < 30; easy += 7) {
    const int64_t drawn = fuzzed({0, 1, 1, easy}, card, day, true, nullptr, &easy_6_8)[3];
    EXPECT_GE(drawn, 6);
    EXPECT_LE(drawn, 8);
  }
  ForcedRanges empty_range;
  empty_range[3] = DayRange{9, 9};
  EXPECT_EQ(fuzzed({0, 1, 1, 5}, card, day, true, &load, &empty_range)[3], 5);
  EXPECT_EQ(fuzzed({0, 1, 1, 1}, card, day, true, &load, &empty_range)[3], 3);  // only ordered
}

}  // namespace
}  // namespace korvane::srs
