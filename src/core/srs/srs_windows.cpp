/*
 * Turns scheduler settings, card previews and the review history into the French texts and figures
 * shown to the student. The example lines build sample cards in memory and run them through the
 * engine's own preview, so they follow the configuration passed in. The history is a JSON object
 * from day text to a count, read leniently: a value that gives no whole number counts as 0.
 * Nothing here keeps state between calls.
 */
#include "core/srs/srs_windows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "core/srs/legacy_sm2.h"
#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/french.h"

namespace korvane::srs_windows {

namespace {

// The shortest decimal form that reads back as the same double; never the locale's.
QString shortest(double v) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  // `to_chars` writes no terminating zero, so the length is passed explicitly.
  return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString two_digits(long long n) {
  return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// A key "YYYY-MM-DD" as a date; none for any other text.
std::optional<QDate> iso_day(const std::string& key) {
  // The length is tested first so that the fixed positions read below exist.
  if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
  const QDate d = QDate::fromString(QString::fromLatin1(key.data(), 10), Qt::ISODate);
  // Digits in the right places are not enough: "2023-02-30" gets this far and is refused here.
  if (!d.isValid()) return std::nullopt;
  return d;
}

long long count_value(const Json& v) {
  if (text::is_falsy(v)) return 0;
  return text::whole_from_any(v).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Figures

QString pct_text(long long ok, long long total) {
  if (total == 0) return QStringLiteral("—");
  // In the default rounding mode halves go to the even number: 1 of 8 is 12.5 and shows 12, 3 of 8
  // is 37.5 and shows 38.
  const double v = std::nearbyint(100.0 * double(ok) / double(total));
  return QString::number(static_cast<long long>(v)) + QStringLiteral("\u00a0%");
}

// Rounds as `pct_text` does, but gives 0 instead of a dash when there is nothing to measure.
int success_rate(long long ok, long long total) {
  if (total == 0) return 0;
  return static_cast<int>(std::nearbyint(100.0 * double(ok) / double(total)));
}

QString duration_text(double seconds) {
  // Converting an infinity or a NaN to an integer is undefined, so these count as 0. Fractions are
  // cut off: 125.9 becomes 125 and shows "2 min 05 s".
  const long long secs = std::isfinite(seconds) ? static_cast<long long>(std::trunc(seconds)) : 0;
  if (secs >= 60) return QString::number(secs / 60) + " min " + two_digits(secs % 60) + " s";
  return QString::number(secs) + " s";
}

// ---------------------------------------------------------------------------------------------
// Review settings

QString weights_text(const Json& weights) {
  QStringList parts;
  if (weights.is_array())
    for (const Json& w : weights) parts << (w.is_number() ? shortest(w.get<double>()) : QString());
  return parts.join(", ");
}

QString weights_text(const srs::Weights& weights) {
  QStringList parts;
  for (double w : weights) parts << shortest(w);
  return parts.join(", ");
}

Json stored_weights(const srs::Weights& parsed) {
  // The comparison is exact, so a change in the last digit of one weight is enough to store the
  // whole list. Null stands for the defaults.
  if (parsed == srs::DEFAULT_WEIGHTS) return nullptr;
  return Json(parsed);
}

int retention_percent(double retention) {
  // Rounding matters because the product can fall just short: 0.57 * 100 gives 56.99999999999999,
  // which a plain cast would turn into 56.
  return static_cast<int>(std::nearbyint(retention * 100.0));
}

Fiche example_new_card() {
  Fiche f = Json::object();
  card::TYPE.write(f, "standard");
  card::QUESTION.slot(f) = {{card::styled::TEXT.key, "exemple"}};
  card::INTERVAL.write(f, 0);
  card::REPETITION.write(f, 0);
  return f;
}

Fiche example_seen_card(const QDate& today) {
  Fiche f = Json::object();
  card::TYPE.write(f, "standard");
  card::QUESTION.slot(f) = {{card::styled::TEXT.key, "exemple 2"}};
  // Both the FSRS state and the SM-2 fields are filled, so the example works under either
  // scheduler. The last review 30 days ago matches the interval of 30, which makes the card due
  // exactly today.
  card::FSRS.slot(f) = {{card::fsrs::STABILITY.key, 30.0},
                        {card::fsrs::DIFFICULTY.key, 5.0},
                        {card::fsrs::LAST.key, today.addDays(-30).toString(Qt::ISODate).toStdString()},
                        {card::fsrs::REPS.key, 4}};
  card::INTERVAL.write(f, 30);
  card::REPETITION.write(f, 4);
  card::EASE.write(f, 2.5);
  return f;
}

QString example_line(const Fiche& fiche, const Json& cfg, const QDate& today) {
  QStringList pieces;
  for (const srs::GradeInfo& g : srs::GRADES) {
    if (g.grade == srs::Grade::again) continue;
    const int64_t days = srs::preview_days(fiche, g.name, cfg, today);
    // An interval of 0 means the card comes back in the same session, so its delay is shown in
    // minutes instead of days.
    const QString shown = days <= 0 ? QString(fr::number(srs::return_minutes(g.name, cfg)) + " min")
                                    : QString::fromStdString(format_days(double(days)));
    // The label is a `string_view` holding UTF-8, so its length is passed rather than relying on a
    // terminating zero.
    pieces << QString::fromUtf8(g.label.data(), int(g.label.size())) + " " + shown;
  }
  return pieces.join(QStringLiteral(" · "));
}

QString example_text(const Json& cfg, const QDate& today) {
  return QStringLiteral("Exemple — nouvelle fiche\u00a0: ") + example_line(example_new_card(), cfg, today) +
         "\n" + QStringLiteral("Exemple — fiche vue il y a 30 jours\u00a0: ") +
         example_line(example_seen_card(today), cfg, today);
}

QString retention_help(int percent) {
  return QStringLiteral("Le jour où une fiche revient, vous avez ") + QString::number(percent) +
         QStringLiteral(
             "\u00a0% de chances de vous en souvenir. Plus haut = plus de révisions et moins d'oublis ; plus "
             "bas = moins de travail. 90\u00a0% est un bon équilibre.");
}

// ---------------------------------------------------------------------------------------------
// Studying ahead

QString ahead_count_text(long long n, const QDate& limit, const QString& module) {
  const QString until = " d'ici le " + two_digits(limit.day()) + "/" + two_digits(limit.month());
  if (n < 1)
    return QStringLiteral("Aucune fiche de « ") + module + QStringLiteral(" » prévue") + until +
           QStringLiteral("\u00a0: allongez la durée ou choisissez un autre module.");
  return fr::count(n, u"fiche prévue", u"fiches prévues") + until;
}

// ---------------------------------------------------------------------------------------------
// Regularity

long long day_count(const Json& history, const QDate& day) {
  // The key must be written as "YYYY-MM-DD", the form `iso_day` accepts, so that both read the
  // same entries.
  return count_value(text::member(history, day.toString(Qt::ISODate).toStdString()));
}

int best_streak(const Json& history) {
  if (!history.is_object()) return 0;
  // The set puts days in date order, which the single pass below depends on.
  std::set<QDate> days;
  for (auto it = history.begin(); it != history.end(); ++it) {
    // A day stored with a count of 0 is no activity and breaks a streak just as a missing day
    // does.
    if (count_value(it.value()) == 0) continue;
    if (auto d = iso_day(it.key())) days.insert(*d);
  }
  int best = 0, run = 0;
  std::optional<QDate> prev;
  for (const QDate& d : days) {
    // Days 1, 2, 3 and 5 of a month give runs of 1, 2, 3 and 1, so the best is 3.
    run = prev && prev->addDays(1) == d ? run + 1 : 1;
    best = std::max(best, run);
    prev = d;
  }
  return best;
}

HistoryTotals history_totals(const Json& history) {
  HistoryTotals t;
  if (!history.is_object()) return t;
  for (auto it = history.begin(); it != history.end(); ++it) {
    const long long n = count_value(it.value());
    if (n != 0) ++t.active;
    // A saturated sum keeps huge stored counts from overflowing.
    t.total = text::add_saturated(t.total, n);
  }
  return t;
}

// Upper bounds are inclusive: 10 gives level 0, 11 gives 1, 60 gives 2 and 61 gives 3. A day
// without reviews has no level, which keeps it distinct from level 0.
std::optional<int> heat_level(long long n) {
  if (n == 0) return std::nullopt;
  if (n <= 10) return 0;
  if (n <= 30) return 1;
  if (n <= 60) return 2;
  return 3;
}

QDate heat_start(const QDate& today, int weeks) {
  // Qt numbers Monday as 1, so the result is the Monday that opens the first of `weeks` weeks, the
  // last being the current one. On a Wednesday with 2 weeks it goes back 2 + 7 = 9 days.
  return today.addDays(-((today.dayOfWeek() - 1) + 7 * (weeks - 1)));
}

QString french_date(const QDate& day) {
  return fr::date(day);
}

QString heat_tooltip(const QDate& day, long long n) {
  const QString date = french_date(day);
  return date.left(1).toUpper() + date.mid(1).toLower() + "\n" +
         fr::count(n, u"fiche révisée", u"fiches révisées");
}

}  // namespace korvane::srs_windows
