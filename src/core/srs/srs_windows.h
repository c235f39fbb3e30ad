#pragma once

// What the windows around a review session compute and write, without a widget: percentages,
// the summary's figures, the weights text of the review settings, the span of the study-ahead
// window, the streaks and levels of the regularity calendar. Every number is written without the
// locale and rounded on its exact value, halves to even.

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "core/srs/srs.h"
#include "core/storage/fiche.h"

namespace korvane::srs_windows {

// ---------------------------------------------------------------------------------------------
// Figures

// "67 %" for (2, 3): 100 x ok / total rounded half to even, no clamping; "—" when total is 0.
QString pct_text(long long ok, long long total);

// The summary's success rate in whole percent: 0 for no answer, else rounded half to even.
int success_rate(long long ok, long long total);

// The summary's time: seconds cut toward zero, "59 s" below a minute, else "62 min 05 s".
QString duration_text(double seconds);

// ---------------------------------------------------------------------------------------------
// Review settings

// Every key a save writes, in the order it writes them.
inline constexpr std::array<const char*, 13> SAVED_KEYS = {
    "srs_algo",        "fsrs_retention",     "fsrs_max_interval", "srs_fuzz",     "new_import_per_day",
    "again_minutes",   "hard_new_minutes",   "good_new_minutes",  "easy_new_max", "fsrs_weights",
    "leech_threshold", "srs_spread_per_day", "cloze_color"};

// The weights as the settings window shows them: each number in its shortest form that reads back
// as the same double, joined by ", ". A box left as shown thus parses back to the very values.
QString weights_text(const Json& weights);
QString weights_text(const srs::Weights& weights);

// What a save stores under "fsrs_weights": null for the default weights, else the 19 numbers.
Json stored_weights(const srs::Weights& parsed);

// The slider position of a retention: x 100 rounded half to even.
int retention_percent(double retention);

// The two example cards of the settings window: one never learned, one seen 30 days before today.
Fiche example_new_card();
Fiche example_seen_card(const QDate& today);

// One example line: "Assez bien 12 j · Bien 1.5 mois · Facile 3.0 an(s)"; an interval of 0 days
// or less shows the minutes after which the card comes back in the session.
QString example_line(const Fiche& fiche, const Json& cfg, const QDate& today);

// The whole example text, two lines.
QString example_text(const Json& cfg, const QDate& today);

// The help under the retention slider.
QString retention_help(int percent);

// ---------------------------------------------------------------------------------------------
// Studying ahead

inline constexpr int AHEAD_MIN = 1;
inline constexpr int AHEAD_MAX = 60;

// "12 fiches prévues d'ici le 05/07", or when n is 0 the sentence that names the module looked in,
// `module` as the student reads it: another module may well have cards due then.
QString ahead_count_text(long long n, const QDate& limit, const QString& module);

// ---------------------------------------------------------------------------------------------
// Regularity

// The number of reviews a history holds for a day: a number cut toward zero, 0 for a missing,
// null, empty or unreadable value.
long long day_count(const Json& history, const QDate& day);

// The longest run of consecutive calendar days with reviews. Days with 0 or a null count, and keys
// that are not ISO dates "YYYY-MM-DD", take no part.
int best_streak(const Json& history);

struct HistoryTotals {
  long long active = 0;  // days whose count is not zero
  long long total = 0;   // all counts added, an unreadable one counting 0
};
HistoryTotals history_totals(const Json& history);

// The intensity level of a day's count on the heat map: none for 0, then 0 (up to 10), 1 (up to
// 30), 2 (up to 60) and 3 above; fixed thresholds, not relative to the busiest day.
std::optional<int> heat_level(long long n);

// The Monday of the first of `weeks` columns ending with the week of `today`.
QDate heat_start(const QDate& today, int weeks);

// "Mardi 4 mars 2025\n2 fiches révisées".
QString heat_tooltip(const QDate& day, long long n);

// The long French date in lower case: "mardi 4 mars 2025".
QString french_date(const QDate& day);

// The short month names shown above the heat map, January first.
inline constexpr std::array<const char*, 12> MONTHS_SHORT = {
    "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};

}  // namespace korvane::srs_windows
