/*
 * Cuts an answer into its main text and the legend that closes it. The text is split into lines
 * once, then the detections run from the most explicit to the least, and the first that succeeds
 * decides where to cut. A plain input gives two plain strings; a styled record gives two records,
 * whose style positions must be clipped or renumbered to fit the shorter texts. The heading path
 * keeps the legend's own words and styles, while the other two rebuild the legend under a
 * "Structures :" line and give it no styles.
 */
#include "core/text/legends.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "core/storage/card_fields.h"
#include "core/storage/style_list.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"

namespace korvane::legends {

namespace {

using Lines = std::vector<std::u32string>;

// The whole line has to be the heading: leading symbols such as an emoji, one keyword, then an
// optional parenthesis and colon. "📌 Légende :" matches, "Structures nerveuses" does not. Unicode
// properties keep an accented letter from counting as a leading symbol.
const QRegularExpression& legend_head() {
  static const QRegularExpression re(
      QStringLiteral(R"(^\W*(structures?|légende|legend|labels?)\s*(\([^)]*\))?\s*:?\s*$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Captures the number, which split_trailing_numbered compares with "1". White space and some text
// must follow the mark: "1. Aorte" and "2) Foie" match, "1.5 mg" does not.
const QRegularExpression& num_line() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,3})\s*[.)]\s+\S)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// A label of at most 30 characters followed by a colon, such as "Réponse :". It stops the upward
// scan in split_trailing_structures, because such a paragraph belongs to the answer.
const QRegularExpression& field_head() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*[\w' ()/-]{1,30}\s*:)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

bool matches(const QRegularExpression& re, const std::u32string& line) {
  return re.match(text::to_qstring(line)).hasMatch();
}

// The loop takes one step past the end so that the last line is stored too: "a\n" gives "a" and
// "", and an empty text gives one empty line. The result therefore holds at least one line.
Lines split_lines(const std::u32string& text) {
  Lines lines;
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      lines.emplace_back(text, from, i - from);
      from = i + 1;
    }
  }
  return lines;
}

std::u32string join(const Lines& lines, size_t from, size_t to) {
  std::u32string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(U'\n');
    out += lines[i];
  }
  return out;
}

// The lines before `first`, joined, without the line feeds at the very end.
std::u32string main_text(const Lines& lines, size_t first) {
  // Only the end is trimmed, so the line numbers and columns of the styles kept from the source
  // still point at the same characters.
  std::u32string out = join(lines, 0, first);
  while (!out.empty() && out.back() == U'\n') out.pop_back();
  return out;
}

std::u32string stripped(const std::u32string& s) {
  return std::u32string(text::strip(s));
}

std::string position(long long line, long long column) {
  return std::to_string(line) + "." + std::to_string(column);
}

// Both ends of a style as the record stores them: lines count from 1, columns from 0, and the end
// is exclusive.
struct Range {
  long long l1, c1, l2, c2;
};

// Empty when either end is missing or is not a "line.column" pair. Both callers then drop the
// style, since they could not tell on which side of the cut it falls.
std::optional<Range> read_range(const Json& entry) {
  if (!entry.is_object()) return {};
  const Json* s = card::span::START.find(entry);
  const Json* e = card::span::END.find(entry);
  if (!s || !e) return {};
  const auto a = richtext::parse_position(text::text_form(*s));
  const auto b = richtext::parse_position(text::text_form(*e));
  if (!a || !b) return {};
  return Range{a->first, a->second, b->first, b->second};
}

// The style entries of a record, whatever their stored form; a damaged "styles" member counts as
// none.
Json styles_of(const Json& data) {
  const Json* st = card::styled::STYLES.find(data);
  return st ? expand_styles(*st) : Json::array();
}

Json record(const std::u32string& text, Json styles) {
  return card::styled_record(text::to_utf8(text), std::move(styles));
}

// Takes a 0-based index, unlike the 1-based lines of Range. An index outside the text counts as an
// empty line.
long long length_of(const Lines& lines, long long index) {
  return index >= 0 && size_t(index) < lines.size() ? static_cast<long long>(lines[size_t(index)].size()) : 0;
}

