#pragma once

// The bridge between a stored styled text and a Qt text document: the styles become character
// formats when a text is loaded, and the formats become styles again when it is read back. Stored
// positions count code points, the document counts UTF-16 units: utf16_map is the one conversion.

#include <QTextCharFormat>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"
#include "core/text/richtext.h"

class QTextDocument;

namespace korvane::richtext {

// The font weight of bold text; a weight of at least this much reads back as bold.
inline constexpr int BOLD_W = 700;

// The colour of each named colour tag.
const std::map<std::string, QString, std::less<>>& TAG_COLORS();

// Entry k is the document position at which code point k begins; one more entry than the text
// has code points, the last being the end of the text.
std::vector<int> utf16_map(std::u32string_view text);

// The character format that shows one tag set: bold, then highlight, then the named colours (red
// over blue over green), then a free colour over them all.
QTextCharFormat format_of(const TagSet& tags);

// The stored tags a character format shows: "bold", at most one colour tag, "highlight".
TagSet tags_of(const QTextCharFormat& fmt);

// Replaces the document's content with the plain text of `data` and its formats, one merge per
// run of equal tag sets; the undo history is left empty.
void load_styled(QTextDocument& doc, const Json& data);

// The second half of `load_styled`, for a document that already holds the plain text of `tagged`:
// its formats, one merge per run of equal tag sets, and an empty undo history.
void put_formats(QTextDocument& doc, const TaggedText& tagged);

// The stored form of the document: {"text", "styles"}, styles in the order bold, red, blue,
// green, highlight, then free colours by first appearance, never across a line break. Walks the
// document's format runs; changes nothing.
Json extract_styled(const QTextDocument& doc);

// The document's text with every paragraph and line separator as "\n"; other characters (a
// no-break space among them) as typed.
QString document_text(const QTextDocument& doc);

}  // namespace korvane::richtext
