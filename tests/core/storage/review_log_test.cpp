// Review logs read from a cards file are kept compact in memory: whatever reads or writes a card
// must see and give exactly what the plain list gives.
#include "core/storage/review_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/compact_lists.h"
#include "core/storage/json_format.h"

namespace korvane {
namespace {

std::string cards_text(const std::string& log) {
  return "{\"Cardio\":[{\"question\":\"Q\",\"revlog\":" + log + ",\"uid\":\"a1\"}]}";
}

// The card's stored log once the cards file holding it is read (by `threads` threads).
Json read_log(const std::string& text, unsigned threads = 1) {
  auto data = parse_collection(text, threads);
  return (*data->get("Cardio")->front())["revlog"];
}

// The log's items as a plain list, through the reader every review log reader uses.
Json items_of(const Json& stored) {
  Json out = Json::array();
  ReviewLog(&stored).each([&](const Json& item) {
    out.push_back(item);
    return true;
  });
  return out;
}

TEST(ReviewLog, KeepsCompactOnlyWhatTheWriterWritesBackAsItWasRead) {
  struct Case {
    const char* name;
    std::string log;
    bool compact;
  };
  const Case cases[] = {
      {"one review", R"([["2026-01-15",3,-1]])", true},
      {"several, zero and long gaps",
       R"([["2026-01-15",3,-1],["2026-01-16",1,0],["2031-12-31",4,2147483647]])", true},
      {"extremes of the small fields", R"([["0000-00-00",-128,-2147483648],["9999-99-99",127,10]])", true},
      {"empty list", "[]", false},
      {"space after a comma", R"([["2026-01-15", 3,-1]])", false},
      {"space before the list closes", R"([["2026-01-15",3,-1] ])", false},
      {"negative zero", R"([["2026-01-15",3,-0]])", false},
      {"grade beyond a byte", R"([["2026-01-15",300,1]])", false},
      {"elapsed beyond 32 bits", R"([["2026-01-15",3,2147483648]])", false},
      {"float elapsed", R"([["2026-01-15",3,1.0]])", false},
      {"exponent", R"([["2026-01-15",3,1e2]])", false},
      {"four values", R"([["2026-01-15",3,1,0]])", false},
      {"two values", R"([["2026-01-15",3]])", false},
      {"short year", R"([["226-01-15",3,1]])", false},
      {"escaped digit", R"([["2026-01-1\u0035",3,1]])", false},
      {"day with a time", R"([["2026-01-15T10",3,1]])", false},
      {"null grade", R"([["2026-01-15",null,1]])", false},
      {"compact items then another shape", R"([["2026-01-15",3,-1],"x"])", false},
      {"not a list", R"("2026-01-15")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = cards_text(c.log);
    const Json stored = read_log(text);
    EXPECT_EQ(is_compact_log(stored), c.compact);
    EXPECT_EQ(items_of(stored), parse_json(c.log).is_array() ? parse_json(c.log) : Json::array());
    // Written back as the plain reading writes it: the very bytes read, when kept compact.
    auto data = parse_collection(text, 1);
    EXPECT_EQ(dump_json(*data), dump_json(parse_json(text)));
    if (c.compact) {
      EXPECT_EQ(expand_log(stored), parse_json(c.log));
      EXPECT_EQ(dump_json(*data), text);
    }
  }
}

TEST(ReviewLog, OnlyTheCardsOfACardsFileAreKeptCompact) {
  const std::string log = R"([["2026-01-15",3,-1]])";
  // Read as a plain value, or deeper than a card's own members, a list stays a list.
  EXPECT_TRUE(parse_json(cards_text(log))["Cardio"][0]["revlog"].is_array());
  auto data = parse_collection("{\"M\":[{\"sub\":{\"revlog\":" + log + "}}]}", 1);
  EXPECT_TRUE((*data->get("M")->front())["sub"]["revlog"].is_array());
}

TEST(ReviewLog, ALargeFileReadByManyThreadsKeepsTheSameBytes) {
  std::string text = "{\"Cardio\":[";
  for (int i = 0; i < 20000; ++i) {
    if (i) text += ',';
    text += "{\"n\":" + std::to_string(i) + ",\"revlog\":[[\"2026-01-15\",3,-1],[\"2026-02-0" +
            std::to_string(i % 10) + "\"," + std::to_string(1 + i % 4) + "," + std::to_string(i) + "]]}";
  }
  text += "]}";
  ASSERT_GT(text.size(), size_t(1) << 20);
  auto data = parse_collection(text, 4);
  ASSERT_TRUE(data);
  for (const FicheRef& card : *data->get("Cardio")) ASSERT_TRUE(is_compact_log((*card)["revlog"]));
  EXPECT_EQ(dump_json(*data, 4), text);
  EXPECT_EQ(dump_json(*data, 1), text);
}

// A card read from a cards file (compact log) and the same card read as a plain value (a list)
// give the same text through every writer, and so do their copies.
TEST(ReviewLog, EveryWriterWritesACompactLogAsTheList) {
  const std::string card = R"({"question":"Cœur","revlog":[["2026-01-15",3,-1],["2026-01-20",2,5]],"n":1.5})";
  auto data = parse_collection("{\"Cardio\":[" + card + "]}", 1);
  const Fiche compact = *data->get("Cardio")->front();
  const Fiche plain = parse_json(card);
  ASSERT_TRUE(is_compact_log(compact["revlog"]));
  ASSERT_TRUE(plain["revlog"].is_array());

  testing::expect_written_alike(compact, plain);
  for (const Fiche* c : {&compact, &plain}) {
    EXPECT_EQ(json_depth((*c)["revlog"]), korvane::compact::DEPTH);
    EXPECT_TRUE(fits_when_stored(*c, MAX_JSON_DEPTH - 3));
    EXPECT_FALSE(fits_when_stored(*c, MAX_JSON_DEPTH - 2));
  }
}

TEST(ReviewLog, ReadsItemsAlikeInBothForms) {
  const std::string log = R"([["2026-01-15",3,-1],["2026-01-20",2,5],["2026-03-01",4,40]])";
  const Json compact = read_log(cards_text(log));
  const Json plain = parse_json(log);
  ASSERT_TRUE(is_compact_log(compact));
  const ReviewLog a(&compact), b(&plain);
  EXPECT_TRUE(a.is_list());
  EXPECT_EQ(a.size(), 3u);
  Json scratch_a, scratch_b;
  for (size_t i : {size_t(2), size_t(0), size_t(1)})
    EXPECT_EQ(a.item(i, scratch_a), b.item(i, scratch_b)) << i;
  // A walk stops where its visit says so.
  int seen = 0;
  EXPECT_FALSE(a.each([&](const Json& item) { return ++seen, item[1] != 2; }));
  EXPECT_EQ(seen, 2);
  const Json text = "2026-01-15";
  EXPECT_FALSE(ReviewLog(&text).is_list());
  EXPECT_FALSE(ReviewLog(nullptr).is_list());
  EXPECT_TRUE(ReviewLog(nullptr).empty());
}

TEST(ReviewLog, AppendingKeepsTheTextAListWouldHave) {
  const std::string log = R"([["2026-01-15",3,-1]])";
  struct Case {
    const char* name;
    Json item;
    bool stays_compact;
  };
  const Case cases[] = {
      {"a review as grading makes it", Json::array({"2026-01-20", 4, int64_t(5)}), true},
      {"an unsigned elapsed", Json::array({"2026-01-20", 4, uint64_t(5)}), false},
      {"a float elapsed", Json::array({"2026-01-20", 4, 5.0}), false},
      {"another day form", Json::array({"20/01/2026", 4, 5}), false},
      {"a grade beyond a byte", Json::array({"2026-01-20", 400, 5}), false},
      {"no list", Json("x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json compact = read_log(cards_text(log));
    Json plain = parse_json(log);
    append_review(compact, c.item);
    append_review(plain, c.item);
    EXPECT_EQ(is_compact_log(compact), c.stays_compact);
    EXPECT_EQ(dump_json(compact), dump_json(plain));
    EXPECT_EQ(items_of(compact), plain);
  }
  // What is no list gives way to a list of the review, as before.
  Json broken = "x";
  append_review(broken, Json::array({"2026-01-20", 4, 5}));
  EXPECT_EQ(broken, parse_json(R"([["2026-01-20",4,5]])"));
}

}  // namespace
}  // namespace korvane
