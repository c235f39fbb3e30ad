/*
 * Converts between a stored styled text, made of a string and tagged ranges, and a working form
 * with one tag set per code point, then renders that form as HTML for Qt. char_tags expands the
 * ranges, tags_to_data merges them back, and html_from_tags lays out tables and ordinary lines.
 * Both layouts go through append_chunk, which groups neighbours with equal tags and asks
 * span_style for their CSS. The cloze colour is process-wide state behind a mutex, so the same
 * text can render differently after set_cloze_color.
 */
#include "core/text/richtext.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <mutex>

#include "core/error.h"
#include "core/storage/card_fields.h"
#include "core/storage/style_list.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"

namespace korvane::richtext {

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr std::string_view COLOR_PREFIX = "color:";

// Guards cloze_fg_value. Readers receive a copy made under the lock, so no reference to the shared
// string gets out.
std::mutex cloze_fg_mutex;
std::string cloze_fg_value(CLOZE_DEFAULT);

// Widens each byte to one code point, which is right for ASCII only. Accented text has to be
// decoded with to_u32 first.
void append_ascii(std::u32string& out, std::string_view s) {
  out.append(s.begin(), s.end());
}

// Writes text[a, b) with one span per run of equal tag sets, so a bold word costs one span and not
// one per letter. `tags` must cover every index below b. Characters without any style are written
// bare.
void append_chunk(std::u32string& out, std::u32string_view text, const TagList& tags, size_t a, size_t b) {
  size_t i = a;
  while (i < b) {
    size_t j = i;
    while (j < b && tags[j] == tags[i]) ++j;
    const std::string style = span_style(tags[i]);
    if (style.empty()) {
      append_escaped(out, text.substr(i, j - i));
    } else {
      append_ascii(out, "<span style=\"");
      append_ascii(out, style);
      append_ascii(out, "\">");
      append_escaped(out, text.substr(i, j - i));
      append_ascii(out, "</span>");
    }
    i = j;
  }
}

// The rows are [start, end) offsets into the whole text, so the same indices serve for `tags`. The
// first row that is not a separator becomes the header, whether or not a separator follows it.
void append_table(std::u32string& out, std::u32string_view text, const TagList& tags,
                  const std::vector<std::pair<size_t, size_t>>& rows) {
  append_ascii(out,
               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse:collapse; "
               "border-color:#9CA3AF; margin:6px 0;\">");
  bool header = true;
  for (auto [start, end] : rows) {
    const std::u32string_view row = text.substr(start, end - start);
    if (is_table_separator(text::strip(row))) continue;
    size_t a = start, b = end;
    while (a < b && text::is_space(text[a])) ++a;
    while (b > a && text::is_space(text[b - 1])) --b;
    std::vector<size_t> bars;
    for (size_t k = a; k < b; ++k)
      if (text[k] == U'|') bars.push_back(k);
    append_ascii(out, "<tr>");
    // Cells lie between neighbouring bars: "|a|b|" has three bars and gives two cells. Writing c +
    // 1 on the left avoids the unsigned wrap of size() - 1 when there is no bar.
    for (size_t c = 0; c + 1 < bars.size(); ++c) {
      size_t x = bars[c] + 1, y = bars[c + 1];
      while (x < y && text[x] == U' ') ++x;
      while (y > x && text[y - 1] == U' ') --y;
      append_ascii(out, header ? "<th style=\"padding:4px 10px;font-weight:700;\">"
                               : "<td style=\"padding:4px 10px;\">");
      // An unchanged length after append_chunk means the cell was empty; it then gets a
      // non-breaking space as content.
      const size_t before = out.size();
      append_chunk(out, text, tags, x, y);
      if (out.size() == before) append_ascii(out, "&nbsp;");
      append_ascii(out, header ? "</th>" : "</td>");
    }
    append_ascii(out, "</tr>");
    header = false;
  }
  append_ascii(out, "</table>");
}

// Every pair of spaces, scanned left to right without overlap, becomes "&nbsp; " so that Qt's
// rich-text engine keeps the student's spacing.
std::u32string keep_double_spaces(const std::u32string& html) {
  std::u32string out;
  out.reserve(html.size());
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == U' ' && i + 1 < html.size() && html[i + 1] == U' ') {
      append_ascii(out, "&nbsp; ");
      ++i;
    } else {
      out.push_back(html[i]);
    }
  }
  return out;
}

}  // namespace

