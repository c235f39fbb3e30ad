#pragma once

// The revision calendar's arithmetic: cards counted by due day, the Monday-first weeks of a month
// and the texts of its cells.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

class AppState;

// Due-date text as stored -> number of review cards due then. Cards out of review (by themselves
// or through their module) and cards without a due date are left out; an overdue card stays on its
// own day.
using DayCounts = std::unordered_map<std::string, int>;
DayCounts due_day_counts(const AppState& state);

// The weeks of a month, Monday to Sunday: each cell the day of the month, 0 outside it.
std::vector<std::array<int, 7>> month_weeks(int year, int month);

// "YYYY-MM-DD" with the year unpadded.
std::string day_key(int year, int month, int day);

// The month one step `d` away, wrapping over the years.
struct YearMonth {
  int year;
  int month;
  bool operator==(const YearMonth&) const = default;
};
YearMonth shift_month(YearMonth ym, int d);

// "Janvier 2026".
std::string month_title(YearMonth ym);
// A day's button: its number, and under it "● n" when cards are due.
std::string day_cell_text(int day, int count);
// The information shown when a day is clicked.
std::string day_click_text(const std::string& key, int count);

}  // namespace korvane
