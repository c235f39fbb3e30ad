/*
 * Turns the bytes of a note export into rows of fields, with the settings its header gives.
 * parse_export drives the path for a file: read_text loads it, decode_export settles the encoding,
 * and parse_export_text reads the leading "#" lines in place, settles the separator and hands the
 * rest to split_records. That order matters, since the separator must be known before a record can
 * be cut. The limits on file size, field length and number of rows stop the work with an Error in
 * French instead of giving a partial result.
 */
#include "core/anki/reader.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <fstream>
#include <optional>

#include "core/anki/entities.h"
#include "core/error.h"
#include "core/storage/files.h"
#include "core/text/french.h"

namespace korvane::anki {

namespace {

// All or nothing: one byte whose table entry is 0 rejects the whole text, so that the caller can
// fall back to another encoding.
std::optional<QString> strict_cp1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += QChar(b);
      continue;
    }
    char16_t u = CP1252_HIGH[b - 0x80];
    if (u == 0) return std::nullopt;
    out += QChar(u);
  }
  return out;
}

// The length of the well-formed UTF-8 sequence that starts at p[0], a byte from 0x80 up, with
// `left` bytes from p on: 2 to 4, or 0 for a byte no such sequence starts (a lone continuation,
// an overlong form, a surrogate, a code beyond U+10FFFF, a sequence cut short).
int utf8_sequence(const unsigned char* p, qsizetype left) {
  const unsigned char b = p[0];
  int n = 0;
  // The second byte has a narrower range after four lead bytes. After E0, a value under A0 would
  // be an overlong form; after ED, one above 9F a surrogate; after F0, one under 90 is overlong
  // again; after F4, one above 8F passes U+10FFFF. C0 and C1 match no branch, as they could start
  // only overlong forms.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  // The length is tested before p[1] is read, so a lead byte that ends the buffer gives 0 without
  // reading past it.
  if (n == 0 || left < n || p[1] < lo || p[1] > hi) return 0;
  for (int k = 2; k < n; ++k)
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  return n;
}

// UTF-8 with a few bytes that are not: a row typed in another encoding, a character pasted from an
// old file. The rest stays UTF-8; each odd byte reads as in Windows-1252 (U+FFFD for the five that
// code page leaves out). Nothing when the bytes hold no UTF-8 sequence at all.
std::optional<QString> mostly_utf8(const QByteArray& bytes, long long& odd) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  QString out;
  out.reserve(n - i);
  long long sequences = 0;
  odd = 0;
  // Start of the bytes not yet written to `out`. Valid stretches are converted in one call when an
  // odd byte or the end closes them. For C3 A9 E9 61, the first two bytes are flushed as "é", E9
  // is looked up at index 0x69, and the run restarts at 61.
  qsizetype run = i;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
    } else if (const int len = utf8_sequence(p + i, n - i)) {
      ++sequences;
      i += len;
    } else {
      out += QString::fromUtf8(bytes.constData() + run, i - run);
      const char16_t u = CP1252_HIGH[p[i] - 0x80];
      out += QChar(u ? u : char16_t(0xFFFD));
      ++odd;
      run = ++i;
    }
  }
  // Without a single multi-byte sequence nothing points to UTF-8, and the caller tries the
  // one-byte encodings. `odd` may already be above 0 here, which is why decode_export copies it
  // out only on success.
  if (sequences == 0) return std::nullopt;
  out += QString::fromUtf8(bytes.constData() + run, n - run);
  return out;
}

const std::map<QString, QChar>& separators() {
  static const std::map<QString, QChar> table = {{"tab", '\t'},  {"comma", ','}, {"semicolon", ';'},
                                                 {"space", ' '}, {"pipe", '|'},  {"colon", ':'}};
  return table;
}

}  // namespace

// The encodings are tried from the strictest to the loosest. ISO-8859-1 gives a character to every
// byte and cannot fail, so it has to come last.
QString decode_export(const QByteArray& bytes, long long* odd_bytes) {
  if (odd_bytes) *odd_bytes = 0;
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  text = QString();
  long long odd = 0;
  if (auto mixed = mostly_utf8(bytes, odd)) {
    if (odd_bytes) *odd_bytes = odd;
    return *mixed;
  }
  if (auto cp = strict_cp1252(bytes)) return *cp;
  return QString::fromLatin1(bytes);
}

