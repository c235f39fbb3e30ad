#include <gtest/gtest.h>

#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

Json logged(Json log) {
  return {{"question", "Q"}, {"revlog", std::move(log)}};
}

TEST(FullHistory, TurnsACompleteLogIntoTheReviewSequence) {
  const Json card = logged(R"([["2024-03-01", 3, -1], ["2024-03-01", 3, 0], ["2024-03-06", 4, 5]])"_json);
  EXPECT_EQ(full_history(card), (ReviewSequence{{-1, 3}, {0, 3}, {5, 4}}));
  // Whole-number text and reals are read as integers.
  EXPECT_EQ(full_history(logged(R"([["d", 3, -1], ["d", "3", "2"], ["d", 2.9, 7.5]])"_json)),
            (ReviewSequence{{-1, 3}, {2, 3}, {7, 2}}));

  const char* refused[] = {
      R"([])",
      R"("text")",
      R"([["2024-03-01", 3, 4]])",   // does not begin with the first review
      R"([["2024-03-01", 5, -1]])",  // no such grade
      R"([["2024-03-01", 0, -1]])",
      R"([["2024-03-01", 3]])",                             // two items only
      R"([["2024-03-01", 3, -1], ["2024-03-02", 3, -2]])",  // negative later on
      R"([["2024-03-01", 3, -1], ["2024-03-02", "bien", 1]])",
      R"([["2024-03-01", 3, -1], 7])",
  };
  for (const char* log : refused) {
    EXPECT_EQ(full_history(logged(Json::parse(log))), std::nullopt) << log;
    EXPECT_EQ(replay(logged(Json::parse(log)), DEFAULT_WEIGHTS), std::nullopt) << log;
  }
  EXPECT_EQ(full_history(Json{{"question", "Q"}}), std::nullopt);
}

TEST(Replay, RecomputesTheStateFromTheLog) {
  EXPECT_EQ(replay(logged(R"([["2024-03-01", 3, -1]])"_json), DEFAULT_WEIGHTS)->dump(),
            R"({"s":3.173,"d":5.2824,"last":"2024-03-01","reps":1})");
  Weights tiny = DEFAULT_WEIGHTS;
  tiny[2] = 0.001;  // raised to the minimum stability
  EXPECT_EQ(replay(logged(R"([["2024-03-01", 3, -1]])"_json), tiny)->dump(),
            R"({"s":0.01,"d":5.2824,"last":"2024-03-01","reps":1})");

  // Every branch: first review, same day, recall, lapse. Expected values computed outside the
  // program without intermediate rounding.
  const Json card = logged(R"([["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5],["2024-04-05",1,30],
                              ["2024-04-05",2,0],["2024-04-07",3,2],["2024-04-16",3,9]])"_json);
  EXPECT_EQ(replay(card, DEFAULT_WEIGHTS)->dump(),
            R"({"s":21.5883,"d":6.8258,"last":"2024-04-16","reps":7})");
  Weights other = DEFAULT_WEIGHTS;
  other[0] = 0.5;
  other[8] = 1.2;
  EXPECT_EQ(replay(card, other)->dump(), R"({"s":15.9657,"d":6.8258,"last":"2024-04-16","reps":7})");
  EXPECT_EQ(card["revlog"].size(), 7u);  // the card is not changed
}

TEST(Replay, MatchesTheStateGradingStored) {
  // Grading rounds the stored state at each review and the replay only at the end, so the two
  // agree up to that rounding; day and count agree exactly.
  Json card = {{"question", "Foie"}, {"type", "standard"}};
  const std::pair<const char*, const char*> reviews[] = {
      {"good", "2024-03-01"},  {"good", "2024-03-01"}, {"hard", "2024-03-04"}, {"good", "2024-03-09"},
      {"again", "2024-04-02"}, {"good", "2024-04-02"}, {"easy", "2024-04-05"}, {"good", "2024-05-20"}};
  for (const auto& [grade, day] : reviews) {
    apply(card, grade, Json::object(), day);
    const Json replayed = *replay(card, DEFAULT_WEIGHTS);
    const Json& stored = card["fsrs"];
    EXPECT_NEAR(replayed["s"].get<double>(), stored["s"].get<double>(), 2e-3 * stored["s"].get<double>())
        << day;
    EXPECT_NEAR(replayed["d"].get<double>(), stored["d"].get<double>(), 1e-3) << day;
    EXPECT_EQ(replayed["last"], stored["last"]) << day;
    EXPECT_EQ(replayed["reps"], stored["reps"]) << day;
  }
}

TEST(Undo, RestoreGivesBackTheSameRecordByteForByte) {
  Json before = {{"question", "Q"}, {"fsrs", {{"s", 20.0}, {"d", 5.0}, {"last", "2024-02-10"}, {"reps", 6}}},
                 {"repetition", 6}, {"ease", 2.5},
                 {"interval", 20},  {"due_date", "2024-03-01"},
                 {"lapses", 7}};
  FicheRef card = make_fiche(before);
  FicheRef same_card = card;  // another holder of the record, as a review queue would be
  const Fiche snap = snapshot(*card);
  EXPECT_TRUE(apply(*card, "again", Json::object(), "2024-03-01"));  // 8th lapse: a leech
  apply(*card, "good", Json::object(), "2024-03-01");
  ASSERT_NE(card->dump(), before.dump());
  EXPECT_EQ(snap.dump(), before.dump());  // the snapshot did not follow the card

  restore(*card, snap);
  EXPECT_EQ(same_card->dump(), before.dump());
  EXPECT_FALSE(card->contains("revlog"));
  EXPECT_FALSE(card->contains("leech"));

  // A snapshot serves again, and a card later changed does not change it.
  apply(*card, "easy", {{"srs_algo", "sm2"}}, "2024-03-02");
  restore(*card, snap);
  EXPECT_EQ(card->dump(), before.dump());
  (*card)["question"] = "changed";
  EXPECT_EQ(snap.dump(), before.dump());
  restore(*card, *card);
  EXPECT_EQ((*card)["question"], "changed");
}

TEST(MemoryInfo, StabilityAndRecallToday) {
  const Json card = {{"fsrs", {{"s", 10.0}, {"d", 5.0}, {"last", "2024-03-01"}, {"reps", 3}}}};
  EXPECT_EQ(memory_info(card, "2024-03-31"), std::make_pair(10.0, 0.7661308776828737));
  EXPECT_EQ(memory_info(card, QDate(2024, 2, 1)), std::make_pair(10.0, 1.0));  // "last" after today
  EXPECT_EQ(memory_info(Json{{"interval", 10}, {"repetition", 3}, {"due_date", "2024-03-10"}}, "2024-03-31"),
            std::nullopt);  // SM-2 only: nothing derived here
  EXPECT_EQ(memory_info(Json{{"fsrs", {{"s", 10.0}, {"last", "mars"}}}}, "2024-03-31"), std::nullopt);
  EXPECT_EQ(memory_info(Json{{"fsrs", {{"d", 5.0}, {"last", "2024-03-01"}}}}, "2024-03-31"), std::nullopt);
  // A stability below the minimum reads as the minimum.
  EXPECT_EQ(memory_info(Json{{"fsrs", {{"s", -2}, {"last", "2024-03-28"}}}}, "2024-03-31"),
            std::make_pair(S_MIN, retrievability(3, S_MIN)));
}

}  // namespace
}  // namespace korvane::srs
