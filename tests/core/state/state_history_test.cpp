/*
 * Checks the review history: counts per day, the streak drawn from them, the last module studied
 * and the saving of it all. The day comes from the fixture's clock, so moving it changes which
 * entry is counted up or down. History writes run in the background, so a test waits for them
 * before it looks at a file or alters the folder.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/storage/constants.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

using HistoryTest = StateTest;

// The count runs back from today, or from yesterday when today has no review. A freeze on a past
// day counts as a day and bridges it: reviews on the 15th and 13th with the 14th frozen give 3. A
// freeze today adds nothing, and a day with neither ends the run.
TEST_F(HistoryTest, StreakCountsConsecutiveDaysAndFreezes) {
  struct Case {
    const char* what;
    Json history;
    // Null and an empty array both stand for no frozen days.
    Json gel_days;
    int streak;
  };
  // Today is 2026-01-15.
  const std::vector<Case> cases = {
      {"nothing", Json::object(), Json(), 0},
      {"today and yesterday", {{"2026-01-15", 3}, {"2026-01-14", 1}, {"2026-01-12", 5}}, Json(), 2},
      {"not yet today", {{"2026-01-14", 1}, {"2026-01-13", 2}}, Json(), 2},
      {"a freeze yesterday", {{"2026-01-15", 1}, {"2026-01-13", 2}}, {"2026-01-14"}, 3},
      {"a freeze today", {{"2026-01-14", 1}}, {"2026-01-15"}, 1},
      {"a freeze beyond a gap", {{"2026-01-15", 1}}, {"2026-01-13"}, 1},
      {"a zero count", {{"2026-01-15", 0}, {"2026-01-14", 1}}, Json::array(), 1},
  };
  auto state = make();
  for (const auto& c : cases) {
    state->history().days() = c.history;
    state->config["gel_days"] = c.gel_days;
    EXPECT_EQ(state->history().streak(), c.streak) << c.what;
  }
}

TEST_F(HistoryTest, RecordAndUndoFollowTheClock) {
  // The module has to exist, even without cards, for its name to be remembered as the last one.
  write("modules_fiches.json", R"({"Anatomie":[]})");
  auto state = make();
  state->history().record_review("Anatomie");
  state->history().record_review();
  EXPECT_EQ(state->history().reviewed_today(), 2);
  state->finish_writes();  // the history is written on the background writer
  EXPECT_EQ(read_json("historique_revisions.json"), Json({{"2026-01-15", 2}}));
  EXPECT_EQ(state->config["last_module"], "Anatomie");
  EXPECT_EQ(read_json("config_app.json")["last_module"], "Anatomie");

  // After midnight a grade and its undo belong to the new day.
  set_day(2026, 1, 16, 0);
  state->history().record_review();
  state->history().unrecord_review();
  // The 16th is already back to no entry, so this extra undo does nothing; it must not reach back
  // and lower the 15th's count of 2.
  state->history().unrecord_review();
  state->finish_writes();
  EXPECT_EQ(read_json("historique_revisions.json"), Json({{"2026-01-15", 2}}));
  EXPECT_EQ(state->history().reviewed_today(), 0);
  EXPECT_EQ(state->history().streak(), 1);

  set_day(2026, 1, 15);
  state->history().unrecord_review();
  state->history().unrecord_review();
  state->finish_writes();
  EXPECT_EQ(read("historique_revisions.json"), "{}");
}

TEST_F(HistoryTest, CountsAtTheEdgesOfTheRangeStayThere) {
  auto state = make();
  const std::string today = state->today();
  // One more would overflow the stored 64-bit count, so it stays put, while reviewed_today() is
  // held to the largest int. At the other end, an undo drops the entry instead of wrapping round.
  state->history().days() = Json{{today, std::numeric_limits<long long>::max()}};
  state->history().record_review();
  EXPECT_EQ(state->history().days()[today], std::numeric_limits<long long>::max());
  EXPECT_EQ(state->history().reviewed_today(), std::numeric_limits<int>::max());
  state->history().days() = Json{{today, std::numeric_limits<long long>::min()}};
  state->history().unrecord_review();
  EXPECT_FALSE(state->history().days().contains(today));
  state->history().days() = Json{{today, 5e9}};
  EXPECT_EQ(state->history().reviewed_today(), std::numeric_limits<int>::max());
}

TEST_F(HistoryTest, RememberModuleOnlyWhenItChanges) {
  write("modules_fiches.json", R"({"Anatomie":[],"Physio":[]})");
  auto state = make();
  state->history().remember_module("Anatomie");
  ASSERT_EQ(state->history().last_module(), "Anatomie");
  // With the file gone, a write caused by any of the four names below would show as a new file.
  remove("config_app.json");
  for (const std::string& m :
       {std::string("Anatomie"), std::string(FAV_KEY), std::string("Absent"), std::string()})
    state->history().remember_module(m);
  EXPECT_FALSE(exists("config_app.json"));
  EXPECT_EQ(state->config["last_module"], "Anatomie");

  state->data.erase("Anatomie");
  EXPECT_FALSE(state->history().last_module());
}

TEST_F(HistoryTest, AFailedHistoryWriteIsRetried) {
  auto state = make();
  // A folder with something in it cannot be replaced by a file, so the history write fails while
  // this stands.
  fs::create_directories(path("historique_revisions.json") + "/bloqué");
  state->history().record_review();
  state->history().record_review();
  state->finish_writes();
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(state->history().reviewed_today(), 2);
  fs::remove_all(path("historique_revisions.json"));

  // At quit, with no cards save pending.
  EXPECT_TRUE(state->flush_data());
  EXPECT_EQ(read_json("historique_revisions.json"), Json({{"2026-01-15", 2}}));

  // And with the next cards save.
  fs::remove(path("historique_revisions.json"));
  fs::create_directories(path("historique_revisions.json") + "/bloqué");
  state->history().record_review();
  // The write must fail before the folder is taken away; otherwise it could still succeed by
  // itself, and the file would not show that save_data() retried it.
  state->finish_writes();
  fs::remove_all(path("historique_revisions.json"));
  EXPECT_TRUE(state->save_data());
  EXPECT_EQ(read_json("historique_revisions.json"), Json({{"2026-01-15", 3}}));
}

}  // namespace
}  // namespace korvane::testing