QString read_text(const std::string& path, long long* odd_bytes) {
  // Opened at its end so that tellg gives the size, which is checked before any memory is
  // reserved; the seekg below goes back to the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw_errno("Lecture impossible", path);
  const std::streamoff size = in.tellg();
  if (size < 0) throw_errno("Lecture impossible", path);
  if (size > MAX_EXPORT_BYTES)
    throw Error("Ce fichier dépasse " + std::to_string(MAX_EXPORT_BYTES / (1024 * 1024)) +
                " Mo : un export de notes n'atteint jamais cette taille.");
  QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
  in.seekg(0);
  if (!in.read(data.data(), size)) throw_errno("Lecture impossible", path);
  return decode_export(data, odd_bytes);
}

// A state machine that reads one UTF-16 unit at a time. A quote opens a quoted field only as the
// field's first character: in ab"c it is plain text. Within quotes, separators and line ends
// belong to the field, and a doubled quote stands for one.
std::vector<Row> split_records(QStringView body, QChar sep, long long field_limit, long long row_limit) {
  if (sep == '"') throw Error("Séparateur invalide : le guillemet ne peut pas séparer les champs.");
  std::vector<Row> rows;
  Row row;
  QString field;
  long long field_len = 0;
  bool row_has_text = false;
  enum { START_RECORD, START_FIELD, IN_FIELD, IN_QUOTED, QUOTE_IN_QUOTED } state = START_RECORD;
  const qsizetype n = body.size();
  qsizetype i = 0;
  auto add_char = [&](QChar c) {
    // A line end saved as CR LF inside quotes is one line break, as between records.
    if (c == '\r' && i + 1 < n && body[i + 1] == '\n') return;
    field += c;
    if (!c.isSpace()) row_has_text = true;
    // Counts code points, not UTF-16 units: the low half of a surrogate pair adds nothing, so an
    // emoji counts as one character.
    if (!c.isLowSurrogate() && ++field_len > field_limit)
      throw Error("Champ trop long dans l'export (plus de " + std::to_string(field_limit) + " caractères).");
  };
  auto end_field = [&] {
    row.push_back(field);
    field.clear();
    field_len = 0;
  };
  // A record of blank fields gives no card: it is not kept, so that a file of empty lines costs
  // nothing.
  auto end_record = [&] {
    if (row_has_text) {
      if (static_cast<long long>(rows.size()) >= row_limit)
        throw Error("Cet export compte plus de " + fr::number(row_limit).toStdString() +
                    " notes : importez-le en plusieurs fichiers.");
      rows.push_back(std::move(row));
    }
    // Reset for dropped records too, or their blank fields would lead the next row.
    row = Row();
    row_has_text = false;
  };
  for (; i < n; ++i) {
    QChar c = body[i];
    bool eol = c == '\n' || c == '\r';
    switch (state) {
      case START_RECORD:
        // A line end where a record would start is an empty line: it is passed without making a
        // field. The extra step takes the LF of a CR LF pair.
        if (eol) {
          if (c == '\r' && i + 1 < n && body[i + 1] == '\n') ++i;
          break;
        }
        [[fallthrough]];
      case START_FIELD:
        // Reached with a line end only after a separator, since START_RECORD has dealt with its
        // own: "a," then a line end gives two fields, the second empty.
        if (eol) {
          end_field();
          end_record();
          if (c == '\r' && i + 1 < n && body[i + 1] == '\n') ++i;
          state = START_RECORD;
        } else if (c == '"') {
          state = IN_QUOTED;
        } else if (c == sep) {
          end_field();
          state = START_FIELD;
        } else {
          add_char(c);
          state = IN_FIELD;
        }
        break;
      case IN_FIELD:
        if (eol) {
          end_field();
          end_record();
          if (c == '\r' && i + 1 < n && body[i + 1] == '\n') ++i;
          state = START_RECORD;
        } else if (c == sep) {
          end_field();
          state = START_FIELD;
        } else {
          add_char(c);
        }
        break;
      case IN_QUOTED:
        if (c == '"')
          state = QUOTE_IN_QUOTED;
        else
          add_char(c);
        break;
      // The quote just read either closed the field or is the first of a doubled pair; this
      // character decides.
      case QUOTE_IN_QUOTED:
        if (c == '"') {
          add_char(c);
          state = IN_QUOTED;
        } else if (c == sep) {
          end_field();
          state = START_FIELD;
        } else if (eol) {
          end_field();
          end_record();
          if (c == '\r' && i + 1 < n && body[i + 1] == '\n') ++i;
          state = START_RECORD;
        } else {
          // Text after a closing quote is joined to the field, which goes on unquoted: "ab"c gives
          // abc.
          add_char(c);
          state = IN_FIELD;
        }
        break;
    }
  }
  // Saves the last record when no line end follows it, or when a quoted field is still open at the
  // end of the text.
  if (state != START_RECORD) {
    end_field();
    end_record();
  }
  return rows;
}