// Detections 2 and 3: styles are kept on the main part only, clipped at its last line.
LegendSplit cut_main(const Json& data, const Lines& lines, size_t first, const std::u32string& legend) {
  const std::u32string main = main_text(lines, first);
  if (!data.is_object()) return {Json(text::to_utf8(main)), Json(text::to_utf8(legend))};
  const long long f = static_cast<long long>(first);
  Json main_styles = Json::array();
  for (const Json& entry : styles_of(data)) {
    const auto r = read_range(entry);
    if (!r || r->l1 > f) continue;
    if (r->l2 > f) {
      // The structure detection may claim the text from its very first line, which leaves f at 0,
      // while written line numbers start at 1.
      const long long last = std::max(1LL, f);
      Json copy = entry;
      card::span::END.write(copy, position(last, length_of(lines, last - 1)));
      main_styles.push_back(std::move(copy));
    } else {
      main_styles.push_back(entry);
    }
  }
  return {record(main, std::move(main_styles)), record(legend, Json::array())};
}

// Detection 1: the styles go both ways, the legend's renumbered from its heading line.
LegendSplit split_at_heading(const Json& data, const Lines& lines, size_t head) {
  const std::u32string main = main_text(lines, head);
  const std::u32string legend = join(lines, head, lines.size());
  if (!data.is_object()) return {Json(text::to_utf8(main)), Json(text::to_utf8(legend))};
  const long long first = static_cast<long long>(head) + 1;
  Json main_styles = Json::array(), legend_styles = Json::array();
  for (const Json& entry : styles_of(data)) {
    const auto r = read_range(entry);
    if (!r) continue;
    // A style ending at column 0 of the heading covers none of it, so it stays whole with the main
    // part. Its end may then lie past the trimmed text, where richtext::tk_to_offset clamps it.
    if (r->l2 < first || (r->l2 == first && r->c2 == 0)) {
      main_styles.push_back(entry);
    } else if (r->l1 >= first) {
      Json copy = entry;
      card::span::START.write(copy, position(r->l1 - first + 1, r->c1));
      card::span::END.write(copy, position(r->l2 - first + 1, r->c2));
      legend_styles.push_back(std::move(copy));
    } else {
      // Crossing the heading: the part above ends with the line just above it. With the heading on
      // the first line there is no such line and only the legend part remains.
      if (head > 0) {
        Json above = entry;
        card::span::END.write(above, position(first - 1, length_of(lines, static_cast<long long>(head) - 1)));
        main_styles.push_back(std::move(above));
      }
      Json below = entry;
      card::span::START.write(below, "1.0");
      card::span::END.write(below, position(r->l2 - first + 1, r->c2));
      legend_styles.push_back(std::move(below));
    }
  }
  return {record(main, std::move(main_styles)), record(legend, std::move(legend_styles))};
}

// Walks up from the end over numbered and blank lines, then back down past the blanks at the top
// of that run. At least one line must remain above, and the first number must be exactly 1, so a
// text ending with items 3, 4 and 5 only is left alone. For "Réponse", a blank line, "1. Aorte"
// and "2. Foie", the cut falls at index 2.
std::optional<LegendSplit> split_trailing_numbered(const Json& data, const Lines& lines) {
  size_t i = lines.size();
  while (i > 0 && (text::is_blank(lines[i - 1]) || matches(num_line(), lines[i - 1]))) --i;
  while (i < lines.size() && text::is_blank(lines[i])) ++i;
  std::vector<std::u32string> block;
  for (size_t k = i; k < lines.size(); ++k)
    if (!text::is_blank(lines[k])) block.push_back(stripped(lines[k]));
  if (block.empty() || i == 0) return {};
  if (num_line().match(text::to_qstring(block.front())).captured(1) != QLatin1String("1")) return {};
  Lines legend{U"Structures :"};
  // An entry repeated word for word, number included, is kept once. The search starts after the
  // heading line so that only entries are compared.
  for (const auto& line : block)
    if (std::find(legend.begin() + 1, legend.end(), line) == legend.end()) legend.push_back(line);
  return cut_main(data, lines, i, join(legend, 0, legend.size()));
}

