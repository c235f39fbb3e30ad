// The spans of a card's question or answer read from the cards file are kept compact in memory:
// every reader of styled texts must show such a text exactly as it shows the plain list.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/json_format.h"
#include "core/storage/style_list.h"
#include "core/text/legends.h"
#include "core/text/richtext.h"
#include "core/text/styled_doc.h"
#include "styled.h"

namespace korvane {
namespace {

using test_support::entry;
using test_support::styled;

// `value` as the question of a card of a cards file, read back as the program reads that file.
Json read_as_question(const Json& value) {
  auto data = parse_collection("{\"M\":[{\"question\":" + dump_json(value) + "}]}", 1);
  return (*data->get("M")->front())["question"];
}

TEST(CompactSpans, EveryReaderShowsThemAsThePlainList) {
  const std::vector<std::pair<const char*, Json>> cases = {
      {"emoji before a styled range", styled("😀 Cœur", {entry("red", "1.2", "1.6")})},
      {"overlapping named tags and free colours",
       styled("ab\ncd et 🫀", {entry("bold", "1.0", "2.2"), entry("highlight", "1.1", "2.1"),
                                 entry("color:#EA580C", "2.0", "2.5"), entry("color:#8b5cf6", "1.0", "1.1"),
                                 entry("green", "2.3", "2.6")})},
      {"unknown tags and ranges past the text",
       styled("abc",
              {entry("italic", "1.0", "1.2"), entry("blue", "1.1", "9.0"), entry("red", "1.2", "1.1")})},
      {"a legend heading with styles both sides",
       styled("Vue latérale du crâne😀\n😀 Légende :\n1. Os frontal",
              {entry("bold", "1.0", "2.3"), entry("red", "2.0", "3.5"), entry("blue", "1.4", "2.0")})},
      {"a trailing numbered list",
       styled("Muscles de la loge antérieure.\n\n1. Biceps\n2. Brachial",
              {entry("bold", "1.0", "3.4"), entry("red", "3.0", "3.9"), entry("blue", "1.0", "1.7")})},
  };
  for (const auto& [name, plain] : cases) {
    SCOPED_TRACE(name);
    const Json compact = read_as_question(plain);
    ASSERT_TRUE(is_compact_styles(compact["styles"]));

    const richtext::TaggedText a = richtext::char_tags(compact), b = richtext::char_tags(plain);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.tags, b.tags);
    EXPECT_EQ(richtext::to_html(compact), richtext::to_html(plain));
    EXPECT_EQ(richtext::plain(compact), richtext::plain(plain));

    // The editor's document: the same formats, and the same text written back.
    QTextDocument doc_a, doc_b;
    richtext::load_styled(doc_a, compact);
    richtext::load_styled(doc_b, plain);
    EXPECT_EQ(doc_a.toHtml(), doc_b.toHtml());
    EXPECT_EQ(dump_json(richtext::extract_styled(doc_a)), dump_json(richtext::extract_styled(doc_b)));

    // Without a legend the rest is the input itself, in its own form: compared by their text.
    const legends::LegendSplit split_a = legends::split_legend(compact),
                               split_b = legends::split_legend(plain);
    EXPECT_EQ(dump_json(split_a.rest), dump_json(split_b.rest));
    ASSERT_EQ(bool(split_a.legend), bool(split_b.legend));
    if (split_a.legend) EXPECT_EQ(dump_json(*split_a.legend), dump_json(*split_b.legend));
  }
}

}  // namespace
}  // namespace korvane
