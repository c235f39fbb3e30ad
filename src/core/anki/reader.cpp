#include "core/anki/reader.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/anki/entities.h"
#include "core/error.h"
#include "core/storage/files.h"

namespace korvane::anki {

namespace {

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

bool blank(QStringView line) {
  for (QChar c : line)
    if (!c.isSpace()) return false;
  return true;
}

const std::map<QString, QChar>& separators() {
  static const std::map<QString, QChar> table = {{"tab", '\t'},  {"comma", ','}, {"semicolon", ';'},
                                                 {"space", ' '}, {"pipe", '|'},  {"colon", ':'}};
  return table;
}

}  // namespace

QString decode_export(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  if (auto cp = strict_cp1252(bytes)) return *cp;
  return QString::fromLatin1(bytes);
}

QString read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw_errno("Lecture impossible", path);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw_errno("Lecture impossible", path);
  return decode_export(QByteArray::fromStdString(data));
}

std::vector<Row> split_records(const QString& body, QChar sep, long long field_limit) {
  if (sep == '"') throw Error("Séparateur invalide : le guillemet ne peut pas séparer les champs.");
  std::vector<Row> rows;
  Row row;
  QString field;
  long long field_len = 0;
  enum { START_RECORD, START_FIELD, IN_FIELD, IN_QUOTED, QUOTE_IN_QUOTED } state = START_RECORD;
  auto add_char = [&](QChar c) {
    field += c;
    if (!c.isLowSurrogate() && ++field_len > field_limit)
      throw Error("Champ trop long dans l'export (plus de " + std::to_string(field_limit) + " caractères).");
  };
  auto end_field = [&] {
    row.push_back(field);
    field.clear();
    field_len = 0;
  };
  auto end_record = [&] {
    rows.push_back(row);
    row.clear();
  };
  const qsizetype n = body.size();
  for (qsizetype i = 0; i < n; ++i) {
    QChar c = body[i];
    bool eol = c == '\n' || c == '\r';
    switch (state) {
      case START_RECORD:
        if (eol) {
          end_record();  // an empty line: a record with no fields
          if (c == '\r' && i + 1 < n && body[i + 1] == '\n') ++i;
          break;
        }
        [[fallthrough]];
      case START_FIELD:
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
          add_char(c);
          state = IN_FIELD;
        }
        break;
    }
  }
  if (state != START_RECORD) {
    end_field();
    end_record();
  }
  return rows;
}

ParsedExport parse_export_text(const QString& decoded, long long field_limit) {
  static const QRegularExpression header_re(QStringLiteral(R"(#\s*([^:]+?)\s*:\s*(.*)$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  QString text = decoded;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = text.split('\n');
  std::map<QString, QString> header;
  qsizetype i = 0;
  for (; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (!blank(line) && !line.trimmed().startsWith('#')) break;
    auto m = header_re.match(line.trimmed(), 0, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
    if (m.hasMatch()) header[m.captured(1).trimmed().toLower()] = m.captured(2).trimmed();
  }
  QString body = lines.mid(i).join('\n');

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
    QStringView head = QStringView(body).left(cp_to_utf16(body, 5000));
    if (head.contains('\t'))
      out.meta.separator = '\t';
    else
      out.meta.separator = head.count(';') > head.count(',') ? QChar(';') : QChar(',');
  }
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
  out.meta.html = value("html").toLower() != QLatin1String("false");
  out.rows = split_records(body, out.meta.separator, field_limit);
  return out;
}

ParsedExport parse_export(const std::string& path, long long field_limit) {
  return parse_export_text(read_text(path), field_limit);
}

}  // namespace korvane::anki
