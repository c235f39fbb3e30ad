// The spans of styled questions and answers read from a cards file are kept compact in memory:
// whatever reads or writes a card must see and give exactly what the plain list gives.
#include "core/storage/style_list.h"

#include <gtest/gtest.h>

#include <string>

#include "../../../bench/bench_cards.h"
#include "../../support/compact_lists.h"
#include "core/storage/json_format.h"

namespace korvane {
namespace {

std::string styled_cards(const std::string& styles, const std::string& member = "question") {
  return "{\"Cardio\":[{\"type\":\"standard\",\"" + member +
         "\":{\"text\":\"Cœur et 🫀\",\"styles\":" + styles + "},\"uid\":\"a1\"}]}";
}

const Json& styles_in(const ModuleCollection& data, const std::string& member = "question") {
  return (*data.get("Cardio")->front())[member]["styles"];
}

TEST(StyleList, KeepsCompactOnlyWhatTheWriterWritesBackAsItWasRead) {
  struct Case {
    const char* name;
    std::string styles;
    bool compact;
  };
  const Case cases[] = {
      {"one named tag", R"([{"tag":"bold","start":"1.0","end":"1.4"}])", true},
      {"every named tag and colours",
       R"([{"tag":"bold","start":"1.0","end":"1.4"},{"tag":"red","start":"1.2","end":"2.0"},)"
       R"({"tag":"blue","start":"1.0","end":"1.1"},{"tag":"green","start":"3.7","end":"3.9"},)"
       R"({"tag":"highlight","start":"1.0","end":"12.345"},{"tag":"color:#EA580C","start":"1.0","end":"1.1"},)"
       R"({"tag":"color:#2563eb","start":"1.0","end":"1.1"}])",
       true},
      {"tag beyond ASCII", R"([{"tag":"souligné?","start":"1.0","end":"1.1"}])", false},
      {"unknown ASCII tags",
       R"([{"tag":"under/line x","start":"1.0","end":"1.1"},{"tag":"","start":"1.0","end":"1.1"}])", true},
      {"big positions", R"([{"tag":"bold","start":"0.0","end":"4294967295.4294967295"}])", true},
      {"position beyond 32 bits", R"([{"tag":"bold","start":"1.0","end":"4294967296.0"}])", false},
      {"leading zero", R"([{"tag":"bold","start":"1.0","end":"01.4"}])", false},
      {"signed position", R"([{"tag":"bold","start":"-1.0","end":"1.4"}])", false},
      {"position end", R"([{"tag":"bold","start":"1.0","end":"end"}])", false},
      {"numeric position", R"([{"tag":"bold","start":1.5,"end":"1.4"}])", false},
      {"position with a blank", R"([{"tag":"bold","start":"1. 0","end":"1.4"}])", false},
      {"escaped tag", R"([{"tag":"bo\u006cd","start":"1.0","end":"1.4"}])", false},
      {"escaped quote in a tag", R"([{"tag":"a\"b","start":"1.0","end":"1.4"}])", false},
      {"slash escaped", R"([{"tag":"a\/b","start":"1.0","end":"1.4"}])", false},
      {"other key order", R"([{"start":"1.0","tag":"bold","end":"1.4"}])", false},
      {"extra key", R"([{"tag":"bold","start":"1.0","end":"1.4","x":1}])", false},
      {"missing key", R"([{"tag":"bold","start":"1.0"}])", false},
      {"repeated key", R"([{"tag":"bold","start":"1.0","end":"1.4","end":"1.2"}])", false},
      {"numeric tag", R"([{"tag":3,"start":"1.0","end":"1.4"}])", false},
      {"empty list", "[]", false},
      {"space after a comma", R"([{"tag":"bold", "start":"1.0","end":"1.4"}])", false},
      {"space before the list closes", R"([{"tag":"bold","start":"1.0","end":"1.4"} ])", false},
      {"damaged span after a good one", R"([{"tag":"bold","start":"1.0","end":"1.4"},"x"])", false},
      {"null span", R"([null])", false},
      {"not a list", R"({"tag":"bold"})", false},
      {"null", "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = styled_cards(c.styles);
    auto data = parse_collection(text, 1);
    ASSERT_TRUE(data);
    const Json& stored = styles_in(*data);
    const Json plain = parse_json(c.styles);
    EXPECT_EQ(is_compact_styles(stored), c.compact);
    // The spans, through the accessor every reader of spans uses.
    EXPECT_EQ(expand_styles(stored), plain.is_array() ? plain : Json::array());
    // Written back as the plain reading writes it: the very bytes read, when kept compact.
    EXPECT_EQ(dump_json(*data), dump_json(parse_json(text)));
    if (c.compact) EXPECT_EQ(dump_json(*data), text);
  }
  // A tag of 255 bytes is kept compact, one longer stays plain; both are written back as read.
  for (const size_t n : {size_t(255), size_t(256)}) {
    const std::string text =
        styled_cards(R"([{"tag":")" + std::string(n, 'x') + R"(","start":"1.0","end":"1.4"}])");
    auto data = parse_collection(text, 1);
    EXPECT_EQ(is_compact_styles(styles_in(*data)), n == 255) << n;
    EXPECT_EQ(dump_json(*data), text) << n;
  }
}

TEST(StyleList, OnlyTheQuestionAndAnswerOfACardAreKeptCompact) {
  const std::string styles = R"([{"tag":"bold","start":"1.0","end":"1.4"}])";
  struct Case {
    const char* name;
    std::string text;
    bool compact;
  };
  const Case cases[] = {
      {"answer", styled_cards(styles, "reponse"), true},
      {"other member", styled_cards(styles, "answer"), false},
      {"spans before the text", "{\"M\":[{\"question\":{\"styles\":" + styles + ",\"text\":\"Cœur\"}}]}",
       false},
      {"no text", "{\"M\":[{\"question\":{\"styles\":" + styles + "}}]}", false},
      {"text that is no text", "{\"M\":[{\"question\":{\"text\":3,\"styles\":" + styles + "}}]}", false},
      {"deeper", "{\"M\":[{\"trad_fr\":{\"question\":{\"text\":\"a\",\"styles\":" + styles + "}}}]}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = parse_collection(c.text, 1);
    ASSERT_TRUE(data);
    const Fiche& card = *data->begin()->second->front();
    bool any = false;
    for (const auto& [key, value] : card.items())
      if (value.is_object())
        for (const auto& [inner_key, inner] : value.items())
          any = any || is_compact_styles(inner) ||
                (inner.is_object() && inner.contains("styles") && is_compact_styles(inner["styles"]));
    EXPECT_EQ(any, c.compact);
    EXPECT_EQ(dump_json(*data), c.text);
  }
  // Read as a plain value, a list stays a list.
  EXPECT_TRUE(parse_json(styled_cards(styles))["Cardio"][0]["question"]["styles"].is_array());
}

// The bench's collection (styled texts of every tag, with emoji and line breaks) read back from its
// cards file by one thread and by several: every styled text of the writer's form is compact, and
// the file is written back byte for byte.
TEST(StyleList, TheBenchCollectionRoundTripsByteForByte) {
  korvane_bench::Generator gen;
  const ModuleCollection made = gen.collection(3000, 7);
  const std::string text = dump_json(made, 1);
  ASSERT_GT(text.size(), size_t(1) << 20);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    auto data = parse_collection(text, threads);
    ASSERT_TRUE(data);
    size_t styled = 0, compact = 0;
    for (const auto& [name, list] : *data)
      for (const FicheRef& card : *list)
        for (const char* key : {"question", "reponse"})
          if (card->contains(key) && (*card)[key].is_object()) {
            ++styled;
            compact += is_compact_styles((*card)[key]["styles"]);
          }
    EXPECT_GT(styled, 1000u);
    EXPECT_EQ(compact, styled);
    EXPECT_EQ(dump_json(*data, 1), text);
    EXPECT_EQ(dump_json(*data, 4), text);
  }
}

// A card read from a cards file (compact spans) and the same card read as a plain value give the
// same text through every writer, the same depth, and the same record once expanded.
TEST(StyleList, EveryWriterWritesCompactSpansAsTheList) {
  const std::string card = R"({"question":{"text":"Cœur","styles":[{"tag":"bold","start":"1.0","end":"1.4"},)"
                           R"({"tag":"color:#EA580C","start":"1.1","end":"1.2"}]},"reponse":"r","n":1.5})";
  auto data = parse_collection("{\"Cardio\":[" + card + "]}", 1);
  const Fiche compact = *data->get("Cardio")->front();
  const Fiche plain = parse_json(card);
  ASSERT_TRUE(is_compact_styles(compact["question"]["styles"]));

  testing::expect_written_alike(compact, plain);
  for (const Fiche* c : {&compact, &plain}) {
    EXPECT_EQ(json_depth((*c)["question"]["styles"]), korvane::compact::DEPTH);
    EXPECT_TRUE(fits_when_stored(*c, MAX_JSON_DEPTH - 4));
    EXPECT_FALSE(fits_when_stored(*c, MAX_JSON_DEPTH - 3));
  }
}

TEST(StyleList, ReadsSpansAlikeInBothForms) {
  const std::string styles =
      R"([{"tag":"bold","start":"1.0","end":"1.4"},{"tag":"x y","start":"2.0","end":"2.3"},)"
      R"({"tag":"color:#0A0B0C","start":"1.200","end":"3.16384"}])";
  auto data = parse_collection(styled_cards(styles), 1);
  const Json& compact = styles_in(*data);
  const Json plain = parse_json(styles);
  ASSERT_TRUE(is_compact_styles(compact));
  const StyleList a(&compact), b(&plain);
  EXPECT_TRUE(a.is_list());
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(expand_styles(compact), expand_styles(plain));
  EXPECT_EQ(expand_styles(compact), plain);
  // A walk stops where its visit says so.
  int seen = 0;
  EXPECT_FALSE(a.each([&](const Json& span) { return ++seen, span["tag"] != "x y"; }));
  EXPECT_EQ(seen, 2);
  const Json text = "bold", empty = Json::array();
  EXPECT_FALSE(StyleList(&text).is_list());
  EXPECT_TRUE(StyleList(&text).empty());
  EXPECT_TRUE(StyleList(&empty).is_list());
  EXPECT_TRUE(StyleList(&empty).empty());
  EXPECT_FALSE(StyleList(nullptr).is_list());
  EXPECT_TRUE(StyleList(nullptr).empty());
}

}  // namespace
}  // namespace korvane
