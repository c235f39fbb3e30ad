#include "core/text/codepoints.h"

#include <QChar>

namespace korvane::text {

std::u32string to_u32(const QString& s) {
  return s.toStdU32String();
}

std::u32string to_u32(std::string_view utf8) {
  return qstr(utf8).toStdU32String();
}

QString to_qstring(std::u32string_view s) {
  return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

std::string to_utf8(std::u32string_view s) {
  return to_qstring(s).toStdString();
}

bool is_space(char32_t c) {
  return QChar::isSpace(c);
}

std::u32string_view strip(std::u32string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool is_blank(std::u32string_view s) {
  return strip(s).empty();
}

QStringList split_lines(const QString& s) {
  QStringList lines;
  QString current;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    const bool boundary = c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D ||
                          c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
    if (!boundary) {
      current.append(s[i]);
      continue;
    }
    if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
    lines.append(current);
    current.clear();
  }
  if (!current.isEmpty()) lines.append(current);
  return lines;
}

}  // namespace korvane::text
