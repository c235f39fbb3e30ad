/*
 * Checks the month grid, the texts of its cells and the count of cards due per day. month_weeks
 * lays out the days, shift_month moves between months, and due_day_counts goes through the modules
 * of the state to build a map from date to number of cards. That map is keyed by the stored
 * due_date text itself, so texts that differ stay apart even when they name the same day.
 */
#include "core/tools/calendar.h"

#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>

#include "../state/state_fixture.h"

namespace korvane::testing {
namespace {

TEST(CalendarMonth, WeekRowsAreMondayFirst) {
  struct Case {
    int year, month;
    size_t rows;
    std::array<int, 7> first, last;
  } cases[] = {
      // February 2027 begins on a Monday and has 28 days.
      {2027, 2, 4, {1, 2, 3, 4, 5, 6, 7}, {22, 23, 24, 25, 26, 27, 28}},
      // August 2026 begins on a Saturday and has 31 days.
      {2026, 8, 6, {0, 0, 0, 0, 0, 1, 2}, {31, 0, 0, 0, 0, 0, 0}},
      // February 2024 (leap) begins on a Thursday.
      {2024, 2, 5, {0, 0, 0, 1, 2, 3, 4}, {26, 27, 28, 29, 0, 0, 0}},
  };
  // A 0 is a cell outside the month. August 2026 needs 5 blanks and 31 days, 36 cells, one more
  // than five rows hold, so the 31st sits alone in a sixth.
  for (const auto& c : cases) {
    auto weeks = month_weeks(c.year, c.month);
    ASSERT_EQ(weeks.size(), c.rows) << c.year << "-" << c.month;
    EXPECT_EQ(weeks.front(), c.first);
    EXPECT_EQ(weeks.back(), c.last);
  }
}

TEST(CalendarMonth, StepsWrapOverTheYearAndTextsRead) {
  EXPECT_EQ(shift_month({2026, 1}, -1), (YearMonth{2025, 12}));
  EXPECT_EQ(shift_month({2026, 12}, 1), (YearMonth{2027, 1}));
  EXPECT_EQ(shift_month({2026, 5}, 1), (YearMonth{2026, 6}));
  EXPECT_EQ(month_title({2025, 8}), "Août 2025");
  EXPECT_EQ(month_title({2026, 12}), "Décembre 2026");
  EXPECT_EQ(day_key(987, 3, 7), "987-03-07");
  EXPECT_EQ(day_cell_text(9, 0), "9");
  EXPECT_EQ(day_cell_text(9, 3), "9\n● 3");
  // Thousands are parted by U+202F, a narrow no-break space; a count of 0 leaves the day alone in
  // its cell.
  EXPECT_EQ(day_cell_text(9, 1234), "9\n● 1\u202f234");
  // The day written the French way, the count agreeing with its word.
  EXPECT_EQ(day_click_text("2026-01-09", 0), "Date sélectionnée\u00a0: vendredi 9 janvier 2026");
  EXPECT_EQ(day_click_text("2026-01-09", 1),
            "Date sélectionnée\u00a0: vendredi 9 janvier 2026\n1 carte à réviser ce jour-là");
  EXPECT_EQ(day_click_text("2026-01-09", 2),
            "Date sélectionnée\u00a0: vendredi 9 janvier 2026\n2 cartes à réviser ce jour-là");
}

using CalendarCounts = StateTest;

TEST_F(CalendarCounts, OnlyReviewCardsOnTheirOwnDay) {
  auto state = make();
  FicheListRef a = cards(2, {{"due_date", "2025-12-01"}});  // overdue: stays on its day
  a->push_back(card({{"due_date", "2026-01-20"}, {"hors_srs", true}}));
  a->push_back(card({{"due_date", ""}}));
  a->push_back(card({{"due_date", "2026-01-20"}}));
  state->data.set("A", a);
  state->data.set("B", cards(3, {{"due_date", "2026-01-20"}}));
  state->data.set("C", cards(4, {{"due_date", "2026-01-21"}}));
  // Module C is taken out of review, so its four cards on the 21st do not appear.
  state->config["srs_off"] = {{"modules", {"C"}}};
  // On the 20th, one card of A and three of B make 4; the hors_srs card and the one with an empty
  // date add nothing.
  EXPECT_EQ(due_day_counts(*state), (DayCounts{{"2025-12-01", 2}, {"2026-01-20", 4}}));
}

// Each stored text is its own day, whatever its length or the bytes it shares with another.
TEST_F(CalendarCounts, DaysKeyedByTheWholeStoredText) {
  auto state = make();
  FicheListRef list = std::make_shared<FicheList>();
  // The explicit length keeps the final NUL byte, which a plain literal would lose. The text is
  // then ten bytes long like 2026-01-20 and shares its first nine.
  const std::string nul("2026-01-2\0", 10);
  for (const std::string& due :
       {std::string("2026-01-2"), nul, std::string("2026-01-20"), std::string("2026-01-21"),
        std::string("2026-01-21T08:00:00"), std::string("2026-01-21T08:00:01"), std::string("20260121"),
        std::string("x"), std::string("2026-01-21T08:00:01")})
    list->push_back(card({{"due_date", due}}));
  // Must not be added to the text 20260121, whose count stays 1.
  list->push_back(card({{"due_date", 20260121}}));                  // not a text
  list->push_back(card({{"hors_srs", 0}, {"due_date", "x"}}));      // falsy: in review
  list->push_back(card({{"due_date", "x"}, {"hors_srs", "oui"}}));  // out of review
  list->push_back(nullptr);
  state->data.set("A", list);
  EXPECT_EQ(due_day_counts(*state), (DayCounts{{"2026-01-2", 1},
                                               {nul, 1},
                                               {"2026-01-20", 1},
                                               {"2026-01-21", 1},
                                               {"2026-01-21T08:00:00", 1},
                                               {"2026-01-21T08:00:01", 2},
                                               {"20260121", 1},
                                               {"x", 2}}));

  // Years of distinct days, each counted once per module.
  FicheListRef many = std::make_shared<FicheList>();
  // 3000 days from 2020-01-01 reach 2028-03-18, so the leap day 2028-02-29 checked below is among
  // them.
  for (int d = 0; d < 3000; ++d)
    many->push_back(card({{"due_date", QDate(2020, 1, 1).addDays(d).toString(Qt::ISODate).toStdString()}}));
  // set replaces the earlier list of A; were it kept, x and the other odd texts would raise the
  // size above 3000.
  state->data.set("A", many);
  state->data.set("B", many);
  const DayCounts counts = due_day_counts(*state);
  EXPECT_EQ(counts.size(), 3000u);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](const auto& kv) { return kv.second == 2; }));
  EXPECT_EQ(counts.at("2028-02-29"), 2);
}

}  // namespace
}  // namespace korvane::testing
