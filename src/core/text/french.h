#pragma once

// Counts as French writes them, for every text of the interface: the word after a number agrees
// with it (singular for 0 and 1, plural from 2 on) and the digits come in groups of three set apart
// by a narrow no-break space ("12 345 fiches"). Every count shown to the student goes through here,
// so no text says "1 fiches" or "2 jour".

#include <QDate>
#include <QString>
#include <QStringView>

namespace korvane::fr {

// The narrow no-break space between groups of digits.
inline constexpr QChar GROUP_SEP = QChar(0x202F);

// `n` in decimal, its digits grouped by three: "7", "1 234", "-12 000".
QString number(long long n);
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

}  // namespace korvane::fr
