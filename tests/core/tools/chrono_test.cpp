/*
 * Checks a stopwatch and a Pomodoro timer together with their settings, window geometry and
 * displayed texts. cfg repairs the stored record in place, durations reads it and write_durations
 * fills it. Timers keeps the running state and takes its time from a clock, here a ManualClock
 * that moves when a test advances it. view turns the timers, the durations and a moment into the
 * texts shown, so the timer tests need no window.
 */
#include "core/tools/chrono.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::chrono {
namespace {

TEST(ChronoFmt, Table) {
  struct Case {
    double sec;
    bool hours;
    const char* text;
  } cases[] = {{0, false, "00:00"},         {59.9, false, "00:59"},    {-5, false, "00:00"},
               {3599, false, "59:59"},      {3600, false, "01:00:00"}, {65, true, "00:01:05"},
               {360000, false, "100:00:00"}};
  // Seconds are cut, not rounded, and a negative time shows as zero. Hours appear from 3600
  // seconds on or when asked for, and do not wrap: 360000 / 3600 = 100.
  for (const Case& c : cases) EXPECT_EQ(fmt(c.sec, c.hours), QString::fromUtf8(c.text)) << c.sec;
}

TEST(ChronoCfg, RepairsDurationsAndKeepsOtherKeys) {
  // A duration is kept if it is an integer above zero; anything else becomes its own default, so
  // 30.0 and "25" are both replaced. A record that is no object is replaced whole, and unknown
  // keys such as mine survive.
  struct Case {
    Json stored;
    Json expected;
  } cases[] = {
      {Json(), {{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 4}}},
      {Json::array({1, 2}), {{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 4}}},
      {"text", {{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 4}}},
      {{{"work", 0}, {"short", -5}, {"long", "25"}, {"cycles", 1}, {"tab", "pomo"}},
       {{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 1}, {"tab", "pomo"}}},
      {{{"work", 30.0}, {"short", nullptr}, {"long", 2.5}, {"cycles", 3}, {"mine", {1}}},
       {{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 3}, {"mine", {1}}}},
      {{{"work", 50}, {"short", 10}, {"long", 20}, {"cycles", 2}},
       {{"work", 50}, {"short", 10}, {"long", 20}, {"cycles", 2}}},
  };
  for (const Case& c : cases) {
    Json config = {{"other", 1}};
    if (!c.stored.is_null()) config["chrono"] = c.stored;
    Json& r = cfg(config);
    EXPECT_EQ(&r, &config["chrono"]) << "the live record, not a copy";
    EXPECT_EQ(r, c.expected) << c.stored.dump();
    EXPECT_EQ(config["other"], 1);
  }
}

TEST(ChronoSizing, FullSizeClampsOrFallsBack) {
  // Width and height are clamped one by one: 2000 by 50 becomes 900 by 140. A list of the wrong
  // length or with a non-number is dropped whole for 270 by 215.
  struct Case {
    Json size;
    QSize expected;
  } cases[] = {
      {Json(), {270, 215}}, {Json::array({2000, 50}), {900, 140}}, {Json::array({1, 2, 3}), {270, 215}},
      {"big", {270, 215}},  {Json::array({229, 215}), {229, 215}}, {Json::array({"a", 3}), {270, 215}}};
  for (const Case& c : cases) {
    Json r = Json::object();
    if (!c.size.is_null()) r["size"] = c.size;
    EXPECT_EQ(full_size(r), c.expected) << c.size.dump();
  }
}

TEST(ChronoSizing, ScaleFactorTitleAndTabs) {
  // The factor is the smaller of width / 270 and height / 215: for 190 by 140 that is 0.65 rather
  // than 0.70. It stops at 0.55, where 50 by 50 would give 0.19.
  struct Case {
    QSize window;
    double k;
    int title;
  } cases[] = {{{190, 140}, 140.0 / 215, 9},
               {{270, 215}, 1.0, 12},
               {{900, 800}, 900.0 / 270, 16},
               {{324, 258}, 1.2, 14},
               {{50, 50}, 0.55, 9}};
  for (const Case& c : cases) {
    EXPECT_NEAR(scale_factor(c.window), c.k, 1e-9);
    EXPECT_EQ(title_px(scale_factor(c.window)), c.title);
  }
  // 400×300 → 400×302 moves the factor by less than the restyle threshold.
  EXPECT_LT(std::abs(scale_factor({400, 302}) - scale_factor({400, 300})), 0.02);
  EXPECT_TRUE(narrow_tabs(229));
  EXPECT_FALSE(narrow_tabs(230));
}

TEST(ChronoSizing, PlacementUsesAPositionOnlyOnTheScreen) {
  const QRect area(0, 0, 1920, 1040), main(100, 50, 1200, 800);
  // QRect::right() is left + width - 1, here 1299, so the fallback is x = 999 and y = 120.
  const QPoint fallback(main.right() - 270 - 30, 50 + 70);
  struct Case {
    Json pos;
    QPoint expected;
  } cases[] = {{Json::array({300, 400}), {300, 400}},
               {Json::array({5000, 5000}), fallback},
               {Json::array({1, 2, 3}), fallback},
               {Json(), fallback},
               {Json::array({1919, 0}), {1919, 0}}};
  // The stored point has to be on the screen, not the whole window: x = 1919, the last column, is
  // still used.
  for (const Case& c : cases) {
    Json r = Json::object();
    if (!c.pos.is_null()) r["pos"] = c.pos;
    EXPECT_EQ(place(r, area, main, 270), c.expected) << c.pos.dump();
  }
}

TEST(ChronoSizing, SampleMakesEveryDigitEight) {
  EXPECT_EQ(sample("01:05:09"), "88:88:88");
  EXPECT_EQ(sample(""), "88:88");
  EXPECT_EQ(sample("", QStringLiteral("🕒 88:88")), QStringLiteral("🕒 88:88"));
}

class PomodoroTest : public ::testing::Test {
 protected:
  // The order matters: members are built as declared, and t is built from clock and d.
  ManualClock clock;
  Durations d;
  Timers t{clock, d};

