#pragma once

// The text export of Anki notes: header lines ("#key:value"), then separated records under the
// usual CSV rules, in UTF-8, Windows-1252 or ISO-8859-1.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "core/anki/patterns.h"

namespace korvane::anki {

struct ExportMeta {
  QChar separator = ',';
  bool html = true;
  std::map<std::string, int> columns;  // "guid", "notetype", "deck", "tags" -> index from 0
};

using Row = QStringList;

// The bytes as text, one leading byte-order mark dropped: UTF-8 when they hold any UTF-8
// sequence of several bytes, the few bytes that are not UTF-8 read as in Windows-1252 and counted
// in `odd_bytes`; else strict Windows-1252, else ISO-8859-1.
QString decode_export(const QByteArray& bytes, long long* odd_bytes = nullptr);
// The whole file, decoded. Throws FileError when it cannot be read, and Error on a file larger
// than MAX_EXPORT_BYTES.
QString read_text(const std::string& path, long long* odd_bytes = nullptr);

// Cuts the body into records, leaving out those whose fields are all blank; throws Error on a
// field longer than `field_limit` characters, on more than `row_limit` records or on a double quote
// as separator.
std::vector<Row> split_records(QStringView body, QChar sep, long long field_limit = FIELD_SIZE_LIMIT,
                               long long row_limit = MAX_EXPORT_ROWS);

struct ParsedExport {
  std::vector<Row> rows;
  ExportMeta meta;
  long long odd_bytes = 0;  // of a UTF-8 file, the bytes that were not UTF-8
};
ParsedExport parse_export_text(const QString& text, long long field_limit = FIELD_SIZE_LIMIT);
ParsedExport parse_export(const std::string& path, long long field_limit = FIELD_SIZE_LIMIT);

}  // namespace korvane::anki