// Besides the names in TAGS, only "color:" followed by "#" and six hex digits is accepted, 13
// characters in all.
bool valid_tag(std::string_view tag) {
  if (std::find(TAGS.begin(), TAGS.end(), tag) != TAGS.end()) return true;
  return tag.size() == COLOR_PREFIX.size() + 7 && tag.substr(0, COLOR_PREFIX.size()) == COLOR_PREFIX &&
         is_hex_colour(tag.substr(COLOR_PREFIX.size()));
}

bool valid_tag(const Json& tag) {
  return tag.is_string() && valid_tag(tag.get_ref<const std::string&>());
}

// Gives each colour a single name, so that equal colours compare equal in tag sets: the three
// named ones become short tags, and others are written in capitals, "#12abef" giving
// "color:#12ABEF". The input is not checked here; valid_tag does that.
std::string color_tag(std::string_view hexcol) {
  std::string up(hexcol);
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (up == RED) return "red";
  if (up == BLUE) return "blue";
  if (up == GREEN) return "green";
  return std::string(COLOR_PREFIX) + up;
}

// Holds 0 even for an empty text, so the table has at least one entry and tk_to_offset can read an
// empty span as "no table given". "ab\nc" gives 0 and 3.
std::vector<size_t> line_starts(std::u32string_view text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == U'\n') starts.push_back(i + 1);
  return starts;
}

// Needs exactly one dot with a whole number on each side: "3.12" gives 3 and 12, while "3" and
// "1.2.3" give nothing. Whether the line exists is left to tk_to_offset.
std::optional<std::pair<long long, long long>> parse_position(std::string_view pos) {
  const size_t dot = pos.find('.');
  if (dot == std::string_view::npos || pos.find('.', dot + 1) != std::string_view::npos) return {};
  // A number too long for 64 bits is still a number: it lies past every line or column, so the
  // largest value stands for it and the position clamps like any other out-of-range one.
  auto line = text::whole_within(pos.substr(0, dot));
  auto col = text::whole_within(pos.substr(dot + 1));
  if (!line || !col) return {};
  return std::make_pair(*line, *col);
}

size_t tk_to_offset(const Json& index, std::u32string_view text, std::span<const size_t> starts) {
  // The caller's table is used as it is: converting one position then costs constant time.
  std::vector<size_t> own;
  // Going through `own` keeps the vector alive until the return; a span over the temporary result
  // would dangle.
  if (starts.empty()) starts = own = line_starts(text);
  const std::span<const size_t> table = starts;
  const std::string s = text::text_form(index);
  const auto pos = parse_position(s);
  // An unreadable position other than TEXT_END counts as the start of the text, so a style with an
  // unreadable end covers nothing.
  if (!pos) return s == card::span::TEXT_END ? text.size() : 0;
  const auto [line, col] = *pos;
  if (line < 1) return 0;
  if (line > static_cast<long long>(table.size())) return text.size();
  const size_t start = table[size_t(line - 1)];
  // The line feed is not part of its line, hence the - 1; the last line ends with the text. In
  // "ab\ncd", "1.9" clamps to offset 2 and "2.1" gives 4.
  const size_t end = size_t(line) < table.size() ? table[size_t(line)] - 1 : text.size();
  const size_t column = col < 0 ? 0 : size_t(col);
  // The column is compared before it is added, so the largest value parse_position can return does
  // not overflow the sum.
  return column >= end - start ? end : start + column;
}

// The reverse of tk_to_offset, with the offset first limited to the text. In "ab\nc", offset 2
// gives "1.2" and offset 3 gives "2.0".
std::string offset_to_tk(long long offset, std::u32string_view text, std::span<const size_t> starts) {
  std::vector<size_t> own;
  if (starts.empty()) starts = own = line_starts(text);
  const std::span<const size_t> table = starts;
  const size_t off = offset < 0 ? 0 : std::min(size_t(offset), text.size());
  // The last line whose start is not after the offset: a line feed belongs to the line it ends.
  const size_t line = size_t(std::upper_bound(table.begin(), table.end(), off) - table.begin()) - 1;
  return std::to_string(line + 1) + "." + std::to_string(off - table[line]);
}

