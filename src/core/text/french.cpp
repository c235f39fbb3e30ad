#include "core/text/french.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

QString written(QStringView c_number) {
  const qsizetype start = c_number.startsWith(u'-') ? 1 : 0;
  qsizetype end = start;
  while (end < c_number.size() && c_number[end].isDigit()) ++end;
  QString out = c_number.left(start).toString();
  for (qsizetype i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out += GROUP_SEP;
    out += c_number[i];
  }
  QString rest = c_number.mid(end).toString();
  if (rest.startsWith(u'.')) rest[0] = u',';
  return out + rest;
}

QString decimal(double x, int decimals) {
  // Room for the longest fixed form: 309 digits of the largest double and the fraction asked for.
  char buf[400];
  const std::to_chars_result r =
      decimals < 0
          ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed)
          : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, std::min(decimals, 40));
  return written(QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf)));
}

QString size(double bytes) {
  constexpr double KIB = 1024, MIB = KIB * 1024, GIB = MIB * 1024;
  if (!std::isfinite(bytes) || bytes < 0) bytes = 0;
  const double ko = bytes > 0 ? std::max(1.0, std::nearbyint(bytes / KIB)) : 0.0;
  if (ko < 1024) return decimal(ko, 0) + QStringLiteral(" Ko");
  const double mo = std::nearbyint(bytes / MIB);
  if (mo < 1024) return decimal(mo, 0) + QStringLiteral(" Mo");
  QString go = decimal(bytes / GIB, 1);
  if (go.endsWith(QStringLiteral(",0"))) go.chop(2);
  return go + QStringLiteral(" Go");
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

QString hour(const QTime& t) {
  if (!t.isValid()) return {};
  return QString::number(t.hour()) + QStringLiteral(" h ") +
         QString::number(t.minute()).rightJustified(2, u'0');
}

QString date_time(const QDateTime& when) {
  if (!when.isValid()) return {};
  return date(when.date()) + QStringLiteral(" à ") + hour(when.time());
}

}  // namespace korvane::fr