  // Runs the period to its end as the window's refresh would.
  void finish_period() {
    // Lands exactly on the end of the period. The timer must be running, as a paused one does not
    // count down.
    clock.advance(t.pm_remaining());
    ASSERT_TRUE(t.pm_due());
    t.pm_next(d);
  }
  std::vector<std::pair<Phase, int>> series(int periods) {
    // The starting state comes first, so n periods give n + 1 pairs.
    std::vector<std::pair<Phase, int>> seen{{t.pm_phase, t.pm_cycle}};
    for (int i = 0; i < periods; ++i) {
      finish_period();
      seen.emplace_back(t.pm_phase, t.pm_cycle);
    }
    return seen;
  }
};

TEST_F(PomodoroTest, FourCyclesThenTheLongBreak) {
  t.pm_toggle();
  auto W = Phase::Work, S = Phase::Short, L = Phase::Long;
  // A break carries the number of the work period before it; the number rises when work resumes
  // and returns to 1 after the long break.
  std::vector<std::pair<Phase, int>> expected = {{W, 1}, {S, 1}, {W, 2}, {S, 2}, {W, 3},
                                                 {S, 3}, {W, 4}, {L, 4}, {W, 1}};
  EXPECT_EQ(series(8), expected);
  EXPECT_TRUE(t.pm_running()) << "each period starts by itself";
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 25 * 60.0);
}

TEST_F(PomodoroTest, TwoCycles) {
  d.cycles = 2;
  t.pm_toggle();
  auto W = Phase::Work, S = Phase::Short, L = Phase::Long;
  std::vector<std::pair<Phase, int>> expected = {{W, 1}, {S, 1}, {W, 2}, {L, 2}, {W, 1}};
  EXPECT_EQ(series(4), expected);
}

