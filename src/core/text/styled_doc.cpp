/*
 * Carries styles between the stored form of a text and a QTextDocument, in both directions.
 * Loading sets the plain text first, then merges one character format per run of equal tag sets,
 * with utf16_map turning code point offsets into document positions. Extraction walks the format
 * runs, maps their UTF-16 bounds back to code points and collects the ranges by tag in a
 * RangeTable, which writes them out as line.column spans. format_of and tags_of are the two halves
 * of the style mapping and must change together, or a style would be lost on the way back.
 */
#include "core/text/styled_doc.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "core/storage/card_fields.h"
#include "core/text/codepoints.h"

namespace korvane::richtext {

namespace {

QString qs(std::string_view s) {
  return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool is_high_surrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}

// Ranges per tag, in the order styles are written: the five named tags, then free colours as met.
class RangeTable {
 public:
  // Seeding the rows with the named tags fixes their order in the output, whichever is met first
  // in the text. A row that gets no range writes nothing.
  RangeTable() {
    for (std::string_view t : TAGS) rows_.emplace_back(std::string(t), Ranges{});
  }
  // Ranges of one tag must come in ascending order, since only the last is looked at for joining.
  // Adding (0, 3) then (3, 5) leaves the single range (0, 5), so a word that is bold throughout
  // but half red is stored as one bold span.
  void add(const std::string& tag, size_t a, size_t b) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == tag; });
    if (it == rows_.end()) it = rows_.emplace(rows_.end(), tag, Ranges{});
    Ranges& list = it->second;
    if (!list.empty() && list.back().second == a)
      list.back().second = b;
    else
      list.emplace_back(a, b);
  }
  Json styles(std::u32string_view text) const {
    // The line table is built once and handed to each conversion, which would otherwise have no
    // table to work from.
    const std::vector<size_t> starts = line_starts(text);
    Json out = Json::array();
    for (const auto& [tag, ranges] : rows_)
      for (const auto& [a, b] : ranges)
        out.push_back(card::span_record(tag, offset_to_tk(static_cast<long long>(a), text, starts),
                                        offset_to_tk(static_cast<long long>(b), text, starts)));
    return out;
  }

 private:
  using Ranges = std::vector<std::pair<size_t, size_t>>;
  std::vector<std::pair<std::string, Ranges>> rows_;
};

}  // namespace

const std::map<std::string, QString, std::less<>>& TAG_COLORS() {
  static const std::map<std::string, QString, std::less<>> colors = {
      {"red", qs(RED)}, {"blue", qs(BLUE)}, {"green", qs(GREEN)}};
  return colors;
}

// Code points above U+FFFF take two UTF-16 units. For "a", an emoji and "b" the map is 0, 1, 3, 4.
std::vector<int> utf16_map(std::u32string_view text) {
  std::vector<int> out;
  out.reserve(text.size() + 1);
  int pos = 0;
  out.push_back(0);
  for (char32_t c : text) {
    pos += c > 0xFFFF ? 2 : 1;
    out.push_back(pos);
  }
  return out;
}

// Each setForeground replaces the one before, so the order of the calls is the precedence of the
// colours: with both "blue" and "red" set, red is what remains.
QTextCharFormat format_of(const TagSet& tags) {
  QTextCharFormat fmt;
  if (tags.count("bold")) fmt.setFontWeight(BOLD_W);
  if (tags.count("highlight")) fmt.setBackground(QColor(qs(HIGHLIGHT_BG)));
  for (const char* named : {"green", "blue", "red"})
    if (tags.count(named)) fmt.setForeground(QColor(TAG_COLORS().find(named)->second));
  for (const std::string& t : tags)
    if (t.rfind("color:", 0) == 0) fmt.setForeground(QColor(QString::fromStdString(t.substr(6))));
  return fmt;
}

// QColor::name gives lower-case "#rrggbb" while HIGHLIGHT_BG is written in capitals, hence the
// toUpper. A background of another colour yields no tag.
TagSet tags_of(const QTextCharFormat& fmt) {
  TagSet out;
  if (fmt.fontWeight() >= BOLD_W) out.insert("bold");
  if (fmt.foreground().style() != Qt::NoBrush)
    out.insert(color_tag(fmt.foreground().color().name().toStdString()));
  if (fmt.background().style() != Qt::NoBrush &&
      fmt.background().color().name().toUpper() == qs(HIGHLIGHT_BG))
    out.insert("highlight");
  return out;
}