TaggedText char_tags(const Json& data) {
  TaggedText out;
  const Json* stored = nullptr;
  if (data.is_object()) {
    // Read as plain() reads it, so that a text and its tag list always agree.
    if (const Json* t = card::styled::TEXT.find(data)) out.text = text::to_u32(text::text_form(*t));
    stored = card::styled::STYLES.find(data);
  } else if (!text::is_falsy(data)) {
    out.text = text::to_u32(text::text_form(data));
  }
  // Sized before the early return below, so callers can index `tags` by text position even when
  // there is no style.
  out.tags.assign(out.text.size(), TagSet{});
  // Anything but a list of styles (a damaged or hand-edited record) reads as no style at all: the
  // card must still display.
  const StyleList styles(stored);
  if (!styles.is_list() || styles.empty() || out.text.empty()) return out;
  const std::vector<size_t> table = line_starts(out.text);
  styles.each([&](const Json& entry) {
    if (!entry.is_object()) return true;
    const std::string tag = card::span::TAG.read(entry);
    if (!valid_tag(std::string_view(tag))) return true;
    // A missing position reads as a null one.
    const size_t a = tk_to_offset(card::span::START.value(entry), out.text, table);
    const size_t b = tk_to_offset(card::span::END.value(entry), out.text, table);
    // Overlapping entries add up in the same set, and an end before the start leaves the loop
    // empty.
    for (size_t i = a; i < std::min(b, out.text.size()); ++i) out.tags[i].insert(tag);
    return true;
  });
  return out;
}

// Finds the runs tag by tag, so styles that overlap become separate ranges: bold on offsets 0 to 5
// and red on 3 to 8 give two records. Surplus tag sets past the text are ignored, but too few
// throw, since the loops index `tags` up to the text's length.
Json tags_to_data(std::u32string_view text, const TagList& tags) {
  const size_t n = text.size();
  if (tags.size() < n)
    throw Error("Texte mis en forme incohérent\u00a0: il manque des balises pour " +
                fr::count(static_cast<long long>(n - tags.size()), u"caractère").toStdString() + ".");
  const std::vector<size_t> table = line_starts(text);
  // Collects the valid colour tags that TAGS does not list. The sorted set gives them a fixed
  // order after the listed ones, so equal input gives equal records; unknown tags are left out.
  std::set<std::string> extra;
  for (size_t i = 0; i < n; ++i)
    for (const std::string& t : tags[i])
      if (std::find(TAGS.begin(), TAGS.end(), t) == TAGS.end() && valid_tag(t)) extra.insert(t);
  std::vector<std::string> order(TAGS.begin(), TAGS.end());
  order.insert(order.end(), extra.begin(), extra.end());

  Json styles = Json::array();
  for (const std::string& tag : order) {
    size_t i = 0;
    while (i < n) {
      if (!tags[i].count(tag)) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && tags[j].count(tag)) ++j;
      styles.push_back(card::span_record(tag, offset_to_tk(static_cast<long long>(i), text, table),
                                         offset_to_tk(static_cast<long long>(j), text, table)));
      i = j;
    }
  }
  return card::styled_record(text::to_utf8(text), std::move(styles));
}

bool is_hex_colour(std::string_view s) {
  return s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), is_hex);
}

// A malformed colour restores the default rather than keeping the previous one. The value is built
// before the lock is taken, which is then held only for the move.
void set_cloze_color(const Json& hexcol) {
  std::string value(CLOZE_DEFAULT);
  if (hexcol.is_string() && is_hex_colour(hexcol.get_ref<const std::string&>()))
    value = hexcol.get<std::string>();
  std::lock_guard lock(cloze_fg_mutex);
  cloze_fg_value = std::move(value);
}

std::string cloze_fg() {
  std::lock_guard lock(cloze_fg_mutex);
  return cloze_fg_value;
}

// The mask tag returns at once, so a masked answer shows no other style that could give it away.
// Otherwise one colour at most is declared, and an empty result tells append_chunk to write no
// span.
std::string span_style(const TagSet& tags) {
  if (tags.count(std::string(CLOZE_MASK_TAG))) return "font-weight:700;color:" + std::string(CLOZE_MASK);
  std::vector<std::string> decl;
  if (tags.count("bold")) decl.emplace_back("font-weight:700");
  std::string colour;
  // Later tests overwrite earlier ones: red beats blue, blue beats green, and a "color:" tag beats
  // all three.
  if (tags.count("green")) colour = GREEN;
  if (tags.count("blue")) colour = BLUE;
  if (tags.count("red")) colour = RED;
  for (const std::string& t : tags) {
    // Only a well-formed colour reaches the style attribute, whatever list the caller built.
    if (t.starts_with(COLOR_PREFIX) && valid_tag(t)) colour = t.substr(COLOR_PREFIX.size());
  }
  // Highlight supplies its own text colour only when none was chosen. It runs before the cloze
  // test, so a highlighted cloze takes the highlight's colour and not cloze_fg().
  if (tags.count("highlight")) {
    decl.push_back("background-color:" + std::string(HIGHLIGHT_BG));
    if (colour.empty()) colour = HIGHLIGHT_FG;
  }
  if (tags.count(std::string(CLOZE_TAG)) && colour.empty()) colour = cloze_fg();
  if (!colour.empty()) decl.push_back("color:" + colour);
  std::string out;
  for (size_t i = 0; i < decl.size(); ++i) {
    if (i) out += ';';
    out += decl[i];
  }
  return out;
}