TEST_F(PomodoroTest, SkipKeepsTheRunningState) {
  t.pm_next(d);  // skipped while paused
  EXPECT_EQ(t.pm_phase, Phase::Short);
  EXPECT_FALSE(t.pm_running());
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 5 * 60.0);
  t.pm_toggle();
  clock.advance(10);
  t.pm_next(d);  // skipped while running
  EXPECT_EQ(t.pm_phase, Phase::Work);
  EXPECT_EQ(t.pm_cycle, 2);
  EXPECT_TRUE(t.pm_running());
  // The new period has its full length: the 10 seconds spent in the skipped break are not carried
  // over.
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 25 * 60.0);
}

TEST_F(PomodoroTest, AnHourOfPauseDoesNotCount) {
  t.pm_toggle();
  clock.advance(25 * 60 - 630);
  t.pm_toggle();
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 630);
  clock.advance(3600);
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 630);
  t.pm_toggle();
  clock.advance(629);
  EXPECT_FALSE(t.pm_due());
  clock.advance(1);
  EXPECT_TRUE(t.pm_due());
}

TEST_F(PomodoroTest, PausedAfterTheEndKeepsZeroAndEndsOnRestart) {
  t.pm_toggle();
  clock.advance(25 * 60 + 5);
  t.pm_toggle();
  // Five seconds late, yet the rest is held at 0, not -5; restarted with nothing left, the period
  // is due at once.
  EXPECT_DOUBLE_EQ(t.pm_left, 0.0);
  t.pm_toggle();
  EXPECT_TRUE(t.pm_due());
}

TEST_F(PomodoroTest, StopwatchLapsAndReset) {
  EXPECT_FALSE(t.sw_lap()) << "no lap at zero";
  EXPECT_TRUE(t.laps.empty());
  t.sw_toggle();
  clock.advance(12.5);
  EXPECT_TRUE(t.sw_lap());
  t.sw_toggle();
  clock.advance(100);
  EXPECT_TRUE(t.sw_lap()) << "a lap while paused records the paused total again";
  // Laps hold totals since the start, not the time since the lap before.
  EXPECT_EQ(t.laps, (std::vector<double>{12.5, 12.5}));
  t.sw_toggle();
  clock.advance(1);
  t.sw_reset();
  EXPECT_FALSE(t.sw_running());
  EXPECT_EQ(t.sw_elapsed(), 0.0);
  EXPECT_TRUE(t.laps.empty());
}

TEST_F(PomodoroTest, ApplyDurations) {
  // Paused part-way through work period 3: restarts at the new full length, cycle within range.
  t.pm_cycle = 3;
  t.pm_left = 720;
  Durations nd = PRESETS[2].values;
  // The paused period drops its 720 seconds left for the new 90 minutes, and cycle 3 comes down to
  // the 2 cycles of this preset.
  t.apply_durations(nd);
  EXPECT_DOUBLE_EQ(t.pm_left, 90 * 60.0);
  EXPECT_EQ(t.pm_cycle, 2);
  View v = view(t, nd, clock.now());
  EXPECT_EQ(v.pm, "01:30:00");
  EXPECT_EQ(v.pm_go, QStringLiteral("▶  Démarrer"));
  EXPECT_EQ(v.pm_title, QStringLiteral("🍅 Travail  ·  cycle 2 / 2"));
  // A running period keeps its end.
  t.pm_toggle();
  clock.advance(60);
  t.apply_durations(d);
  EXPECT_DOUBLE_EQ(t.pm_remaining(), 89 * 60.0);
}

TEST(ChronoDialog, ValuesAreClampedToTheirRows) {
  // Work stops at 120 and the long break at 60, the short break rises to 1 and the cycles to 2,
  // although cfg accepts a stored 1.
  EXPECT_EQ(dialog_values({200, 0, 100, 1}), (Durations{120, 1, 60, 2}));
  EXPECT_EQ(dialog_values({25, 5, 15, 4}), (Durations{25, 5, 15, 4}));
  Json r = Json::object();
  write_durations(r, PRESETS[1].values);
  EXPECT_EQ(r, (Json{{"work", 50}, {"short", 10}, {"long", 20}, {"cycles", 3}}));
  EXPECT_EQ(durations(r), PRESETS[1].values);
}

