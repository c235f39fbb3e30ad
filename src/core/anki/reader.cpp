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
  text = QString();
  if (auto cp = strict_cp1252(bytes)) return *cp;
  return QString::fromLatin1(bytes);
}

QString read_text(const std::string& path) {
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
  return decode_export(data);
}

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
    row = Row();
    row_has_text = false;
  };
  for (; i < n; ++i) {
    QChar c = body[i];
    bool eol = c == '\n' || c == '\r';
    switch (state) {
      case START_RECORD:
        if (eol) {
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
  // The header is read line by line in place: the body is never copied.
  const QStringView all(decoded);
  std::map<QString, QString> header;
  qsizetype pos = 0;
  while (pos < all.size()) {
    const qsizetype nl = all.indexOf(u'\n', pos);
    const qsizetype end = nl < 0 ? all.size() : nl;
    const QStringView line = all.mid(pos, end - pos).trimmed();
    if (!line.isEmpty()) {
      if (!line.startsWith(u'#')) break;
      auto m = header_re.match(line.toString(), 0, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption);
      if (m.hasMatch()) header[m.captured(1).trimmed().toLower()] = m.captured(2).trimmed();
    }
    pos = end + 1;
  }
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
    QStringView head = body.left(cp_to_utf16(body, 5000));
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
