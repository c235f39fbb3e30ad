/*
 * Checks the conversion between stored styled text and a QTextDocument. Most of the checks load a
 * JSON value with load_styled(), read the document back with extract_styled() and compare the
 * dumped JSON, so the order of the style entries counts too. The remaining ones inspect the
 * formats in the document, or build a document by hand to test extraction alone. Stored positions
 * are "line.column", with lines from 1 and columns from 0 counted in code points, whereas document
 * positions count UTF-16 units.
 */
#include "core/text/styled_doc.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "core/storage/json_format.h"
#include "styled.h"

namespace korvane::richtext {
namespace {

using test_support::entry;
using test_support::styled;

// charFormat() gives the format of the character before the cursor, so the position to pass is the
// one just after the character of interest, in UTF-16 units. At the start of a non-empty block Qt
// gives the format of the following character instead.
QTextCharFormat format_at(QTextDocument& doc, int after) {
  QTextCursor c(&doc);
  c.setPosition(after);
  return c.charFormat();
}

// The map holds the UTF-16 offset of each code point plus a last entry for the end of the text, so
// an empty text still gives {0}. The emoji starts at 1 and takes two units, which puts "b" at 3.
TEST(StyledDoc, Utf16MapCountsTwoUnitsAboveTheBasicPlane) {
  EXPECT_EQ(utf16_map(U""), std::vector<int>{0});
  EXPECT_EQ(utf16_map(U"a\U0001F600b\n\uFFFF"), (std::vector<int>{0, 1, 3, 4, 5, 6}));
}

// What the editor writes comes back unchanged through a load and an extraction.
TEST(StyledDoc, RoundTripsWhatTheEditorWrites) {
  // In the first case "Cœur" is columns 2 to 6 because the emoji counts as one column; in the
  // document it covers units 3 to 7.
  const std::vector<std::pair<const char*, Json>> cases = {
      {"emoji before a styled range", styled("😀 Cœur", {entry("red", "1.2", "1.6")})},
      {"bold over two lines, one range per line",
       styled("ab\ncd", {entry("bold", "1.0", "1.2"), entry("bold", "2.0", "2.2")})},
      {"free colours by first appearance after the named tags",
       styled("xyz abc", {entry("bold", "1.0", "1.3"), entry("highlight", "1.4", "1.7"),
                          entry("color:#123ABC", "1.0", "1.2"), entry("color:#8B5CF6", "1.4", "1.7")})},
      {"a colour ending where another begins",
       styled("abcd", {entry("red", "1.0", "1.2"), entry("blue", "1.2", "1.4")})},
      {"no-break space and emoji kept as typed",
       styled("a\u00A0: 🩺\n😀", {entry("green", "2.0", "2.1")})},
      {"no style: the object form", styled("plain", Json::array())},
      {"empty", styled("", Json::array())},
  };
  for (const auto& [name, data] : cases) {
    QTextDocument doc;
    load_styled(doc, data);
    EXPECT_EQ(dump_json(extract_styled(doc)), dump_json(data)) << name;
  }
}

// Overlapping colours are settled by a fixed priority and not by their order in the list: blue is
// listed first, yet loses "a" to red and wins "b" from green. A range across lines is split so
// that the line feed belongs to neither part.
TEST(StyledDoc, LoadNormalisesStoredStylesToOneColourPerCharacter) {
  const std::vector<std::pair<Json, Json>> cases = {
      {"just a string", styled("just a string", Json::array())},
      {nullptr, styled("", Json::array())},
      // red over blue over green, a free colour over them all
      {styled("ab", {entry("blue", "1.0", "1.2"), entry("red", "1.0", "1.1"), entry("green", "1.1", "1.2")}),
       styled("ab", {entry("red", "1.0", "1.1"), entry("blue", "1.1", "1.2")})},
      {styled("ab", {entry("red", "1.0", "1.2"), entry("color:#abcdef", "1.0", "1.1")}),
       styled("ab", {entry("red", "1.1", "1.2"), entry("color:#ABCDEF", "1.0", "1.1")})},
      // a free colour equal to a named one is stored by its name; unknown tags are dropped
      {styled("ab", {entry("color:#ef4444", "1.0", "1.2"), entry("italic", "1.0", "1.2")}),
       styled("ab", {entry("red", "1.0", "1.2")})},
      // styles come out in the tag order, free colours by where they first appear
      {styled("ab", {entry("color:#8B5CF6", "1.1", "1.2"), entry("color:#123ABC", "1.0", "1.1"),
                     entry("highlight", "1.0", "1.2"), entry("bold", "1.0", "1.1")}),
       styled("ab", {entry("bold", "1.0", "1.1"), entry("highlight", "1.0", "1.2"),
                     entry("color:#123ABC", "1.0", "1.1"), entry("color:#8B5CF6", "1.1", "1.2")})},
      // a stored range across lines comes back as one range per line
      {styled("ab\ncd", {entry("highlight", "1.1", "2.1")}),
       styled("ab\ncd", {entry("highlight", "1.1", "1.2"), entry("highlight", "2.0", "2.1")})},
  };
  for (const auto& [stored, expected] : cases) {
    QTextDocument doc;
    load_styled(doc, stored);
    EXPECT_EQ(dump_json(extract_styled(doc)), dump_json(expected)) << dump_json(stored);
  }
}

TEST(StyledDoc, LoadSetsTheDocumentedFormatsAndLeavesNoUndo) {
  QTextDocument doc;
  load_styled(doc, styled("😀 Cœur", {entry("bold", "1.2", "1.6"), entry("highlight", "1.2", "1.6"),
                                     entry("blue", "1.2", "1.6")}));
  // The emoji fills units 0 and 1 and the space unit 2, so position 2 reads the emoji and position
  // 4 reads the "C", the first styled character.
  const QTextCharFormat emoji = format_at(doc, 2), word = format_at(doc, 4);
  // Unstyled text must carry no foreground at all, not an explicit default colour.
  EXPECT_EQ(emoji.foreground().style(), Qt::NoBrush);
  EXPECT_LT(emoji.fontWeight(), BOLD_W);
  EXPECT_EQ(word.fontWeight(), BOLD_W);
  EXPECT_EQ(word.foreground().color().name().toUpper(), "#0EA5E9");
  EXPECT_EQ(word.background().color().name().toUpper(), "#FEF08A");
  // Otherwise an undo straight after loading could take back the loaded content itself.
  EXPECT_FALSE(doc.isUndoAvailable());
}

TEST(StyledDoc, ExtractReadsWeightsAndBackgroundsByTheRules) {
  QTextDocument doc;
  doc.setPlainText("abcd");
  // Merges a format into the single character at position a, leaving the properties that the
  // format does not set as they were.
  const auto set = [&](int a, const QTextCharFormat& f) {
    QTextCursor c(&doc);
    c.setPosition(a);
    c.setPosition(a + 1, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
  };
  QTextCharFormat semi, heavy, other_bg, lower_red;
  semi.setFontWeight(600);
  heavy.setFontWeight(900);
  other_bg.setBackground(QColor("#FF0000"));
  lower_red.setForeground(QColor("#ef4444"));
  set(0, semi);
  set(1, heavy);
  set(2, other_bg);
  set(3, lower_red);
  // Weight 600 on "a" is not bold while 900 on "b" is, the background on "c" is not the highlight
  // colour and yields nothing, and the lower-case hex on "d" is still recognised as red.
  EXPECT_EQ(dump_json(extract_styled(doc)),
            dump_json(styled("abcd", {entry("bold", "1.1", "1.2"), entry("red", "1.3", "1.4")})));
}

TEST(StyledDoc, ExtractKeepsANoBreakSpaceAndTurnsLineSeparatorsIntoLineFeeds) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("a\u00A0b"));
  // A line separator breaks the line inside one block, so extraction cannot rely on block ends
  // alone to find the line feeds.
  c.insertText(QString(QChar::LineSeparator));
  c.insertText(QStringLiteral("c"));
  EXPECT_EQ(extract_styled(doc)["text"], "a\u00A0b\nc");
}

}  // namespace
}  // namespace korvane::richtext