// Both kinds of quote are escaped too, so the result fits in an attribute value as well as in
// text. A single pass over the source keeps the "&" of an entity just written from being escaped
// again.
void append_escaped(std::u32string& out, std::u32string_view s) {
  for (char32_t c : s) {
    switch (c) {
      case U'&':
        append_ascii(out, "&amp;");
        break;
      case U'<':
        append_ascii(out, "&lt;");
        break;
      case U'>':
        append_ascii(out, "&gt;");
        break;
      case U'"':
        append_ascii(out, "&quot;");
        break;
      case U'\'':
        append_ascii(out, "&#x27;");
        break;
      default:
        out.push_back(c);
    }
  }
}

QString html_escape(const QString& s) {
  std::u32string out;
  append_escaped(out, text::to_u32(s));
  return text::to_qstring(out);
}

QString chunk_html(std::u32string_view text, const TagList& tags, size_t a, size_t b) {
  std::u32string out;
  append_chunk(out, text, tags, a, b);
  return text::to_qstring(out);
}

QString html_from_tags(std::u32string_view text, const TagList& tags) {
  if (text.empty()) return {};
  std::vector<std::pair<size_t, size_t>> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      lines.emplace_back(start, i);
      start = i + 1;
    }
  }
  std::u32string out;
  // A "<br>" goes only between two ordinary lines. A table is a block that breaks the line by
  // itself, so none is written before or after it.
  bool previous_was_line = false;
  // The loop header does not advance k, because a table takes several lines at once; each branch
  // moves it on.
  for (size_t k = 0; k < lines.size();) {
    auto is_row = [&](size_t idx) {
      return is_table_row(text.substr(lines[idx].first, lines[idx].second - lines[idx].first));
    };
    if (is_row(k)) {
      std::vector<std::pair<size_t, size_t>> block;
      while (k < lines.size() && is_row(k)) block.push_back(lines[k++]);
      append_table(out, text, tags, block);
      previous_was_line = false;
    } else {
      if (previous_was_line) append_ascii(out, "<br>");
      append_chunk(out, text, tags, lines[k].first, lines[k].second);
      previous_was_line = true;
      ++k;
    }
  }
  // Runs on the finished HTML, markup included, so the tags written above must hold no double
  // space, or an entity would land inside them.
  return text::to_qstring(keep_double_spaces(out));
}

QString to_html(const Json& data) {
  const TaggedText t = char_tags(data);
  return html_from_tags(t.text, t.tags);
}

// Must read the text as char_tags does: split_legend cuts this string into lines and matches them
// against the stored style positions.
QString plain(const Json& data) {
  if (data.is_object()) {
    const Json* t = card::styled::TEXT.find(data);
    return t ? text::qstr(text::text_form(*t)) : QString();
  }
  if (text::is_falsy(data)) return {};
  return text::qstr(text::text_form(data));
}

// Outer spaces are ignored. "| |" is a row, but "||" is too short and "a | b" lacks the outer
// bars.
bool is_table_row(std::u32string_view line) {
  const std::u32string_view s = text::strip(line);
  return s.size() >= 3 && s.front() == U'|' && s.back() == U'|';
}

bool is_table_row(const QString& line) {
  return is_table_row(text::to_u32(line));
}

// Each cell needs at least two dashes, with optional alignment colons: "|---|:--:|" matches, "|-|"
// does not. The pattern allows no space before the first bar, hence the trimmed argument.
bool is_table_separator(std::u32string_view trimmed_row) {
  static const QRegularExpression sep(QStringLiteral(R"(^\|?\s*:?-{2,}:?\s*(\|\s*:?-{2,}:?\s*)*\|?$)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
  return sep.match(text::to_qstring(trimmed_row)).hasMatch();
}

// Unlike the tables inside html_from_tags, this output does not go through keep_double_spaces.
QString table_html(std::u32string_view text, const TagList& tags,
                   const std::vector<std::pair<size_t, size_t>>& rows) {
  std::u32string out;
  append_table(out, text, tags, rows);
  return text::to_qstring(out);
}

}  // namespace korvane::richtext