TEST_F(PomodoroTest, ViewTexts) {
  View v = view(t, d, QDateTime(QDate(2026, 1, 15), QTime(9, 5)));
  EXPECT_EQ(v.sw, "00:00");
  EXPECT_EQ(v.sw_go, QStringLiteral("▶  Démarrer"));
  EXPECT_EQ(v.laps, QStringLiteral("Tours\u00a0: 🏁"));
  EXPECT_EQ(v.pm, "25:00");
  EXPECT_EQ(v.pm_title, QStringLiteral("🍅 Travail  ·  cycle 1 / 4"));
  EXPECT_EQ(v.pm_dots, QStringLiteral("○ ○ ○ ○"));
  EXPECT_EQ(v.pm_bar, 0);
  EXPECT_EQ(v.pm_color, WORK_COLOR);
  EXPECT_EQ(v.mini, QStringLiteral("🕒 09:05"));

  // Five laps, of which the last three are shown with their own numbers: T3 is 130 seconds, 02:10.
  for (double lap : {10.0, 70.0, 130.0, 185.0, 280.0}) t.laps.push_back(lap);
  t.sw_acc = 3599.9;
  v = view(t, d, clock.now());
  EXPECT_EQ(v.laps, QStringLiteral("T3 02:10   T4 03:05   T5 04:40"));
  EXPECT_EQ(v.sw, "59:59");
  EXPECT_EQ(v.sw_go, QStringLiteral("▶  Reprendre"));
  t.sw_acc = 3600;
  t.sw_toggle();
  v = view(t, d, clock.now());
  EXPECT_EQ(v.sw, "01:00:00");
  EXPECT_EQ(v.sw_go, QStringLiteral("⏸  Pause"));
  EXPECT_EQ(v.mini, QStringLiteral("⏱ 01:00:00"));

  t.pm_toggle();
  // 750 of 1500 seconds is half of the period, and a full bar is 1000, so it stands at 500.
  clock.advance(750);
  v = view(t, d, clock.now());
  EXPECT_EQ(v.pm_bar, 500);
  EXPECT_EQ(v.pm_go, QStringLiteral("⏸  Pause"));
  EXPECT_EQ(v.mini, QStringLiteral("🍅 12:30")) << "the running Pomodoro comes first";

  t.pm_cycle = 2;
  // In the break of cycle 2 that cycle counts as done, so two dots are filled; in the first work
  // period none was.
  t.pm_phase = Phase::Short;
  v = view(t, d, clock.now());
  EXPECT_EQ(v.pm_dots, QStringLiteral("● ● ○ ○"));
  EXPECT_EQ(v.pm_color, BREAK_COLOR);
}

TEST_F(PomodoroTest, BarStaysInRangeWhenDurationsAreLowered) {
  t.pm_toggle();
  Durations lower = d;
  lower.work = 5;  // 25 minutes left of a 5-minute period
  // 1500 seconds left of 300 would put the progress below zero; the bar is held at 0.
  EXPECT_EQ(view(t, lower, clock.now()).pm_bar, 0);
}

TEST(ChronoAnnounce, Messages) {
  Durations d;
  // Each message gives the length of the phase that begins, not of the one that ended.
  EXPECT_EQ(announcement(Phase::Work, d), QStringLiteral("🍅 C'est reparti\u00a0: 25 min de travail."));
  EXPECT_EQ(announcement(Phase::Short, d),
            QStringLiteral("☕ Pause méritée\u00a0: 5 min. Levez-vous, buvez un verre d'eau\u00a0!"));
  EXPECT_EQ(announcement(Phase::Long, d),
            QStringLiteral("🌿 Grande pause\u00a0: 15 min. Bravo pour ces 4 cycles\u00a0!"));
}

}  // namespace
}  // namespace korvane::chrono