ParsedExport parse_export_text(const QString& decoded, long long field_limit) {
  static const QRegularExpression header_re(QStringLiteral(R"(#\s*([^:]+?)\s*:\s*(.*)$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  // The header is read line by line in place: the body is never copied.
  const QStringView all(decoded);
  std::map<QString, QString> header;
  qsizetype pos = 0;
  // Stops with `pos` at the start of the first line that is neither blank nor led by "#", which is
  // where the body begins. A "#" line without a colon is passed over without effect.
  while (pos < all.size()) {
    const qsizetype nl = all.indexOf(u'\n', pos);
    const qsizetype end = nl < 0 ? all.size() : nl;
    const QStringView line = all.mid(pos, end - pos).trimmed();
    if (!line.isEmpty()) {
      if (!line.startsWith(u'#')) break;
      auto m = header_re.match(line.toString(), 0, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption);
      // Keys are kept in lower case, and a repeated key takes its last value. "#Deck column: 3" is
      // stored as "deck column" with "3".
      if (m.hasMatch()) header[m.captured(1).trimmed().toLower()] = m.captured(2).trimmed();
    }
    pos = end + 1;
  }
  // When the last header line has no line feed, `pos` is one past the end, hence the bound.
  const QStringView body = all.mid(std::min(pos, all.size()));

  ParsedExport out;
  auto value = [&](const char* key) {
    auto it = header.find(QString::fromLatin1(key));
    return it == header.end() ? QString() : it->second;
  };
  QString name = value("separator");
  auto known = separators().find(name.toLower());
  if (known != separators().end()) {
    out.meta.separator = known->second;
  } else if (name.size() == 1) {
    out.meta.separator = name[0];
  } else {
    // With no usable name in the header, the start of the body decides. A single tab is enough;
    // otherwise the semicolon must outnumber the comma, so a tie gives the comma.
    QStringView head = body.left(cp_to_utf16(body, 5000));
    if (head.contains('\t'))
      out.meta.separator = '\t';
    else
      out.meta.separator = head.count(';') > head.count(',') ? QChar(';') : QChar(',');
  }
  // Header columns count from 1 and are stored from 0: "3" becomes 2. A sign, a zero, or a number
  // above the bound leaves the role out of the map, and the bound keeps the cast to int in range.
  for (const char* role : {"guid", "notetype", "deck", "tags"}) {
    QString v = value((std::string(role) + " column").c_str());
    bool digits = !v.isEmpty();
    for (QChar c : v)
      if (c < '0' || c > '9') digits = false;
    if (!digits) continue;
    bool ok = false;
    long long number = v.toLongLong(&ok);
    if (ok && number >= 1 && number <= 1000000000) out.meta.columns[role] = static_cast<int>(number - 1);
  }
  // HTML is on unless the header says "false" in so many letters; a missing key counts as on.
  out.meta.html = value("html").toLower() != QLatin1String("false");
  out.rows = split_records(body, out.meta.separator, field_limit);
  return out;
}

ParsedExport parse_export(const std::string& path, long long field_limit) {
  long long odd_bytes = 0;
  const QString text = read_text(path, &odd_bytes);
  ParsedExport out = parse_export_text(text, field_limit);
  // Set here because parse_export_text sees only decoded text and cannot know the count.
  out.odd_bytes = odd_bytes;
  return out;
}

}  // namespace korvane::anki
