/*
 * Checks the timekeeping around AI requests: when a daily quota returns, how a time is put into
 * words, how far apart requests are sent, and how long a failing slot rests. A slot is a string
 * naming provider, key and model, and gaps, rests and streaks are kept per slot in global state.
 * AIScope supplies a controlled clock that records sleeps, so waits are compared as numbers and no
 * time is really spent.
 */
#include "core/ai/pacing.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <thread>

#include "ai_double.h"
#include "core/ai/settings.h"
#include "core/clock/clock.h"

namespace korvane {
namespace {

double utc(int y, int mo, int d, int h, int mi) {
  return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch());
}

TEST(PacificReset, NextPacificMidnightAcrossDaylightSaving) {
  struct Case {
    double now, reset;
  };
  // Pacific midnight is 8:00 UTC in winter and 7:00 in summer, and the reset is set two minutes
  // later. At 6:00 UTC on 1 July it is still 23:00 the evening before, so the reset falls on the
  // same UTC day. On the days the clocks change, the offset in force at the given instant decides:
  // 9:59 on 8 March gives 8:02, one minute later gives 7:02.
  const std::vector<Case> cases = {
      {utc(2026, 1, 15, 12, 0), utc(2026, 1, 16, 8, 2)},
      {utc(2026, 7, 1, 6, 0), utc(2026, 7, 1, 7, 2)},
      {utc(2026, 7, 1, 8, 0), utc(2026, 7, 2, 7, 2)},
      // Second Sunday of March 2026 is the 8th; first Sunday of November the 1st.
      {utc(2026, 3, 8, 9, 59), utc(2026, 3, 9, 8, 2)},
      {utc(2026, 3, 8, 10, 0), utc(2026, 3, 9, 7, 2)},
      {utc(2026, 11, 1, 8, 59), utc(2026, 11, 2, 7, 2)},
      {utc(2026, 11, 1, 9, 0), utc(2026, 11, 2, 8, 2)},
      {utc(2026, 1, 16, 8, 0), utc(2026, 1, 17, 8, 2)},  // exactly at Pacific midnight
  };
  for (const auto& c : cases)
    EXPECT_EQ(_pacific_reset(c.now), c.reset)
        << QDateTime::fromSecsSinceEpoch(qint64(c.now)).toString().toStdString();
}

TEST(WhenText, WordsTodayTomorrowAndOtherDays) {
  // Fixes today as 18 December 2026, 10:00, so the relative words below have a definite meaning.
  DefaultClockScope scope(std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0))));
  auto at = [](int d, int h, int m) {
    return double(QDateTime(QDate(2026, 12, d), QTime(h, m)).toSecsSinceEpoch());
  };
  EXPECT_EQ(when_text(at(18, 9, 2)), "vers 9 h 02");
  // Seconds are cut off and not rounded, otherwise 23:59:59.9 would turn into the next day.
  EXPECT_EQ(when_text(at(18, 23, 59) + 59.9), "vers 23 h 59");
  // The calendar day decides, not a distance of 24 hours: midnight is 14 hours away and already
  // "demain". Past days get a date like later ones.
  EXPECT_EQ(when_text(at(19, 0, 0)), "demain vers 0 h 00");
  EXPECT_EQ(when_text(at(19, 14, 30)), "demain vers 14 h 30");
  EXPECT_EQ(when_text(at(21, 0, 5)), "le 21/12 vers 0 h 05");
  EXPECT_EQ(when_text(at(17, 8, 0)), "le 17/12 vers 8 h 00");
}

// Slot names carry this short id, so the key itself need not appear in them.
TEST(KeyId, EightHexOfTheDigest) {
  EXPECT_EQ(_key_id("abc"), "ba7816bf");  // SHA-256("abc") begins ba7816bf
  EXPECT_EQ(_key_id("abc"), _key_id("abc"));
  EXPECT_NE(_key_id("abd"), _key_id("abc"));
}

TEST(Pacing, SpacesSendingsPerSlotAndSlowsDown) {
  AIScope ai;
  _pace("gemini:k:m", 6.5);
  EXPECT_TRUE(ai.time->sleeps().empty());
  _pace("gemini:k:m", 6.5);
  _pace("groq:k:m", 2.5);  // another slot is not held up
  EXPECT_EQ(ai.time->sleeps(), std::vector<double>{6.5});
  std::vector<double> gaps;
  for (int i = 0; i < 5; ++i) {
    // Each call multiplies the gap by 1.5 up to a limit of 30: 6.5, 9.75, 14.625, 21.9375, and
    // then 30 instead of about 32.9.
    _slow_down("gemini:k:m", 6.5);
    // The gap table is shared, so it is read under its lock, which is released at the end of each
    // turn before _slow_down runs again.
    std::lock_guard lock(_pace_lock);
    gaps.push_back(_pace_gap["gemini:k:m"]);
  }
  EXPECT_EQ(gaps, (std::vector<double>{9.75, 14.625, 21.9375, 30.0, 30.0}));
  // Moves past any wait still owed, so that the next call goes at once and the one after it shows
  // the gap alone.
  ai.time->advance(100);
  _pace("gemini:k:m", 1.0);  // the slot's own gap, not the base
  _pace("gemini:k:m", 1.0);
  EXPECT_EQ(ai.time->sleeps().back(), 30.0);
}

TEST(Pacing, ThreeThreadsOnOneSlotAreSpacedByTheGap) {
  AIScope ai;
  // With the clock frozen a sleep does not move time, so each wait is measured from the same
  // instant and the turns add up: 0, 6.5 and 13.
  ai.time->freeze();
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back([] { _pace("gemini:k:m", 6.5); });
  for (auto& t : threads) t.join();
  auto sleeps = ai.time->sleeps();
  // Which thread comes first is not determined, so the waits are sorted before they are compared.
  std::sort(sleeps.begin(), sleeps.end());
  EXPECT_EQ(sleeps, (std::vector<double>{6.5, 13.0}));  // the first one went at once
}

TEST(Rests, CoolDownsAndBusyStreaks) {
  AIScope ai;
  // A rest lasts at least one second, even if the length asked for is zero or negative.
  for (double s : {0.2, 0.0, -50.0}) {
    _cool_set("s", s, "busy");
    ASSERT_TRUE(_cool_get("s"));
    EXPECT_DOUBLE_EQ(_cool_get("s")->left, 1.0);
  }
  _cool_set("d", 30, "day", 12345.0);
  ai.time->advance(10);
  const auto left = _cool_get("d");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->why, "day");
  EXPECT_EQ(left->reset, 12345.0);
  EXPECT_DOUBLE_EQ(left->left, 20.0);
  ai.time->advance(20);  // ends exactly now: over, and forgotten
  EXPECT_FALSE(_cool_get("d"));
  // Reading an expired rest also removes it from the table.
  EXPECT_EQ(_cool.count("d"), 0u);

  std::vector<double> pauses;
  for (int i = 0; i < 6; ++i) pauses.push_back(_busy_pause("s"));
  // The pause doubles from 20 with each failure in a row; 320 is cut to the limit of 300.
  EXPECT_EQ(pauses, (std::vector<double>{20, 40, 80, 160, 300, 300}));
  _streak_end("s");
  EXPECT_EQ(_busy_pause("s"), 20);
  reset_ai_state();
  // Without the reset this second failure in a row would give 40.
  EXPECT_EQ(_busy_pause("s"), 20);
  EXPECT_FALSE(_cool_get("s"));
}

}  // namespace
}  // namespace korvane
