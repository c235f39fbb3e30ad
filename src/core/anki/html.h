#pragma once

// Anki fields are HTML fragments. Of them the import keeps plain text with its line structure and
// bold ranges (offsets in code points), turned into the stored styled text, and the names of the
// pictures the fields show.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::anki {

// Characters [start, end) of one plain text, counted in code points.
struct Span {
  long long start = 0;
  long long end = 0;
  std::string tag = "bold";
  bool operator==(const Span&) const = default;
};
using Spans = std::vector<Span>;

struct PlainText {
  QString text;  // trimmed
  Spans spans;   // bold ranges, in the order their tags closed
};

// Line breaks, blocks, list items, table cells, bold, superscripts and subscripts survive; every
// other tag is dropped, and with the content of script and style elements; references decoded.
PlainText html_to_text(const QString& raw);
// `raw` without its script and style elements: a card template's code, never a card's text. An
// element left open runs to the end of the field; a "<script" that no ">" follows is text.
QString drop_code(const QString& raw);
// Whether `raw` holds a script or style element.
bool has_code(const QString& raw);
QString clean_html(const QString& raw);

// The "styles" list of a styled text: one {"tag", "start", "end"} per span, positions "line.col".
Json offsets_to_styles(const QString& text, const Spans& spans);

// Assembles texts with their spans into one styled text.
class DocBuilder {
 public:
  // Appends `text` after `sep` (no separator before the first text); an empty text adds nothing.
  void add(const QString& text, const Spans& spans = {}, const QString& sep = QStringLiteral("\n\n"));
  void add_builder(const DocBuilder& other, const QString& sep = QStringLiteral("\n\n"));
  // {"text": ..., "styles": [...]}
  Json build() const;

  QStringList parts;
  long long length = 0;
  Spans spans;

 private:
  void raw(const QString& s);
};

// The picture names of a field's image tags, decoded, in order of first appearance, each once.
QStringList extract_images(const QString& raw_html);
// The bare file name of the first picture, or nothing.
std::optional<QString> extract_image_from_html(const QString& raw_html);

}  // namespace korvane::anki
