/*
 * Checks how stored text becomes a calendar day, and how reviewed and frozen days join into one
 * set from which a streak is counted.
 */
#include <gtest/gtest.h>

#include "core/storage/days.h"

namespace korvane {

TEST(Days, ReadsEveryIsoFormOfARealDayAndNothingElse) {
  struct Case {
    const char* text;
    QDate want;
  };
  // A week without a day means its Monday, and week years can differ from calendar years:
  // 2020-W53-7 falls in 2021. 2025 has no week 53, so that text gives an invalid date.
  const Case cases[] = {
      {"2026-03-07", QDate(2026, 3, 7)}, {"20260307", QDate(2026, 3, 7)},
      {"2026-W10-6", QDate(2026, 3, 7)}, {"2026W106", QDate(2026, 3, 7)},
      {"2026-W10", QDate(2026, 3, 2)},   {"2026W10", QDate(2026, 3, 2)},
      {"2020-W53-7", QDate(2021, 1, 3)}, {"2026-W01-1", QDate(2025, 12, 29)},
      {"2026-02-30", QDate()},           {"2025-W53-1", QDate()},
      {"2026-W10-8", QDate()},           {"2026-3-7", QDate()},
      {"07/03/2026", QDate()},           {"", QDate()},
      {"2026-03-07 ", QDate()},          {"2026-03-07T10:00", QDate()},
  };
  for (const Case& c : cases) EXPECT_EQ(days::parse(std::string_view(c.text)), c.want) << c.text;
  EXPECT_FALSE(days::parse(Json(20260307)).isValid());
  EXPECT_FALSE(days::parse(Json(nullptr)).isValid());
  EXPECT_FALSE(days::parse_strict("20260307").isValid());
  EXPECT_EQ(days::parse_strict("2026-03-07"), QDate(2026, 3, 7));
}

TEST(Days, CoveredDaysAndTheStreakEndingTodayOrYesterday) {
  const Json history = {
      {"2026-01-10", 2}, {"2026-01-11", 0}, {"2026-01-12", "3"}, {"bad", 5}, {"2026-01-14", 1}};
  const Json freezes = {"20260113", 7, "2026-01-11"};
  const days::DaySet covered = days::covered_days(history, freezes);
  const QDate today(2026, 1, 15);
  // 10 reviewed, 11 frozen (its own count is 0), 12 by a text count, 13 frozen in compact form, 14.
  EXPECT_EQ(days::streak_in(covered, today, false), 5);
  // On the 15th, uncovered itself, the count starts from the 14th. On the 16th neither that day
  // nor the 15th is covered, which gives 0. Without freezes the gap on the 13th leaves only the
  // 14th.
  EXPECT_EQ(days::streak_in(covered, today.addDays(1), false), 0);
  EXPECT_EQ(days::streak_in(days::covered_days(history, Json()), today, false), 1);
}

}  // namespace korvane
