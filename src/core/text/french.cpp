#include "core/text/french.h"

namespace korvane::fr {

QString number(long long n) {
  // Digits of the magnitude, from the right; an unsigned value holds even the lowest long long.
  unsigned long long v =
      n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  QString out;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) out.prepend(GROUP_SEP);
    out.prepend(QChar(u'0' + static_cast<char16_t>(v % 10)));
    v /= 10;
    ++digits;
  } while (v != 0);
  if (n < 0) out.prepend(u'-');
  return out;
}

QString agree(long long n, QStringView one, QStringView many) {
  if (n >= -1 && n <= 1) return one.toString();
  if (!many.isEmpty()) return many.toString();
  return one.toString() + u's';
}

QString count(long long n, QStringView one, QStringView many) {
  return number(n) + u' ' + agree(n, one, many);
}

QString out_of(long long part, long long whole) {
  return number(part) + QStringLiteral(" / ") + number(whole);
}

QString date(const QDate& d) {
  static const char16_t* const DAYS[] = {u"lundi",    u"mardi",  u"mercredi", u"jeudi",
                                         u"vendredi", u"samedi", u"dimanche"};
  static const char16_t* const MONTHS[] = {u"janvier",   u"février", u"mars",     u"avril",
                                           u"mai",       u"juin",    u"juillet",  u"août",
                                           u"septembre", u"octobre", u"novembre", u"décembre"};
  if (!d.isValid()) return {};
  return QString::fromUtf16(DAYS[d.dayOfWeek() - 1]) + u' ' + QString::number(d.day()) + u' ' +
         QString::fromUtf16(MONTHS[d.month() - 1]) + u' ' + QString::number(d.year());
}

}  // namespace korvane::fr
