/*
 * Exercises the store of mini-game tokens kept in the configuration: ratings and gifts add tokens,
 * start() spends one, and finish() turns a score into a best score, a croquette or a badge. The
 * functions share one JSON record, so tests write it directly, call a function, then compare the
 * record and the number of saves. A game also needs an adopted cat and a reached release day,
 * which adopt_cat() sets up together.
 */
#include <gtest/gtest.h>

#include "core/play/badges.h"
#include "core/play/minijeu.h"
#include "play_fixture.h"

namespace korvane::testing {

class MinijeuTest : public PlayTest {
 protected:
  // Indexing creates a missing key, so the test that expects no record at all looks at st->config
  // directly instead of calling this.
  Json& record() { return st->config["minijeu"]; }
  // The day is past the default release date, and a name with a known coat counts as adopted. The
  // empty bowl leaves room for a croquette.
  void adopt_cat() {
    set_day(2026, 12, 20);
    st->config["pet"] = {{"name", "Moka"}, {"coat", "roux"}, {"croq", 0}};
  }
};

TEST_F(MinijeuTest, AnEmptyRecord) {
  EXPECT_EQ(minijeu::tokens(*st), 0);
  EXPECT_EQ(minijeu::best(*st), 0);
  EXPECT_EQ(minijeu::fiches_to_next(*st), 30);
  EXPECT_FALSE(minijeu::can_play(*st));
  EXPECT_FALSE(minijeu::start(*st));
  // Neither the reads nor the refused start may leave an empty record behind.
  EXPECT_FALSE(st->config.contains("minijeu"));
}

TEST_F(MinijeuTest, ReadingCountersAndTokens) {
  struct Case {
    Json tokens, count;
    int want_tokens, to_next;
  };
  // Tokens are read within 0 to 3, and unreadable values count as 0. Cards left are 30 minus the
  // count modulo 30, with a modulo that is never negative: 31.7 reads as 31 and leaves 29, while
  // -1 wraps to 29 and leaves 1.
  const Case cases[] = {{7, 0, 3, 30},
                        {-2, 29, 0, 1},
                        {"2", 30, 2, 30},
                        {"beaucoup", -1, 0, 1},
                        {2.9, 31.7, 2, 29},
                        {true, "45", 1, 15},
                        {nullptr, Json::array({1}), 0, 30}};
  for (const Case& c : cases) {
    record() = {{"tokens", c.tokens}, {"count", c.count}};
    EXPECT_EQ(minijeu::tokens(*st), c.want_tokens) << c.tokens.dump();
    EXPECT_EQ(minijeu::fiches_to_next(*st), c.to_next) << c.count.dump();
  }
}

TEST_F(MinijeuTest, RatingsEarnAGameEveryThirtyCardsUpToThree) {
  break_config_file();
  for (int i = 1; i < 30; ++i) EXPECT_FALSE(minijeu::on_rating(*st));
  EXPECT_TRUE(minijeu::on_rating(*st));
  EXPECT_EQ(record(), Json({{"count", 30}, {"tokens", 1}}));
  EXPECT_EQ(minijeu::fiches_to_next(*st), 30);
  EXPECT_EQ(saves(), 0);  // memory only: the badges' hook saves the grade

  // The 90th card would earn a game, but three are already held: the count still moves on and the
  // token is lost.
  record() = {{"count", 89}, {"tokens", 3}};
  EXPECT_FALSE(minijeu::on_rating(*st));
  EXPECT_EQ(record(), Json({{"count", 90}, {"tokens", 3}}));
  // An oversized stored value is not rewritten by a rating. start() reads the 7 as 3 and stores 2,
  // and the unknown key survives both calls.
  record() = {{"count", 59}, {"tokens", 7}, {"autre", "gardé"}};
  EXPECT_FALSE(minijeu::on_rating(*st));
  EXPECT_EQ(record()["tokens"], 7);
  EXPECT_TRUE(minijeu::start(*st));
  EXPECT_EQ(record(), Json({{"count", 60}, {"tokens", 2}, {"autre", "gardé"}, {"games", 1}}));
}

TEST_F(MinijeuTest, GiveTokenAndStart) {
  record() = {{"tokens", 2}};
  EXPECT_TRUE(minijeu::give_token(*st));
  EXPECT_EQ(saved_config()["minijeu"]["tokens"], 3);
  break_config_file();
  // At the limit of three the gift is refused before anything is written.
  EXPECT_FALSE(minijeu::give_token(*st));
  EXPECT_EQ(saves(), 0);
  EXPECT_TRUE(minijeu::start(*st));
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(record(), Json({{"tokens", 2}, {"games", 1}}));
}

TEST_F(MinijeuTest, CanPlayOnceTheCatIsOutAdoptedAndAGameIsHeld) {
  record() = {{"tokens", 1}};
  EXPECT_FALSE(minijeu::can_play(*st));  // before the release day
  adopt_cat();
  EXPECT_TRUE(minijeu::unlocked(*st));
  EXPECT_TRUE(minijeu::can_play(*st));
  record() = {{"tokens", 0}};
  EXPECT_FALSE(minijeu::can_play(*st));
}

TEST_F(MinijeuTest, EveryFinishPayout) {
  adopt_cat();
  struct Case {
    const char* what;
    int score;
    int bowl;
    minijeu::GameOutcome want;
    int best_after;
    bool croq_day_today;
  };
  // The cases run in order on the same record, so each depends on the best score, croquette day
  // and badge left by those before it. The expected values are, in order: new best, croquettes
  // gained, gold badge, bowl full.
  const Case cases[] = {
      {"below the croquette", 49, 0, {true, 0, false, false}, 49, false},
      {"equal to the best is no record", 49, 0, {false, 0, false, false}, 49, false},
      {"first croquette of the day", 50, 0, {true, 1, false, false}, 50, true},
      {"second game that day", 120, 0, {true, 0, false, false}, 120, true},
      {"gold badge", 200, 0, {true, 0, true, false}, 200, true},
      {"gold again", 250, 0, {true, 0, false, false}, 250, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    break_config_file();
    EXPECT_EQ(minijeu::finish(*st, c.score), c.want);
    EXPECT_EQ(minijeu::best(*st), c.best_after);
    EXPECT_EQ(record().value("croq_day", "") == day(0), c.croq_day_today);
    // Earning the badge costs a save of its own on top of the one for the result.
    EXPECT_EQ(saves(), c.want.badge ? 2 : 1);
  }
  EXPECT_EQ(st->config["pet"]["croq"], 1);
  EXPECT_EQ(badges::earned(*st)["patte_or"], day(0));

  // A full bowl the next day: the croquette of the day is spent all the same.
  set_day(2026, 12, 21);
  st->config["pet"]["croq"] = 18;
  // A score of 60 does not beat 250, and 18 croquettes fill the bowl. The day is marked as used
  // anyway, so emptying the bowl and playing again still pays nothing.
  EXPECT_EQ(minijeu::finish(*st, 60), (minijeu::GameOutcome{false, 0, false, true}));
  EXPECT_EQ(record()["croq_day"], day(0));
  st->config["pet"]["croq"] = 0;
  EXPECT_EQ(minijeu::finish(*st, 60).croq, 0);
  // 199 points never reach the badge rule.
  st->config.erase("badges");
  EXPECT_FALSE(minijeu::finish(*st, 199).badge);
  EXPECT_FALSE(badges::earned(*st).contains("patte_or"));
}

}  // namespace korvane::testing
