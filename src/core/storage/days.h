#pragma once

// Calendar days as the program stores them. Day texts are written "YYYY-MM-DD", but a hand-edited
// file may hold another ISO 8601 form of the same day, so stored days are read into dates before
// they are compared, sorted or subtracted: a text comparison would put "20270101" after every
// "2027-..." day and keep it for ever.

#include <QDate>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/storage/fiche.h"

namespace korvane::days {

// A real day written in one of the ISO 8601 calendar forms: YYYY-MM-DD, YYYYMMDD, and the week
// dates YYYY-Www-D and YYYYWwwD (without the day digit: the Monday of that week). Anything else,
// impossible days included, gives an invalid date.
QDate parse(std::string_view text);
// Only a text can be a day.
QDate parse(const Json& value);
// Only "YYYY-MM-DD" naming a real day.
QDate parse_strict(std::string_view text);
// The day as "YYYY-MM-DD".
std::string iso(const QDate& day);

// Days as Julian day numbers, the cheap key of the sets below.
using DaySet = std::unordered_set<qint64>;

// The covered days: days with a non-zero count in `history` (a map from day text to count) and the
// valid days of the freeze list `freezes` (any other value holds no day).
DaySet covered_days(const Json& history, const Json& freezes);

// Consecutive covered days ending today, or yesterday when today is not covered yet (today counts
// only once it has reviews, which the caller says with `today_covered`).
int streak_in(const DaySet& covered, const QDate& today, bool today_covered);

}  // namespace korvane::days
