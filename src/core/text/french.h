#pragma once

// Numbers as French writes them, for every text of the interface: the word after a number agrees
// with it (singular for 0 and 1, plural from 2 on), the digits come in groups of three set apart
// by a narrow no-break space ("12 345 fiches") and a decimal comma parts the whole from the
// fraction ("1,2 mois"). Every count, decimal and size shown to the student goes through here, so
// no text says "1 fiches", "2 jour" or "1.2 mois". None of it reads the locale.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

namespace korvane::fr {

// The narrow no-break space between groups of digits.
inline constexpr QChar GROUP_SEP = QChar(0x202F);

// `n` in decimal, its digits grouped by three: "7", "1 234", "-12 000".
QString number(long long n);
// `x` with exactly `decimals` digits after a decimal comma (rounded on its exact binary value, ties
// to even), or with a negative `decimals` the shortest form that reads back as `x`; the whole part
// is grouped as number() groups it: decimal(1.25, 1) "1,2", decimal(36500, 0) "36 500",
// decimal(2.5, -1) "2,5". Infinities and NaN come out as "inf", "-inf" and "nan".
QString decimal(double x, int decimals);
// A number written the C way ("-12345.5", "5000.33", "1e+06") as French writes it: the digits
// before the point grouped, the point a comma ("-12 345,5", "5 000,33", "1e+06").
QString written(QStringView c_number);

// A size in bytes, in units of 1024, rounded to the nearest: below 1024 Ko in Ko (at least "1 Ko"
// for a single byte, "0 Ko" for none), then in Mo, then in Go with one decimal, dropped when it is
// nought: "38 Ko", "12 Mo", "4 Go", "1,5 Go". A negative or non-finite size counts as none.
QString size(double bytes);

// The word or phrase as the count `n` asks for it: `one` for 0 and 1, `many` from 2 on; without
// `many`, the plural is `one` followed by "s" ("fiche" → "fiches").
QString agree(long long n, QStringView one, QStringView many = {});
// The number and its word: "0 fiche", "1 fiche", "2 fiches", "1 234 fiches",
// count(3, "jour d'affilée", "jours d'affilée").
QString count(long long n, QStringView one, QStringView many = {});

// A part of a whole as a counter shows it: "3 / 40", "1 234 / 12 345".
QString out_of(long long part, long long whole);

// A day as a sentence writes it: "mardi 4 mars 2025".
QString date(const QDate& d);
// An hour of the day, its minutes on two digits: "9 h 05", "23 h 50".
QString hour(const QTime& t);
// A moment as a sentence writes it: "lundi 28 décembre 2026 à 23 h 50".
QString date_time(const QDateTime& when);

}  // namespace korvane::fr
