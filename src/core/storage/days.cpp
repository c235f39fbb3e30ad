/*
 * Turns stored day texts into dates, then into Julian day numbers on which streaks are counted.
 * Each form is told by its length and the place of its dashes and 'W', and a text that fits none
 * gives an invalid date, which covered_days() leaves out. Two spellings of one day thus become a
 * single entry in the set.
 */
#include "core/storage/days.h"

#include "core/storage/values.h"

namespace korvane::days {

namespace {

bool digits(std::string_view s, size_t from, size_t n, int& out) {
  if (from + n > s.size()) return false;
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

QDate calendar(int y, int m, int d) {
  return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// The Monday of ISO week 1 is the Monday of the week that holds the 4th of January.
QDate week_day(int y, int w, int d) {
  if (y < 1 || w < 1 || d < 1 || d > 7) return {};
  const QDate jan4(y, 1, 4);
  // The 28th of December is always in the year's last ISO week, so this is 52 or 53: W53 is
  // accepted for 2026 and refused for 2025.
  const int weeks = QDate(y, 12, 28).weekNumber();
  if (w > weeks) return {};
  // For 2026-W01-1, the 4th of January is a Sunday, so six days are taken off: 2025-12-29, in the
  // year before.
  return jan4.addDays(-(jan4.dayOfWeek() - 1) + qint64(w - 1) * 7 + (d - 1));
}

}  // namespace

QDate parse_strict(std::string_view s) {
  int y = 0, m = 0, d = 0;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return {};
  if (!digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d)) return {};
  return calendar(y, m, d);
}

QDate parse(std::string_view s) {
  int y = 0, m = 0, d = 0, w = 0;
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') return parse_strict(s);
  if (!digits(s, 0, 4, y)) return {};
  // "2027-W01" and "2027W011" also have eight characters; the 'W' makes digits() fail, and they go
  // on to the week forms below.
  if (s.size() == 8 && digits(s, 4, 2, m) && digits(s, 6, 2, d)) return calendar(y, m, d);
  // Week dates: YYYY-Www-D, YYYY-Www, YYYYWwwD, YYYYWww.
  const bool dashed = s.size() > 4 && s[4] == '-';
  const size_t wpos = dashed ? 5 : 4;
  if (s.size() <= wpos || s[wpos] != 'W' || !digits(s, wpos + 1, 2, w)) return {};
  const size_t rest = wpos + 3;
  if (s.size() == rest) return week_day(y, w, 1);
  if (dashed && s.size() == rest + 2 && s[rest] == '-' && digits(s, rest + 1, 1, d)) return week_day(y, w, d);
  if (!dashed && s.size() == rest + 1 && digits(s, rest, 1, d)) return week_day(y, w, d);
  return {};
}

QDate parse(const Json& value) {
  return value.is_string() ? parse(std::string_view(value.get_ref<const std::string&>())) : QDate();
}

std::string iso(const QDate& day) {
  return day.toString(Qt::ISODate).toStdString();
}

DaySet covered_days(const Json& history, const Json& freezes) {
  DaySet out;
  if (history.is_object()) {
    out.reserve(history.size() + 8);
    for (auto it = history.begin(); it != history.end(); ++it) {
      // A count that cannot be read as a whole number is taken as zero, so its day is not covered.
      if (text::whole_from_any(it.value()).value_or(0) == 0) continue;
      const QDate d = parse(std::string_view(it.key()));
      if (d.isValid()) out.insert(d.toJulianDay());
    }
  }
  if (freezes.is_array())
    for (const auto& f : freezes) {
      const QDate d = parse(f);
      if (d.isValid()) out.insert(d.toJulianDay());
    }
  return out;
}

int streak_in(const DaySet& covered, const QDate& today, bool today_covered) {
  // With days 97 to 99 covered and today 100, false starts at 99 and gives 3. True starts at 100
  // and gives 0 unless `covered` holds today as well.
  qint64 day = today.toJulianDay() - (today_covered ? 0 : 1);
  int n = 0;
  while (covered.contains(day)) {
    ++n;
    --day;
  }
  return n;
}

}  // namespace korvane::days
