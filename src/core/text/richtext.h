#pragma once

// Styled card text: the stored form {"text", "styles"} with line.column positions, its per-character
// tag form, and the HTML fragment every window shows. Offsets and columns count code points.

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::richtext {

using TagSet = std::set<std::string>;
using TagList = std::vector<TagSet>;

// A text with exactly one tag set per code point (line feeds included).
struct TaggedText {
  std::u32string text;
  TagList tags;
};

inline constexpr std::string_view RED = "#EF4444";
inline constexpr std::string_view BLUE = "#0EA5E9";
inline constexpr std::string_view GREEN = "#10B981";
inline constexpr std::string_view HIGHLIGHT_BG = "#FEF08A";
inline constexpr std::string_view HIGHLIGHT_FG = "#0F172A";
inline constexpr std::string_view CLOZE_DEFAULT = "#EA580C";
inline constexpr std::string_view CLOZE_MASK = "#0EA5E9";

// The named tags, in the order in which styles are written.
inline constexpr std::array<std::string_view, 5> TAGS = {"bold", "red", "blue", "green", "highlight"};

// Display-only tags added by the cloze unit; never stored.
inline constexpr std::string_view CLOZE_TAG = "cloze";
inline constexpr std::string_view CLOZE_MASK_TAG = "cloze_mask";

bool valid_tag(std::string_view tag);
bool valid_tag(const Json& tag);
inline bool valid_tag(const std::string& tag) {
  return valid_tag(std::string_view(tag));
}
inline bool valid_tag(const char* tag) {
  return valid_tag(std::string_view(tag));
}

// The tag that stores a colour reported by the editor ("#rrggbb", any case).
std::string color_tag(std::string_view hexcol);

// Offsets at which lines begin: 0, then one past each line feed.
std::vector<size_t> line_starts(std::u32string_view text);

// Reads "L.C" as (line, column): two optionally signed decimal integers around one full stop, blanks
// allowed around each; nothing for anything else.
std::optional<std::pair<long long, long long>> parse_position(std::string_view pos);

// The offset a stored position denotes, clamped into the text; malformed positions read 0, "end" the
// end of the text. `starts` is the text's line-start table when the caller has it.
size_t tk_to_offset(const Json& index, std::u32string_view text, std::span<const size_t> starts = {});

// The canonical position of an offset (clamped into the text).
std::string offset_to_tk(long long offset, std::u32string_view text, std::span<const size_t> starts = {});

// Takes a stored value apart. A plain string has no styles; a damaged "styles" member or entry is
// read as no style rather than failing the display.
TaggedText char_tags(const Json& data);

// Puts a tagged text back into its stored normal form. Throws Error when `tags` is shorter than the
// text; sets beyond the text are ignored.
Json tags_to_data(std::u32string_view text, const TagList& tags);

// "#" followed by exactly six hexadecimal digits.
bool is_hex_colour(std::string_view s);

// The colour of revealed cloze words: `hexcol` when it is "#" and six hex digits, else the default.
void set_cloze_color(const Json& hexcol);
std::string cloze_fg();

// The CSS declarations of one tag set ("" when it gives none).
std::string span_style(const TagSet& tags);

// HTML of the characters [a, b) of one line, in runs of equal tag sets.
QString chunk_html(std::u32string_view text, const TagList& tags, size_t a, size_t b);

// The HTML fragment of a tagged text: escaped runs, <br> between lines, bar tables as grid tables.
QString html_from_tags(std::u32string_view text, const TagList& tags);

QString to_html(const Json& data);

// The text of a value without its styles.
QString plain(const Json& data);

// Bar tables: a line "| a | b |" is a table row; "|---|:--:|" rows are separators.
bool is_table_row(std::u32string_view line);
bool is_table_row(const QString& line);
bool is_table_separator(std::u32string_view trimmed_row);
QString table_html(std::u32string_view text, const TagList& tags,
                   const std::vector<std::pair<size_t, size_t>>& rows);

// Standard HTML escaping (& first, then < > " ').
void append_escaped(std::u32string& out, std::u32string_view s);
QString html_escape(const QString& s);

}  // namespace korvane::richtext