void load_styled(QTextDocument& doc, const Json& data) {
  const TaggedText tagged = char_tags(data);
  doc.setPlainText(text::to_qstring(tagged.text));
  put_formats(doc, tagged);
}

// The document must already hold exactly the text of `tagged`, because the positions are worked
// out from that text and not from the document. The undo stacks are cleared even for an empty
// text, so that undo cannot take back the loading.
void put_formats(QTextDocument& doc, const TaggedText& tagged) {
  const size_t n = tagged.text.size();
  if (n) {
    const std::vector<int> map = utf16_map(tagged.text);
    QTextCursor cur(&doc);
    // One edit block: the document's layout follows once, not after every run.
    cur.beginEditBlock();
    size_t i = 0;
    while (i < n) {
      size_t j = i + 1;
      while (j < n && tagged.tags[j] == tagged.tags[i]) ++j;
      if (!tagged.tags[i].empty()) {
        cur.setPosition(map[i]);
        // KeepAnchor makes the selection run from map[i] to map[j]. When the run ends the text j
        // equals n, which is valid because the map has n + 1 entries.
        cur.setPosition(map[j], QTextCursor::KeepAnchor);
        cur.mergeCharFormat(format_of(tagged.tags[i]));
      }
      i = j;
    }
    cur.endEditBlock();
  }
  doc.clearUndoRedoStacks();
}

// The raw text keeps one unit per document position, and each separator is replaced by one unit,
// so an index into the result is also a position in the document. extract_styled relies on this
// for the fragment bounds.
QString document_text(const QTextDocument& doc) {
  QString text = doc.toRawText();
  for (QChar& ch : text)
    if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) ch = u'\n';
  return text;
}

Json extract_styled(const QTextDocument& doc) {
  const QString raw = document_text(doc);
  const std::u32string text = text::to_u32(raw);
  // The code point each UTF-16 unit belongs to, and one past the end.
  std::vector<size_t> char_of(size_t(raw.size()) + 1);
  {
    size_t c = 0;
    // The count moves on after the last unit of a character. For "a", an emoji and "b" the entries
    // are 0, 1, 1, 2, then 3 for the end.
    for (qsizetype u = 0; u < raw.size(); ++u) {
      char_of[size_t(u)] = c;
      if (!is_high_surrogate(raw[u].unicode()) || u + 1 >= raw.size()) ++c;
    }
    char_of[size_t(raw.size())] = c;
  }
  RangeTable table;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid() || frag.length() <= 0) continue;
      const TagSet tags = tags_of(frag.charFormat());
      if (tags.empty()) continue;
      // A character takes the format of its last unit, as the format just before a cursor placed
      // after it; a pair of units cut by a format change belongs to the run of its second unit.
      const size_t s = size_t(frag.position()), e = size_t(frag.position() + frag.length());
      // Past this test both char_of[e - 1] and char_of[e] are within the table, whose last entry
      // is at raw.size().
      if (e > size_t(raw.size())) continue;
      size_t a = char_of[s];
      if (s > 0 && char_of[s - 1] == a) ++a;  // s is the second unit of a character begun before
      size_t b = char_of[e - 1] + 1;
      if (char_of[e] == char_of[e - 1]) --b;  // the character goes on past the run
      // A run may hold line separators, which have become line feeds, and no span may cross one.
      // With a = 2, b = 7 and a line feed at 4, the ranges are (2, 4) and (5, 7). Without a line
      // feed nl equals b and the loop ends after one pass.
      while (a < b) {
        const size_t nl =
            size_t(std::find(text.begin() + long(a), text.begin() + long(b), U'\n') - text.begin());
        if (nl > a)
          for (const std::string& t : tags) table.add(t, a, nl);
        a = nl + 1;
      }
    }
  }
  return card::styled_record(raw.toStdString(), table.styles(text));
}

}  // namespace korvane::richtext
