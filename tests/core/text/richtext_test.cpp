/*
 * Checks the styled texts of cards, stored as a text plus ranges whose ends are written
 * "line.column". Lines count from 1 and columns from 0, in code points. char_tags spreads the
 * ranges into one tag set per character, tags_to_data gathers such sets back into ranges, and
 * to_html cuts the text into runs of equal sets and turns lines framed by bars into tables.
 * Positions and tags are read leniently, so a damaged record still shows its text. The cloze
 * colour is shared by the whole process, so tests that change it hold a guard.
 */
#include "core/text/richtext.h"

#include <gtest/gtest.h>

#include "styled.h"

#include "core/error.h"
#include "core/text/codepoints.h"

namespace korvane::richtext {
namespace {

using korvane::test_support::entry;
using korvane::test_support::styled;

using text::to_u32;

// Restores the process-wide cloze colour whatever a test did to it.
struct ClozeColourGuard {
  // Null is not a valid colour, and an invalid colour brings back the default; as a destructor,
  // this also runs when a test stops early.
  ~ClozeColourGuard() { set_cloze_color(Json()); }
};

// Joins a set into one string, so that a single comparison checks the whole set and a failure
// prints readable names.
std::string tags_of(const TagSet& s) {
  std::string out;
  for (const auto& t : s) out += (out.empty() ? "" : ",") + t;
  return out;
}

TEST(Positions, ReadingIsLenientAndClamped) {
  const std::u32string text = U"ab\ncd";
  const std::vector<std::pair<Json, size_t>> cases = {
      {"1.0", 0},
      {"1.9", 2},
      {"2.9", 5},
      {"3.0", 5},
      {"0.4", 0},
      {"-1.0", 0},
      {"1.-2", 0},
      {"2.-1", 3},
      {" 2 . 1 ", 4},
      {"end", 5},
      {"END", 0},
      {"1.2.3", 0},
      {"1.", 0},
      {".5", 0},
      {"12", 0},
      {"", 0},
      {Json(), 0},
      {"1.7", 2},
      {"+2.+1", 4},
      // Numbers beyond 64 bits are still past the last line, the end of a line, or before the start.
      {"99999999999999999999.0", 5},
      {"1.99999999999999999999", 2},
      {"-99999999999999999999.3", 0},
  };
  for (const auto& [pos, want] : cases) EXPECT_EQ(tk_to_offset(pos, text), want) << pos.dump();
  EXPECT_EQ(tk_to_offset("1.5", U""), 0u);
  // A final newline opens an empty last line, which starts at 3 and has no column but 0.
  EXPECT_EQ(tk_to_offset("2.0", U"ab\n"), 3u);
  EXPECT_EQ(tk_to_offset("2.5", U"ab\n"), 3u);
}

TEST(Positions, WritingIsCanonicalAndRoundTrips) {
  const std::u32string text = U"ab\ncd";
  // Offsets outside the text are brought back to its start or its end before they are written.
  const std::vector<std::pair<long long, std::string>> cases = {{-5, "1.0"}, {0, "1.0"}, {2, "1.2"},
                                                                {3, "2.0"},  {5, "2.2"}, {99, "2.2"}};
  for (const auto& [off, want] : cases) EXPECT_EQ(offset_to_tk(off, text), want) << off;
  EXPECT_EQ(offset_to_tk(7, U""), "1.0");
  EXPECT_EQ(line_starts(U""), (std::vector<size_t>{0}));
  EXPECT_EQ(offset_to_tk(3, U"ab\n"), "2.0");

  // Has an empty line and a final newline, so its lines start at 0, 2, 3 and 6. Each offset up to
  // and including the size must come back unchanged, since a range may end right after the last
  // character.
  const std::u32string multi = U"x\n\nyz\n";
  const auto starts = line_starts(multi);
  for (size_t k = 0; k <= multi.size(); ++k)
    EXPECT_EQ(tk_to_offset(offset_to_tk(static_cast<long long>(k), multi, starts), multi, starts), k);
}

TEST(Positions, EmojiCountsAsOneColumn) {
  // U+1F600 is two UTF-16 units but one column of the stored form.
  const std::u32string text = to_u32(std::string("😀ab\n😀c"));
  EXPECT_EQ(text.size(), 6u);
  // The second emoji sits at offset 4, so 2.1 is 5; counted in UTF-16 units, both emojis would
  // shift what follows them.
  EXPECT_EQ(tk_to_offset("1.1", text), 1u);
  EXPECT_EQ(tk_to_offset("2.1", text), 5u);
  EXPECT_EQ(offset_to_tk(2, text), "1.2");
  EXPECT_EQ(offset_to_tk(6, text), "2.2");
}

TEST(Tags, ValidTagVocabulary) {
  for (const char* ok : {"bold", "red", "blue", "green", "highlight", "color:#0a0B0c"})
    EXPECT_TRUE(valid_tag(Json(ok))) << ok;
  // Case matters in the names but not in the six hex digits. The two cloze tags are refused as
  // stored tags although span_style knows how to draw them.
  for (const char* bad : {"BOLD", "Color:#123456", "color:123456", "color:#12345", "color:#1234567",
                          "color:#12345G", "cloze", "cloze_mask", ""})
    EXPECT_FALSE(valid_tag(Json(bad))) << bad;
  EXPECT_FALSE(valid_tag(Json()));
  EXPECT_FALSE(valid_tag(Json(3)));
}

TEST(Tags, ColorTagNamesTheHistoricColours) {
  // The three colours that have a name are recognised whatever the case of their digits; other
  // colours are written in capitals.
  EXPECT_EQ(color_tag("#ef4444"), "red");
  EXPECT_EQ(color_tag("#0ea5e9"), "blue");
  EXPECT_EQ(color_tag("#10B981"), "green");
  EXPECT_EQ(color_tag("#12ab3c"), "color:#12AB3C");
  // The argument is not checked: a word still yields a tag, and it is valid_tag that turns it
  // down.
  EXPECT_EQ(color_tag("red"), "color:RED");
  EXPECT_FALSE(valid_tag(color_tag("red")));
}

TEST(CharTags, EmptyAndPlainValues) {
  // Values that count as empty, 0 and false among them, give no text at all, whereas 5 below is
  // shown as "5".
  for (const Json& v : {Json(), Json(""), Json::object(), Json(false), Json(0), Json::array()}) {
    const auto t = char_tags(v);
    EXPECT_TRUE(t.text.empty()) << v.dump();
    EXPECT_TRUE(t.tags.empty());
  }
  const auto t = char_tags("abc");
  EXPECT_EQ(t.text, U"abc");
  // Even an unstyled text gets one empty set per character, so the two lists can be walked with
  // the same index.
  EXPECT_EQ(t.tags, TagList(3));
  EXPECT_EQ(char_tags(5).text, U"5");
  for (const Json& styles : {Json(), Json::array()}) {
    const auto s = char_tags(styled("ab", styles));
    EXPECT_EQ(s.tags, TagList(2));
  }
}

TEST(CharTags, RangesOnTwoLines) {
  struct Case {
    Json entry;
    std::vector<size_t> tagged;
  };
  // Ranges leave out their end, and the newline at offset 2 can carry a tag: 1.3 stops at 2, so
  // 1.3 to 2.0 tags just that newline. A null position reads as offset 0, which makes a null end
  // an empty range, and a range written backwards tags nothing.
  const std::vector<Case> cases = {
      {entry("bold", "1.0", "2.0"), {0, 1, 2}},
      {entry("bold", "1.3", "2.0"), {2}},
      {entry("bold", "1.0", "end"), {0, 1, 2, 3, 4}},
      {entry("bold", "1.0", Json()), {}},
      {entry("bold", Json(), "1.1"), {0}},
      {entry("bold", "2.1", "1.0"), {}},
  };
  for (const auto& c : cases) {
    const auto t = char_tags(styled("ab\ncd", Json::array({c.entry})));
    for (size_t i = 0; i < 5; ++i) {
      const bool want = std::find(c.tagged.begin(), c.tagged.end(), i) != c.tagged.end();
      EXPECT_EQ(t.tags[i].count("bold") == 1, want) << c.entry.dump() << " char " << i;
    }
  }
}

TEST(CharTags, SkipsUnknownTagsAndDamagedStyles) {
  // Unknown names, reserved names, wrong case and a missing tag are skipped one by one, so the
  // valid red range after them still applies.
  Json styles =
      Json::array({entry("italic", "1.0", "1.2"), entry("cloze", "1.0", "1.2"), entry("Bold", "1.0", "1.2"),
                   Json{{"start", "1.0"}, {"end", "1.2"}}, entry("red", "1.1", "1.2")});
  auto t = char_tags(styled("ab", styles));
  EXPECT_EQ(tags_of(t.tags[0]), "");
  EXPECT_EQ(tags_of(t.tags[1]), "red");

  // Damaged records from packs or imports: the text still shows, unstyled where the damage is.
  for (const Json& bad : {Json("bold"), Json(7), Json::object({{"tag", "bold"}})}) {
    auto d = char_tags(styled("ab", bad));
    EXPECT_EQ(d.text, U"ab");
    EXPECT_EQ(d.tags, TagList(2)) << bad.dump();
  }
  // One good entry among damaged ones keeps its effect.
  auto mixed = char_tags(styled("ab", Json::array({"bold", 3, Json(), entry("bold", "1.0", "1.1")})));
  EXPECT_EQ(tags_of(mixed.tags[0]), "bold");
  EXPECT_EQ(to_html(styled("a<b", Json("x"))), "a&lt;b");
}

TEST(CharTags, EmojiBeforeAStyledRangeDoesNotShiftIt) {
  const Json data = styled("😀 ab", Json::array({entry("bold", "1.2", "1.4")}));
  const auto t = char_tags(data);
  ASSERT_EQ(t.text.size(), 4u);
  EXPECT_TRUE(t.tags[0].empty());
  EXPECT_TRUE(t.tags[1].empty());
  EXPECT_EQ(tags_of(t.tags[2]), "bold");
  EXPECT_EQ(tags_of(t.tags[3]), "bold");
  // A range already in its normal form has to survive reading and writing unchanged.
  EXPECT_EQ(tags_to_data(t.text, t.tags), data);
  EXPECT_EQ(to_html(data), "😀 <span style=\"font-weight:700\">ab</span>");
}

TEST(TagsToData, WritesTheNormalForm) {
  EXPECT_EQ(tags_to_data(U"", {}), (Json{{"text", ""}, {"styles", Json::array()}}));
  EXPECT_EQ(tags_to_data(U"ab", TagList(2)), styled("ab", Json::array()));

  // The two ranges cover offsets 0 to 2 and 1 to 4. Once spread over the characters they can no
  // longer be told apart, so a single range, 0 to 4, is written.
  auto overlapping =
      char_tags(styled("ab\ncd", Json::array({entry("bold", "1.0", "1.2"), entry("bold", "1.1", "2.1")})));
  EXPECT_EQ(tags_to_data(overlapping.text, overlapping.tags),
            styled("ab\ncd", Json::array({entry("bold", "1.0", "2.1")})));

  // The newline counts like any other character: left untagged it cuts the bold in two, while a
  // tagged one, as in the next check, lets a single range run over both lines.
  TagList around_newline = {{"bold"}, {"bold"}, {}, {"bold"}, {"bold"}};
  EXPECT_EQ(tags_to_data(U"ab\ncd", around_newline),
            styled("ab\ncd", Json::array({entry("bold", "1.0", "1.2"), entry("bold", "2.0", "2.2")})));
  TagList all(5, TagSet{"bold"});
  EXPECT_EQ(tags_to_data(U"ab\ncd", all), styled("ab\ncd", Json::array({entry("bold", "1.0", "2.2")})));

  // Ranges with the same bounds come out in a fixed order, named tags before free colours. Two
  // spellings of one colour stay two tags, and the cloze tag, which is only for display, is not
  // written.
  TagList one = {{"red", "bold", "color:#abcdef", "color:#ABCDEF", "cloze"}};
  EXPECT_EQ(
      tags_to_data(U"x", one),
      styled("x", Json::array({entry("bold", "1.0", "1.1"), entry("red", "1.0", "1.1"),
                               entry("color:#ABCDEF", "1.0", "1.1"), entry("color:#abcdef", "1.0", "1.1")})));
  // The member order is part of the stored form.
  EXPECT_EQ(
      tags_to_data(U"x", one).dump(),
      R"({"text":"x","styles":[{"tag":"bold","start":"1.0","end":"1.1"},{"tag":"red","start":"1.0","end":"1.1"},)"
      R"({"tag":"color:#ABCDEF","start":"1.0","end":"1.1"},{"tag":"color:#abcdef","start":"1.0","end":"1.1"}]})");
}

TEST(TagsToData, ShortTagListIsAnErrorLongerIsCut) {
  // Too few sets would leave characters without a known style, so this throws; sets beyond the
  // text are ignored.
  EXPECT_THROW(tags_to_data(U"abc", TagList(2)), Error);
  TagList longer = {{"bold"}, {}, {"bold"}};
  EXPECT_EQ(tags_to_data(U"ab", longer), styled("ab", Json::array({entry("bold", "1.0", "1.1")})));
}

TEST(TagsToData, CuttingAPrefixShiftsTheStyles) {
  auto t = char_tags(styled("😀ab\ncd", Json::array({entry("red", "1.0", "2.1")})));
  // Text and tags must be cut by the same number of code points. Red covered offsets 0 to 5; two
  // characters less leave 0 to 3, which in "b\ncd" is 1.0 to 2.1. The end reads the same as before
  // because the cut lies on the line above it.
  std::u32string rest = t.text.substr(2);
  TagList rest_tags(t.tags.begin() + 2, t.tags.end());
  EXPECT_EQ(tags_to_data(rest, rest_tags), styled("b\ncd", Json::array({entry("red", "1.0", "2.1")})));
}

TEST(ClozeColour, AcceptsOnlyHexColours) {
  ClozeColourGuard guard;
  EXPECT_EQ(cloze_fg(), "#EA580C");
  set_cloze_color("#1a2b3c");
  EXPECT_EQ(cloze_fg(), "#1a2b3c");
  for (const Json& bad : {Json("1a2b3c"), Json("#1A2B3"), Json(), Json(12), Json("#1a2b3c;x")}) {
    // A valid colour is set before each bad one, so the default seen afterwards proves a reset and
    // not merely a refused change.
    set_cloze_color("#1a2b3c");
    set_cloze_color(bad);
    EXPECT_EQ(cloze_fg(), "#EA580C") << bad.dump();
  }
}

TEST(SpanStyle, CombinesTagsInAFixedOrder) {
  // The properties come out as weight, background, then one text colour. For that colour a free
  // one wins over a named one, and red over blue over green. Highlight alone adds a dark text
  // colour, which a chosen colour replaces. Cloze gives its colour only when neither a chosen
  // colour nor a highlight is there, whereas cloze_mask imposes its own look over the other tags.
  const std::vector<std::pair<TagSet, std::string>> cases = {
      {{}, ""},
      {{"bold"}, "font-weight:700"},
      {{"red"}, "color:#EF4444"},
      {{"blue"}, "color:#0EA5E9"},
      {{"green"}, "color:#10B981"},
      {{"red", "green"}, "color:#EF4444"},
      {{"red", "blue"}, "color:#EF4444"},
      {{"blue", "green"}, "color:#0EA5E9"},
      {{"color:#9CA3AF"}, "color:#9CA3AF"},
      {{"color:#9CA3AF", "red"}, "color:#9CA3AF"},
      {{"bold", "red"}, "font-weight:700;color:#EF4444"},
      {{"highlight"}, "background-color:#FEF08A;color:#0F172A"},
      {{"highlight", "blue"}, "background-color:#FEF08A;color:#0EA5E9"},
      {{"bold", "highlight", "green"}, "font-weight:700;background-color:#FEF08A;color:#10B981"},
      {{"cloze"}, "color:#EA580C"},
      {{"cloze", "bold"}, "font-weight:700;color:#EA580C"},
      {{"cloze", "red"}, "color:#EF4444"},
      {{"cloze", "highlight"}, "background-color:#FEF08A;color:#0F172A"},
      {{"cloze_mask"}, "font-weight:700;color:#0EA5E9"},
      {{"cloze_mask", "bold", "red"}, "font-weight:700;color:#0EA5E9"},
      {{"italic"}, ""},
      // A colour tag that never passed validation cannot write CSS.
      {{"color:red;background:url(x)"}, ""},
  };
  for (const auto& [tags, want] : cases) EXPECT_EQ(span_style(tags), want) << tags_of(tags);
}

TEST(SpanStyle, FollowsTheClozeColour) {
  ClozeColourGuard guard;
  set_cloze_color("#123456");
  EXPECT_EQ(span_style({"cloze"}), "color:#123456");
  // A colour chosen by the user still wins after the cloze colour has changed.
  EXPECT_EQ(span_style({"cloze", "green"}), "color:#10B981");
}

TEST(Html, EscapesAndJoinsLines) {
  // Spaces are taken in pairs from the left, the first of each pair becoming a no-break space:
  // three give one pair and a plain space, four give two pairs. A single space stays as it is,
  // even at the start. Text that already looks escaped is escaped again, so it shows as it was
  // typed.
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json(), ""},
      {"", ""},
      {styled("", Json::array()), ""},
      {styled("ab", Json::array({entry("bold", "1.0", "1.1")})), "<span style=\"font-weight:700\">a</span>b"},
      {"a<b & 'c' \"d\"", "a&lt;b &amp; &#x27;c&#x27; &quot;d&quot;"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"&lt;", "&amp;lt;"},
      {"x\n\ny\n", "x<br><br>y<br>"},
      {"\n", "<br>"},
      {"a  b   c    d", "a&nbsp; b&nbsp;  c&nbsp; &nbsp; d"},
      {" a", " a"},
      {"a\tb\rc", "a\tb\rc"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(to_html(value).toStdString(), want) << value.dump();
  // Each run is escaped on its own: the two spaces fall on either side of the end of the bold, so
  // neither run sees a pair and both stay plain.
  EXPECT_EQ(to_html(styled("a  b", Json::array({entry("bold", "1.0", "1.2")}))).toStdString(),
            "<span style=\"font-weight:700\">a </span> b");
  // Adjacent runs with equal style are still cut where the tag set changes.
  EXPECT_EQ(html_from_tags(U"ab", {{"red"}, {"red", "green"}}).toStdString(),
            "<span style=\"color:#EF4444\">a</span><span style=\"color:#EF4444\">b</span>");
  // A range with equal bounds gives nothing, not even an empty span.
  EXPECT_EQ(chunk_html(U"abc", TagList(3), 1, 1), "");
}

TEST(Plain, DropsStyles) {
  EXPECT_EQ(plain(styled("ab", Json::array({entry("bold", "1.0", "1.1")}))), "ab");
  EXPECT_EQ(plain("abc"), "abc");
  EXPECT_EQ(plain(Json()), "");
  // As with char_tags, 0 counts as empty and shows nothing, while 5 does show.
  EXPECT_EQ(plain(0), "");
  EXPECT_EQ(plain(5), "5");
  EXPECT_EQ(plain(2.5), "2.5");
  EXPECT_EQ(plain(Json::object()), "");
}

// The HTML is compared as exact strings, so any change of spacing or property order in the table
// markup has to be repeated here and in the two cell helpers.
const std::string TABLE_OPEN =
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse:collapse; "
    "border-color:#9CA3AF; margin:6px 0;\">";
std::string th(const std::string& s) {
  return "<th style=\"padding:4px 10px;font-weight:700;\">" + s + "</th>";
}
std::string td(const std::string& s) {
  return "<td style=\"padding:4px 10px;\">" + s + "</td>";
}

TEST(BarTables, RowDetection) {
  // White space around the row is ignored, but something must stand between the first and last
  // bars: one space is enough, so "| |" is a row and "||" is not.
  for (const char* row : {"|x|", "| |", "  | a |b|  ", "|\u00a0a\u00a0|", "\t|a|\r"})
    EXPECT_TRUE(is_table_row(QString::fromUtf8(row))) << row;
  for (const char* row : {"||", "|", "a | b |", "| a | b", ""})
    EXPECT_FALSE(is_table_row(QString::fromUtf8(row))) << row;
}

TEST(BarTables, TableHtml) {
  // Separator rows are dropped wherever they stand, and the first row left becomes the heading.
  // One dash, or an empty cell beside the dashes, makes an ordinary row. Cells lose their outer
  // spaces but not a tab, empty ones show a no-break space, and short rows are not filled up. The
  // line breaks next to a table disappear with it: one blank line between two tables shows
  // nothing, and two show a single break.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"| a | b |\n|---|:--:|\n| 1 |  |",
       TABLE_OPEN + "<tr>" + th("a") + th("b") + "</tr><tr>" + td("1") + td("&nbsp;") + "</tr></table>"},
      {"|x|", TABLE_OPEN + "<tr>" + th("x") + "</tr></table>"},
      {"| |", TABLE_OPEN + "<tr>" + th("&nbsp;") + "</tr></table>"},
      {"||", "||"},
      {"  | a |b|  ", TABLE_OPEN + "<tr>" + th("a") + th("b") + "</tr></table>"},
      {"|---|---|\n| a | b |", TABLE_OPEN + "<tr>" + th("a") + th("b") + "</tr></table>"},
      {"| - |", TABLE_OPEN + "<tr>" + th("-") + "</tr></table>"},
      {"|---||", TABLE_OPEN + "<tr>" + th("---") + th("&nbsp;") + "</tr></table>"},
      {"|---|", TABLE_OPEN + "</table>"},
      {"| a | b | c |\n| 1 |",
       TABLE_OPEN + "<tr>" + th("a") + th("b") + th("c") + "</tr><tr>" + td("1") + "</tr></table>"},
      {"|\ta |", TABLE_OPEN + "<tr>" + th("\ta") + "</tr></table>"},
      {"| a  b |", TABLE_OPEN + "<tr>" + th("a&nbsp; b") + "</tr></table>"},
      {"| <i> |", TABLE_OPEN + "<tr>" + th("&lt;i&gt;") + "</tr></table>"},
      {"l1\n|x|\nl2", "l1" + TABLE_OPEN + "<tr>" + th("x") + "</tr></table>l2"},
      {"|x|\n\n|y|",
       TABLE_OPEN + "<tr>" + th("x") + "</tr></table>" + TABLE_OPEN + "<tr>" + th("y") + "</tr></table>"},
      {"|x|\n\n\n|y|",
       TABLE_OPEN + "<tr>" + th("x") + "</tr></table><br>" + TABLE_OPEN + "<tr>" + th("y") + "</tr></table>"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(to_html(text).toStdString(), want) << text;
}

TEST(BarTables, CellsKeepTheirStyles) {
  // "😀" before the table shifts nothing: the red word is found by code point.
  const Json data = styled("😀\n| 😀 | ab |", Json::array({entry("red", "2.6", "2.8")}));
  EXPECT_EQ(to_html(data).toStdString(), "😀" + TABLE_OPEN + "<tr>" + th("😀") +
                                             th("<span style=\"color:#EF4444\">ab</span>") + "</tr></table>");
}

}  // namespace
}  // namespace korvane::richtext
