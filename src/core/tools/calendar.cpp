#include "core/tools/calendar.h"

#include <QDate>
#include <cstdio>
#include <string_view>

#include "core/state/state.h"

namespace korvane {

namespace {

constexpr const char* MONTH_NAMES[] = {"",        "Janvier",  "Février", "Mars", "Avril",
                                       "Mai",     "Juin",     "Juillet", "Août", "Septembre",
                                       "Octobre", "Novembre", "Décembre"};

}  // namespace

DayCounts due_day_counts(const AppState& state) {
  const NameSet excluded = state.srs_excluded_modules();
  // Counted under the stored text itself, turned into owned keys once at the end: a year holds
  // a few hundred distinct days for tens of thousands of cards.
  const NameSet none;
  std::unordered_map<std::string_view, int> by_day;
  for (const auto& [module, list] : state.data) {
    if (!list || excluded.contains(module)) continue;
    for (const auto& card : *list) {
      if (!card || !card->is_object()) continue;
      auto it = card->find("due_date");
      if (it == card->end() || !it->is_string()) continue;
      const std::string& due = it->get_ref<const std::string&>();
      if (due.empty() || !AppState::in_srs(*card, module, none)) continue;
      ++by_day[due];
    }
  }
  DayCounts counts;
  for (const auto& [day, n] : by_day) counts.emplace(std::string(day), n);
  return counts;
}

std::vector<std::array<int, 7>> month_weeks(int year, int month) {
  QDate first(year, month, 1);
  const int days = first.daysInMonth();
  int col = first.dayOfWeek() - 1;  // Monday 0
  std::vector<std::array<int, 7>> weeks;
  std::array<int, 7> week{};
  for (int day = 1; day <= days; ++day) {
    week[static_cast<size_t>(col)] = day;
    if (++col == 7) {
      weeks.push_back(week);
      week = {};
      col = 0;
    }
  }
  if (col) weeks.push_back(week);
  return weeks;
}

std::string day_key(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", year, month, day);
  return buf;
}

YearMonth shift_month(YearMonth ym, int d) {
  int month = ym.month + d, year = ym.year;
  if (month > 12) {
    month = 1;
    ++year;
  } else if (month < 1) {
    month = 12;
    --year;
  }
  return {year, month};
}

std::string month_title(YearMonth ym) {
  return std::string(MONTH_NAMES[ym.month]) + " " + std::to_string(ym.year);
}

std::string day_cell_text(int day, int count) {
  return count ? std::to_string(day) + "\n● " + std::to_string(count) : std::to_string(day);
}

std::string day_click_text(const std::string& key, int count) {
  std::string text = "Date sélectionnée : " + key;
  if (count > 0) text += "\n" + std::to_string(count) + " carte(s) à réviser ce jour-là";
  return text;
}

}  // namespace korvane
