#pragma once

// The one boundary between the encodings the program receives (UTF-8 in records, UTF-16 in Qt) and
// the code points that stored positions, columns and length limits count. Everything that indexes
// card text goes through these helpers, so an emoji counts as one character everywhere.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace korvane::text {

std::u32string to_u32(const QString& s);
std::u32string to_u32(std::string_view utf8);
QString to_qstring(std::u32string_view s);
std::string to_utf8(std::u32string_view s);
inline std::string to_utf8(const QString& s) {
  return s.toStdString();
}
inline QString qstr(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Unicode white space, the no-break space included.
bool is_space(char32_t c);
std::u32string_view strip(std::u32string_view s);
bool is_blank(std::u32string_view s);

// The lines of a text cut at every line boundary (line feed, carriage return, CR LF, vertical tab,
// form feed, the separators U+001C to U+001E, U+0085, U+2028, U+2029); a final boundary adds no line.
QStringList split_lines(const QString& s);

}  // namespace korvane::text
