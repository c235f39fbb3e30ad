/*
 * Grades a card by SM-2: the grade and the stored ease, repetition and interval give a new
 * interval, which is written back together with the due day it leads to. The preview runs the same
 * grading on a copy, so both agree for the same card, grade and day. A separate function turns a
 * number of days into short French text.
 */
#include "core/srs/legacy_sm2.h"

#include <algorithm>
#include <cmath>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/srs/srs.h"
#include "core/storage/card_fields.h"
#include "core/text/french.h"

namespace korvane {

namespace {

// The fallback covers an absent key alone: a key that is present with null or text throws.
double number_field(const Fiche& fiche, const char* key, double fallback) {
  auto it = fiche.find(key);
  if (it == fiche.end()) return fallback;
  if (!it->is_number())
    throw Error(std::string("Valeur non numérique dans « ") + key + " »\u00a0: " + it->dump());
  return it->get<double>();
}

// The "good" interval: 1, then 6, then the current interval times the ease, cut towards zero.
double good_interval(const Fiche& fiche, double rep, double ease) {
  if (rep == 0) return 1;
  if (rep == 1) return 6;
  return std::trunc(number_field(fiche, card::INTERVAL.key, 0) * ease);
}

// rep + 1, an integer when rep is integral.
Json next_repetition(double rep) {
  if (rep == std::trunc(rep) && std::abs(rep) < 9e15) return Json::number_integer_t(rep) + 1;
  return rep + 1;
}

}  // namespace

QDate srs_apply(Fiche& fiche, std::string_view grade, std::optional<QDate> today) {
  const std::optional<srs::Grade> named = srs::grade_named(grade);
  if (!named) throw Error("Note inconnue\u00a0: " + std::string(grade));
  const QDate day = today ? *today : default_clock().today();
  // Every number a grade needs is read before its first write, so a bad field throws with the card
  // unchanged.
  const double ease = number_field(fiche, card::EASE.key, 2.5);
  const double rep = number_field(fiche, card::REPETITION.key, 0);
  long long interval = 0;
  if (*named == srs::Grade::again) {
    card::INTERVAL.write(fiche, 0);
    card::REPETITION.write(fiche, 0);
  } else if (*named == srs::Grade::hard) {
    interval = 1;
    card::INTERVAL.write(fiche, 1);
    if (!(rep > 1)) card::REPETITION.write(fiche, 1);  // above 1 it stays as read
  } else if (*named == srs::Grade::good) {
    interval = static_cast<long long>(good_interval(fiche, rep, ease));
    card::INTERVAL.write(fiche, interval);
    card::REPETITION.write(fiche, next_repetition(rep));
  } else {
    const double easy = rep == 0 ? 4 : std::trunc(number_field(fiche, card::INTERVAL.key, 0) * ease * 1.3);
    // "Easy" stays at least a day above "good": with repetition 1, interval 1 and ease 2.5, 3 days
    // would fall below 6, so the result is 7.
    interval = static_cast<long long>(std::max(easy, good_interval(fiche, rep, ease) + 1));
    card::INTERVAL.write(fiche, interval);
    card::REPETITION.write(fiche, next_repetition(rep));
  }
  const QDate next = day.addDays(interval);
  card::DUE_DATE.write(fiche, next.toString(Qt::ISODate).toStdString());
  return next;
}

int srs_preview_days(const Fiche& fiche, std::string_view grade, std::optional<QDate> today) {
  const QDate day = today ? *today : default_clock().today();
  Fiche copy = fiche;
  // The day is fixed once and passed on, so midnight between two clock reads cannot shift the
  // count.
  return int(day.daysTo(srs_apply(copy, grade, day)));
}

std::string format_days(double days) {
  if (days <= 0) return "Aujourd'hui";
  if (days == 1) return "1 jour";
  if (days < 30) return fr::decimal(days, -1).toStdString() + " j";
  if (days < 365) return fr::decimal(days / 30, 1).toStdString() + " mois";
  // The word agrees with the number as shown: "1,9 an", "2,0 ans".
  const QString years = fr::decimal(days / 365, 1);
  // 700 days show as "1,9", whose whole part "1" takes "an"; 729 show as "2,0" and take "ans".
  const QString whole = years.left(years.indexOf(u','));
  const bool one = whole == QStringLiteral("0") || whole == QStringLiteral("1");
  return years.toStdString() + (one ? " an" : " ans");
}

}  // namespace korvane
