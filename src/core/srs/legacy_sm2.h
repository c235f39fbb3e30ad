#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane {

// The storage core's own SM-2 grading of the four legacy fields. Grades are "again", "hard",
// "good" and "easy", compared exactly. Writes "interval", "repetition" and "due_date" (never
// "ease") and returns the new due day. An unknown grade throws korvane::Error
// ("Note inconnue : <grade>") before the card is touched; a field that is not a number throws too.
// Without `today`, today's local date is used.
QDate srs_apply(Fiche& fiche, std::string_view grade, std::optional<QDate> today = std::nullopt);

// The number of days from today to the due day that `grade` would give; the card is not changed.
int srs_preview_days(const Fiche& fiche, std::string_view grade, std::optional<QDate> today = std::nullopt);

// A short French text for a number of days: "Aujourd'hui", "1 jour", "6 j", "1,5 mois", "2,0 ans",
// its decimals and groups as fr::decimal writes them, whatever the locale.
std::string format_days(double days);

}  // namespace korvane
