/*
 * Exercises the awarding of badges on a state whose clock, review history, cards and config the
 * tests control. Three entry points return the ids newly earned: a sync over the whole history, a
 * call after each grade, and a mastery check on a module. Earned badges live in the config with
 * the day they were won, so a second call on the same state returns nothing. Several tests break
 * the config file first, to count save attempts and to show that memory keeps what could not be
 * written.
 */
#include <gtest/gtest.h>

#include "core/play/badges.h"
#include "play_fixture.h"

namespace korvane::testing {

using Ids = std::vector<std::string>;

class AwardingTest : public PlayTest {
 protected:
  // `n` cards in `module`, each retained today or not.
  void module_cards(const std::string& module, int retained, int forgotten) {
    // The first `retained` cards fall due in five days and the others today. All share one
    // repetition count, so the due date alone separates the two groups.
    FicheList list;
    for (int i = 0; i < retained + forgotten; ++i)
      list.push_back(card({{"repetition", 2}, {"due_date", day(i < retained ? 5 : 0)}}));
    st->data.set(module, std::make_shared<FicheList>(std::move(list)));
  }
};

TEST_F(AwardingTest, SyncDatesAPastRunAndWritesNothingOnASecondCall) {
  EXPECT_TRUE(badges::sync(*st).empty());
  const QDate start = today().addDays(-400);
  // 35 days in a row earn both streaks, each dated on the day it was completed: start + 6 for
  // seven days, start + 29 for thirty. The 70 reviews stay far below the thousand.
  for (int i = 0; i < 35; ++i) st->history().days()[days::iso(start.addDays(i))] = 2;
  EXPECT_EQ(badges::sync(*st), (Ids{"s7", "s30"}));
  EXPECT_EQ(saved_config()["badges"],
            Json({{"s7", days::iso(start.addDays(6))}, {"s30", days::iso(start.addDays(29))}}));
  // Save attempts are counted from here on, so zero below means the second sync did not even try
  // to write.
  break_config_file();
  EXPECT_TRUE(badges::sync(*st).empty());
  EXPECT_EQ(saves(), 0);
}

TEST_F(AwardingTest, TheEarliestRunDatesABadgeAndHistorySurprisesAreDatedToday) {
  const QDate a = today().addDays(-100), b = today().addDays(-50);
  for (int i = 0; i < 8; ++i) {
    st->history().days()[days::iso(a.addDays(i))] = 100 + i * 10;  // 1 080 reviews, 170 at most
    st->history().days()[days::iso(b.addDays(i))] = "beaucoup";    // no number: neither covered nor counted
  }
  // The seven-day badge takes the seventh day of the run that has numbers. The other two are dated
  // today, not on the past day that reached the mark.
  EXPECT_EQ(badges::sync(*st), (Ids{"s7", "mille", "centurion"}));
  EXPECT_EQ(badges::earned(*st)["s7"], days::iso(a.addDays(6)));
  EXPECT_EQ(badges::earned(*st)["mille"], day(0));
  EXPECT_EQ(badges::earned(*st)["centurion"], day(0));
}

TEST_F(AwardingTest, MilleAtOneThousandReviews) {
  // 999 reviews (a fraction is dropped), no day of 100, no run of 7.
  st->history().days() = {{day(-30), 9.7}};
  // 9 + 10 × 99 = 999, and the days lie two apart so that no streak forms. One more review today
  // makes 1000.
  for (int k = 1; k <= 10; ++k) st->history().days()[day(-2 * k)] = 99;
  EXPECT_TRUE(badges::sync(*st).empty());
  st->history().days()[day(0)] = 1;
  EXPECT_EQ(badges::on_rating(*st, srs::Grade::good), (Ids{"mille"}));
}

TEST_F(AwardingTest, HugeRestoredCountsSaturateTheTotal) {
  // Adding these counts as plain integers would overflow; the total must stay above the threshold
  // instead of wrapping round. Three days in a row are too few for a streak.
  st->history().days() = {{day(-3), 1e300}, {day(-2), 1e300}, {day(-1), 9223372036854775807LL}};
  EXPECT_EQ(badges::sync(*st), (Ids{"mille", "centurion"}));
}

TEST_F(AwardingTest, OnRatingCountsGoodAnswersAndTheEarlyHour) {
  // One answer in three is graded hard and the run survives it; a single "again" then sets it back
  // to 0. It takes a fresh 100 to earn the badge, and the count goes on to 101 afterwards.
  for (int i = 0; i < 99; ++i)
    EXPECT_TRUE(badges::on_rating(*st, i % 3 ? srs::Grade::good : srs::Grade::hard).empty());
  EXPECT_TRUE(badges::on_rating(*st, srs::Grade::again).empty());
  EXPECT_EQ(st->config["good_run"], 0);
  for (int i = 0; i < 99; ++i) badges::on_rating(*st, srs::Grade::easy);
  EXPECT_EQ(badges::on_rating(*st, srs::Grade::good), (Ids{"sans_faute"}));
  EXPECT_TRUE(badges::on_rating(*st, srs::Grade::good).empty());
  EXPECT_EQ(saved_config()["good_run"], 101);

  struct Case {
    QTime at;
    bool early;
  };
  // The early hour ends just before 7:00 and includes midnight. The grade is "again" to show that
  // this badge does not need a good answer.
  for (const Case& c : {Case{QTime(6, 59, 59), true}, Case{QTime(7, 0), false}, Case{QTime(0, 0), true}}) {
    // A badge still held from the previous round would not be returned again.
    st->config.erase("badges");
    clock->set_now(QDateTime(today(), c.at));
    EXPECT_EQ(badges::on_rating(*st, srs::Grade::again), c.early ? Ids{"leve_tot"} : Ids{})
        << c.at.toString().toStdString();
  }
}

TEST_F(AwardingTest, EveryGradeEndsWithExactlyOneSave) {
  st->config["good_run"] = "99";  // a text holding a number is read
  clock->set_now(QDateTime(today(), QTime(6, 0)));
  break_config_file();
  // 7 × 150 = 1050 reviews meet the streak, the total and the big day at once, so five badges
  // share one save. The next grade earns nothing but still saves, as the run has grown.
  for (int i = 0; i < 7; ++i) st->history().days()[day(-i)] = 150;
  EXPECT_EQ(badges::on_rating(*st, srs::Grade::good),
            (Ids{"sans_faute", "leve_tot", "s7", "mille", "centurion"}));
  EXPECT_EQ(saves(), 1);
  EXPECT_TRUE(badges::on_rating(*st, srs::Grade::good).empty());
  EXPECT_EQ(saves(), 2);
  // The failed saves kept everything in memory.
  EXPECT_EQ(st->config["good_run"], 101);
  EXPECT_EQ(badges::earned(*st).size(), 5u);
}

TEST_F(AwardingTest, AwardRecordsOnce) {
  EXPECT_TRUE(badges::award(*st, "patte_or"));
  clock->set_now(clock->now().addDays(3));
  EXPECT_FALSE(badges::award(*st, "patte_or"));
  // day() follows the moved clock, so day(-3) is the day of the first award.
  EXPECT_EQ(badges::earned(*st)["patte_or"], day(-3));
}

TEST_F(AwardingTest, MasteryThresholds) {
  struct Case {
    int retained, forgotten;
    bool earns;
  };
  // The badge needs at least 30 cards and 90 % of them retained: 27 of 30 passes, 29 of 29 is too
  // few cards, and 35 of 40 is only 87.5 %.
  const Case cases[] = {{29, 0, false}, {27, 3, true}, {26, 4, false}, {28, 3, true},
                        {35, 5, false}, {36, 4, true}, {45, 5, true},  {44, 6, false}};
  for (const Case& c : cases) {
    st->config.erase("badges");
    st->data.clear();
    // The retained cards are split between the module and its sub-module, 27 giving 13 and 14, so
    // the counts are right only if both are added up.
    module_cards("Cardio", c.retained / 2, c.forgotten);
    module_cards("Cardio > ECG", c.retained - c.retained / 2, 0);
    module_cards("CardioX", 40, 0);  // a neighbour whose name only begins the same
    EXPECT_EQ(badges::mastery(*st, "Cardio"), std::make_pair(c.retained, c.retained + c.forgotten));
    EXPECT_EQ(badges::check_mastery(*st, "Cardio"), c.earns ? Ids{"maitrise"} : Ids{})
        << c.retained << "/" << c.retained + c.forgotten;
  }
  EXPECT_TRUE(badges::check_mastery(*st, "").empty());
  st->config["badges"] = {{"maitrise", day(-1)}};
  EXPECT_TRUE(badges::check_mastery(*st, "CardioX").empty());  // already held
}

TEST_F(AwardingTest, DescribeKnownAndUnknownIds) {
  using D = badges::Description;
  EXPECT_EQ(badges::describe("s30"), (D{"🔥", "Badge argent · 1 mois", "30 jours de révision d'affilée"}));
  EXPECT_EQ(badges::describe("s365"), (D{"🔥", "Badge rubis · 1 an", "365 jours de révision d'affilée"}));
  EXPECT_EQ(badges::describe("leve_tot"), (D{"🌅", "Lève-tôt", "Une révision avant 7 h du matin"}));
  EXPECT_EQ(badges::describe("mille"), (D{"📚", "Mille fiches", "1\u202f000 fiches révisées au total"}));
  // An id without an entry still gets something to show: a plain medal, the id as its title and no
  // text.
  EXPECT_EQ(badges::describe("xyz"), (D{"🏅", "xyz", ""}));
}

}  // namespace korvane::testing