// Groups the lines into paragraphs, then collects them from the last one upward until one does not
// fit: more than two lines, a line above 90 characters, or a field label at its start. The tests
// that follow decide whether the run looks like names with descriptions.
std::optional<LegendSplit> split_trailing_structures(const Json& data, const Lines& lines) {
  // Line indices are kept rather than text, because cut_main needs the line where the first item
  // begins.
  std::vector<std::vector<size_t>> paragraphs;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (text::is_blank(lines[k])) continue;
    if (k == 0 || text::is_blank(lines[k - 1])) paragraphs.emplace_back();
    paragraphs.back().push_back(k);
  }
  struct Item {
    size_t first_line;
    std::vector<std::u32string> lines;
  };
  std::vector<Item> items;
  for (auto p = paragraphs.rbegin(); p != paragraphs.rend(); ++p) {
    std::vector<std::u32string> st;
    for (size_t k : *p) st.push_back(stripped(lines[k]));
    const bool too_long = std::any_of(st.begin(), st.end(), [](const auto& s) { return s.size() > 90; });
    if (p->size() > 2 || too_long || matches(field_head(), st.front())) break;
    // The scan runs backwards, so inserting at the front keeps the items in reading order.
    items.insert(items.begin(), Item{p->front(), std::move(st)});
  }
  const size_t two_lines =
      size_t(std::count_if(items.begin(), items.end(), [](const Item& it) { return it.lines.size() == 2; }));
  if (items.empty()) return {};
  // When the run takes in the whole text, no answer would be left above it, so the evidence must
  // be stronger: at least two items, and a second line in at least half of them.
  if (items.size() == paragraphs.size() && (items.size() < 2 || 2 * two_lines < items.size())) return {};
  // A lone line is accepted only when it is short and does not end like a sentence: "Aorte
  // abdominale" passes, "C'est l'aorte." does not.
  if (items.size() == 1 && items[0].lines.size() == 1) {
    const std::u32string& line = items[0].lines[0];
    if (line.size() > 60 || line.ends_with(U'.') || line.ends_with(U'?') || line.ends_with(U'!')) return {};
  }
  // From two items on, at least half need a description line: 2 of 4 is enough, 1 of 3 is not.
  if (items.size() >= 2 && 2 * two_lines < items.size()) return {};

  Lines legend{U"Structures :"};
  for (size_t k = 0; k < items.size(); ++k) {
    // The semicolons go first and the spaces after, so a first item "Aorte ;" becomes "1. Aorte".
    std::u32string name = items[k].lines[0];
    while (!name.empty() && name.back() == U';') name.pop_back();
    legend.push_back(text::to_u32(std::to_string(k + 1) + ". ") + stripped(name));
    if (items[k].lines.size() == 2) legend.push_back(U"    " + items[k].lines[1]);
  }
  return cut_main(data, lines, items.front().first_line, join(legend, 0, legend.size()));
}

}  // namespace

LegendSplit split_legend(const Json& data) {
  const std::u32string text = text::to_u32(richtext::plain(data));
  const Lines lines = split_lines(text);
  size_t head = lines.size();
  for (size_t k = 0; k < lines.size(); ++k) {
    if (matches(legend_head(), lines[k])) {
      head = k;
      break;
    }
  }
  // A heading on the last line has nothing to introduce, so the text goes on to the other
  // detections. The same test fails when no heading was found, since head is then lines.size().
  if (head + 1 < lines.size()) return split_at_heading(data, lines, head);
  if (auto numbered = split_trailing_numbered(data, lines)) return *numbered;
  if (auto structures = split_trailing_structures(data, lines)) return *structures;
  return {data, std::nullopt};
}

}  // namespace korvane::legends
