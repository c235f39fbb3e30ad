#include "core/storage/json_format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "../../support/nested_json.h"
#include "core/error.h"

namespace korvane {
namespace {

struct ByteCase {
  const char* name;
  Json value;
  std::string bytes;
};

Json ordered_pair() {
  Json j = Json::object();
  j["b"] = 1;
  j["a"] = "é";
  return j;
}

TEST(JsonFormat, WritesTheDataFileByteForm) {
  const ByteCase cases[] = {
      {"insertion order, no space, é as itself", ordered_pair(), "{\"b\":1,\"a\":\"\xC3\xA9\"}"},
      {"line break and U+0001", "a\nb\x01", "\"a\\nb\\u0001\""},
      {"the other escapes", "\"\\\t\r\b\f\x1f/\x7f", "\"\\\"\\\\\\t\\r\\b\\f\\u001f/\x7f\""},
      {"emoji and star", "⭐ 🧠", "\"⭐ 🧠\""},
      {"integral float", 3.0, "3.0"},
      {"integer", 3, "3"},
      {"negative zero", -0.0, "-0.0"},
      {"shortest float", 0.1, "0.1"},
      {"ease", 2.5, "2.5"},
      {"small float", 1e-05, "1e-05"},
      {"still plain", 0.0001, "0.0001"},
      {"large integral float", 1e16, "1e+16"},
      {"below 1e16", 1e15, "1000000000000000.0"},
      {"long mantissa", 123456789012345678.0, "1.2345678901234568e+17"},
      {"huge", 1.5e300, "1.5e+300"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"Infinity", std::numeric_limits<double>::infinity(), "Infinity"},
      {"-Infinity", -std::numeric_limits<double>::infinity(), "-Infinity"},
      {"largest signed", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {"smallest signed", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {"largest unsigned", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {"literals", Json::array({true, false, nullptr}), "[true,false,null]"},
      {"nesting", Json::parse(R"({"x":[[],{}],"y":{"z":[1,2.5]}})"), "{\"x\":[[],{}],\"y\":{\"z\":[1,2.5]}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_json(c.value), c.bytes) << c.name;
}

TEST(JsonFormat, ReadsBackEveryKindExactly) {
  // Read and written back byte for byte, with the kinds kept apart.
  const char* texts[] = {
      "{\"b\":1,\"a\":\"\xC3\xA9\",\"k\":[3.0,3,-0.0,1e-05,NaN,Infinity,-Infinity]}",
      "\"\\u0001dossier:Cœur\"",
      "123456789012345678901234567890",
      "-123456789012345678901234567890",
      "[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
      "{\"s\":{\"text\":\"🧠\",\"styles\":[{\"tag\":\"bold\",\"start\":\"1.0\",\"end\":\"1.5\"}]}}",
  };
  for (const char* text : texts) EXPECT_EQ(dump_json(parse_json(text)), text) << text;

  const Json v = parse_json("[3.0,3,1e2,18446744073709551615,-1,NaN,12345678901234567890123]");
  EXPECT_TRUE(v[0].is_number_float());
  EXPECT_TRUE(v[1].is_number_integer());
  EXPECT_TRUE(v[2].is_number_float());
  EXPECT_EQ(v[2].get<double>(), 100.0);
  EXPECT_TRUE(v[3].is_number_unsigned());
  EXPECT_EQ(v[4].get<int>(), -1);
  EXPECT_TRUE(std::isnan(v[5].get<double>()));
  EXPECT_TRUE(is_big_integer(v[6]));
  EXPECT_EQ(big_integer_text(v[6]), "12345678901234567890123");
}

TEST(JsonFormat, DecodesEscapesAndOutOfRangeFloats) {
  EXPECT_EQ(parse_json(R"("\u00e9\u00C9\ud83e\udde0\/\"")").get<std::string>(), "éÉ🧠/\"");
  EXPECT_EQ(parse_json(" \t\r\n[1 , 2]\n ").size(), 2u);
  EXPECT_EQ(parse_json("1e400").get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_json("-1e400").get<double>(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_json("1e-400").get<double>(), 0.0);
  EXPECT_EQ(parse_json("5e-324").get<double>(), 5e-324);
}

TEST(JsonFormat, RepeatedKeyKeepsFirstPlaceAndLastValue) {
  const Json v = parse_json(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(dump_json(v), R"({"a":3,"b":2})");

  // Past the quick filter's size, duplicates are still found.
  std::string text = "{";
  for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k7\":\"last\",\"k150\":\"end\"}";
  const Json big = parse_json(text);
  EXPECT_EQ(big.size(), 200u);
  EXPECT_EQ(big["k7"], "last");
  EXPECT_EQ(big["k150"], "end");
  EXPECT_EQ(big.begin().key(), "k0");
}

// Within what nlohmann's own parser reads, ours gives the very record it gives: same values, same
// key order, integers and floats kept apart alike (compared as written back, byte for byte); what
// it refuses, ours refuses. NaN, Infinity and integers past 64 bits are ours alone.
TEST(JsonFormat, ReadsAsTheLibrarysParserReads) {
  std::string wide = "{";
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(39 - i) + "\":" + std::to_string(i) + ",";
  wide += "\"k7\":\"again\"}";
  const std::string read[] = {
      R"({"b":1,"a":"é","c":{"z":[],"y":{}}})",
      R"([0,-0,3,3.0,-1.5e-7,1E2,2.5e+3,0.1,1e308,4.9e-324,123456789012345678])",
      R"([9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551615])",
      R"({"a":1,"b":2,"a":3})",
      R"("\u00e9\ud83d\ude00\n\t\"\\\/")",
      " \t\r\n[true , false,null ]\n",
      R"({"":{"":[[[{"x":"y"}]]]}})",
      wide,
  };
  for (const std::string& text : read) {
    SCOPED_TRACE(text);
    const Json theirs = Json::parse(text);
    const Json ours = parse_json(text);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(dump_json(ours), dump_json(theirs));
  }
  const std::string refused[] = {"",         "{",       "[1,]",       "{\"a\":1,}", "[01]",
                                 "[1.]",     "[.5]",    "['a']",      "{a:1}",      "[1] [2]",
                                 "\"\x01\"", "\"\\x\"", "[\"\xff\"]", "tru",        "// x\n1"};
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Json::accept(text));
    EXPECT_THROW(parse_json(text), Error);
  }
}

TEST(JsonFormat, RejectsWhatIsNotStrictJson) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only spaces", "  "},
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"trailing comma in list", "[1,2,]"},
      {"trailing comma in map", "{\"a\":1,}"},
      {"line comment", "{} // note"},
      {"block comment", "/* x */ {}"},
      {"extra data", "{} {}"},
      {"extra value", "1 2"},
      {"raw line break in text", "\"a\nb\""},
      {"raw U+0001 in text", "\"a\x01\""},
      {"bad UTF-8", "\"\xC3(\""},
      {"truncated UTF-8", "\"\xE2\xAD\""},
      {"encoded surrogate", "\"\xED\xA0\x80\""},
      {"overlong", "\"\xC0\xAF\""},
      {"lone surrogate escape", R"("\ud800")"},
      {"lone low surrogate", R"("\udc00x")"},
      {"unknown escape", R"("\x41")"},
      {"short \\u", R"("\u12")"},
      {"single quotes", "'a'"},
      {"unquoted key", "{a:1}"},
      {"leading zero", "01"},
      {"plus sign", "+1"},
      {"bare point", "1."},
      {"leading point", ".5"},
      {"empty exponent", "1e"},
      {"hex", "0x10"},
      {"nan lower case", "nan"},
      {"-NaN", "-NaN"},
      {"unterminated text", "\"abc"},
      {"unterminated list", "[1,2"},
      {"cut in a card", "{\"M\":[{\"type\":\"standard\",\"question\":\"Q"},
      {"non-ASCII outside text", "[1,é]"},
      {"too deep", std::string(5000, '[') + std::string(5000, ']')},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(parse_json(c.text), Error) << c.name;
    EXPECT_THROW(parse_collection(c.text), Error) << c.name;
  }
}

TEST(JsonFormat, ErrorsNameLineAndColumn) {
  try {
    parse_json("{\n  \"é\": [1,]\n}");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("ligne 2, colonne 11"), std::string::npos) << e.what();
  }
}

TEST(JsonFormat, RefusesValuesWithoutJsonForm) {
  EXPECT_THROW(dump_json(Json::binary({1, 2, 3})), Error);
  EXPECT_THROW(dump_json(Json(Json::value_t::discarded)), Error);
  EXPECT_THROW(dump_json(Json::array({"ok", std::string("\xC3(")})), Error);
}

TEST(JsonFormat, CollectionReadsSharedCardsAndWritesThemBack) {
  const std::string text =
      "{\"Anatomie\":[{\"type\":\"standard\",\"question\":\"Cœur\",\"ease\":2.5},7],"
      "\"Anatomie > Cœur\":[],\"Physio\":[{\"a\":1}],\"Anatomie\":[{\"type\":\"cloze\"}]}";
  auto data = parse_collection(text);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->keys(), (std::vector<std::string>{"Anatomie", "Anatomie > Cœur", "Physio"}));
  // The repeated module keeps its first place and its last list.
  ASSERT_EQ(data->get("Anatomie")->size(), 1u);
  EXPECT_EQ((*data->get("Anatomie"))[0]->at("type"), "cloze");
  EXPECT_EQ(dump_json(*data),
            "{\"Anatomie\":[{\"type\":\"cloze\"}],\"Anatomie > Cœur\":[],\"Physio\":[{\"a\":1}]}");

  const std::string same = "{\"M\":[{\"type\":\"standard\",\"interval\":3,\"ease\":2.0},\"odd\",null]}";
  EXPECT_EQ(dump_json(*parse_collection(same)), same);
  EXPECT_EQ(dump_json(ModuleCollection()), "{}");

  EXPECT_FALSE(parse_collection(" [1,2] "));
  EXPECT_FALSE(parse_collection("3"));
  EXPECT_THROW(parse_collection("{\"M\":{\"a\":1}}"), Error);
  EXPECT_THROW(parse_collection("{\"M\":[],\"N\":3}"), Error);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A cards file large enough to be read by several threads.
std::string large_cards_text(int modules, int cards_per_module) {
  std::string text = "{";
  for (int m = 0; m < modules; ++m) {
    if (m) text += ",";
    text += "\"Module " + std::to_string(m % (modules - 1)) + " é\":[";  // the last name repeats the first
    for (int c = 0; c < cards_per_module; ++c) {
      if (c) text += ",";
      text += "{\"type\":\"standard\",\"question\":{\"text\":\"Quel \\\"nerf\\\" ? [" + std::to_string(c) +
              "] 🧠\",\"styles\":[{\"tag\":\"bold\",\"start\":\"1.0\",\"end\":\"1.4\"}]},\"ease\":2.5,"
              "\"revlog\":[[\"2026-01-05\",3,-1],[\"2026-01-06\",4,1]],\"fsrs\":{\"s\":3.0,\"d\":5.25}}";
    }
    text += "]";
  }
  return text + "}";
}

// The message a cards file's reading on `threads` threads fails with.
std::string error_of(const std::string& bad, unsigned threads) {
  try {
    parse_collection(bad, threads);
  } catch (const Error& e) {
    return std::string(e.what());
  }
  return std::string("no error");
}

TEST(JsonFormat, LargeCollectionReadsTheSameOnSeveralThreads) {
  const std::string text = large_cards_text(41, 130);
  ASSERT_GT(text.size(), size_t(1) << 20);
  auto one = parse_collection(text, 1);
  auto several = parse_collection(text, 4);
  ASSERT_TRUE(one && several);
  EXPECT_EQ(several->size(), 40u);
  EXPECT_EQ(several->keys(), one->keys());
  const std::string written = dump_json(*several);
  EXPECT_EQ(written, dump_json(*one));
  // The repeated module kept its first place and its last list: the text minus the first list.
  EXPECT_EQ(dump_json(*parse_collection(written, 4)), written);

  // Faults late in the file are reported exactly as one thread reports them.
  std::string control = text;
  control.insert(control.size() - 100, "\x01");
  std::string not_list = text.substr(0, text.size() - 1) + ",\"Dernier\":{\"a\":1}}";
  for (const std::string* bad : {&control, &not_list}) {
    const std::string expected = error_of(*bad, 1);
    EXPECT_NE(expected, "no error");
    EXPECT_EQ(error_of(*bad, 4), expected);
  }
}

// The threads share the lists out by delimiting them first, quickly; a list it delimits wrongly is
// read again on one thread, with the same result but without the threads. Texts that hold
// brackets, quotes and backslashes, in every position of the blocks the delimiting reads, are
// delimited exactly: each list is read once.
TEST(JsonFormat, ListsAreDelimitedExactlyWhateverTheirTextsHold) {
  const std::vector<std::string> tricky = {
      R"(] } ]] [ {)", R"(\"])",        R"(\\)",        R"(\\\"]\\)",
      R"(a\\\\\"b)",   R"(\u005d\"}{)", R"(\n\t\\[\\)", R"(\\\\\\\\\\\\\\\\\\\\)"};
  std::string text = "{";
  int lists = 0;
  for (int m = 0; m < 70; ++m) {
    if (m) text += ",";
    text += "\"M\\\"]" + std::to_string(m) + "\":[";
    for (int c = 0; c < 140; ++c) {
      // The padding moves each text by one more byte, so that its characters meet every place of a
      // 64-byte block, the last one included.
      const std::string padding(size_t(m + c) % 67, 'x');
      text += (c ? "," : "") + std::string(R"({"a":[1,{"b":")") + padding +
              tricky[size_t(c) % tricky.size()] + R"("}],"k\"]":")" + tricky[size_t(m) % tricky.size()] +
              R"(",")" + padding + R"(":[[]]})";
    }
    text += "]";
    ++lists;
  }
  text += ",\"vide\":[]}";
  ++lists;
  ASSERT_GT(text.size(), size_t(1) << 20);
  // A list read again is read on the calling thread: with each list read once, and some of them on
  // the other threads, none was.
  std::atomic<int> read{0}, elsewhere{0};
  const auto caller = std::this_thread::get_id();
  const auto one = parse_collection(text, 1);
  const auto several = parse_collection(text, 4, [&](FicheList&) {
    ++read;
    if (std::this_thread::get_id() != caller) ++elsewhere;
  });
  ASSERT_TRUE(one && several);
  EXPECT_EQ(read.load(), lists);
  EXPECT_GT(elsewhere.load(), 0);
  EXPECT_EQ(several->keys(), one->keys());
  EXPECT_EQ(dump_json(*several), dump_json(*one));
}

// A long list is shared out by parts: it is read as one thread reads it, entries that are no card
// and repeated modules included, and a fault inside it is the one a single thread reports.
TEST(JsonFormat, LongListsAreSharedOutByParts) {
  std::string big = "[";
  for (int c = 0; c < 9000; ++c) {
    if (c) big += c % 7 ? "," : " ,\n ";
    if (c % 500 == 3)
      big += c % 1000 == 3 ? "null" : R"("texte \"]\\",)" + std::to_string(c) + R"(,[1,{"a":"]"}])";
    else
      big += R"({"type":"cloze","question":"Le {{facteur}} [)" + std::to_string(c) +
             R"(] 🧠","revlog":[["2026-01-05",3,-1]],"ease":2.5})";
  }
  big += "]";
  const std::string text =
      R"({"Petit":[{"a":1}],"Long":)" + big + R"(,"Vide":[ ],"Petit":[],"Fin":)" + big + "}";
  ASSERT_GT(text.size(), size_t(1) << 20);
  std::atomic<int> calls{0};
  std::atomic<size_t> entries{0};
  const auto one = parse_collection(text, 1);
  const auto several = parse_collection(text, 4, [&](FicheList& part) {
    ++calls;
    entries += part.size();
  });
  ASSERT_TRUE(one && several);
  EXPECT_EQ(several->keys(), (std::vector<std::string>{"Petit", "Long", "Vide", "Fin"}));
  EXPECT_EQ(dump_json(*several), dump_json(*one));
  EXPECT_GT(calls.load(), 5);  // read in parts, and only once
  EXPECT_EQ(entries.load(), one->get("Long")->size() * 2 + 1);

  const size_t middle = text.find(",", text.size() / 3);
  std::vector<std::string> faults = {
      text.substr(0, middle) + "," + text.substr(middle),   // two commas
      text.substr(0, middle) + text.substr(middle + 1),     // none
      text.substr(0, middle) + ",]" + text.substr(middle),  // a list ended after a comma
      text.substr(0, text.size() - 2) + ",}",               // the last list ended after a comma
      text.substr(0, text.size() - 2) + "}",                // and without its bracket
  };
  for (const std::string& bad : faults) {
    const std::string expected = error_of(bad, 1);
    EXPECT_NE(expected, "no error");
    EXPECT_EQ(error_of(bad, 4), expected);
  }
}

// The reader tells, entry by entry, where it stands and whether its bytes are exactly those the
// writer writes for what was read: whenever it says so they are, and it says so for every entry
// the writer wrote.
TEST(JsonFormat, ReadingTellsWhichEntriesStandAsTheWriterWritesThem) {
  const struct {
    const char* entry;
    bool as_written;
  } cases[] = {
      {R"({"a":1,"b":"é 🧠","c":[true,false,null],"d":{}})", true},
      {R"({"ease":2.5,"s":3.0,"x":1e-05,"y":1e+16,"z":-0.0,"n":NaN,"i":-Infinity})", true},
      {R"({"big":123456789012345678901234567890,"u":18446744073709551615,"m":-9223372036854775808})", true},
      {R"({"t":"a\nb\t\"\\\u0001\u001f"})", true},
      {R"("texte seul")", true},
      {R"(null)", true},
      {R"({"a": 1})", false},
      {R"({"a":[1, 2]})", false},
      {R"({ "a":1})", false},
      {R"({"ease":2.50})", false},
      {R"({"s":3})", true},  // an integer stays one
      {R"({"s":1e2})", false},
      {R"({"s":1E+16})", false},
      {R"({"s":0.10})", false},
      {R"({"s":1e999})", false},
      {R"({"n":-0})", false},
      {R"({"t":"\/"})", false},
      {R"({"t":"\u00e9"})", false},
      {R"({"t":"\u000a"})", false},
      {R"({"t":"\u001F"})", false},
      {R"({"t":"\ud83e\udde0"})", false},
      {R"({"\u0061":1})", false},
      {R"({"a":1,"a":2})", false},
  };
  // Each case in a list of its own, after and before an entry as written, and the same on several
  // threads, the text padded past the size they read it from.
  std::string text = "{";
  std::vector<std::pair<size_t, size_t>> at;
  for (const auto& c : cases) {
    text += (at.empty() ? "\"" : ",\"") + std::to_string(at.size()) + R"(":[{"k":1},)";
    at.emplace_back(text.size(), 0);
    text += c.entry;
    at.back().second = text.size();
    text += R"(,{"k":2}])";
  }
  const size_t small = text.size();
  text += R"(,"Long":[)";
  for (int i = 0; i < 40000; ++i) text += (i ? "," : "") + std::string(R"({"question":"Quel nerf ? 🫀"})");
  text += "]}";
  for (const std::string& whole : {text.substr(0, small) + "}", text}) {
    ListBytes places;
    const auto data = parse_collection(whole, 4, {}, places);
    ASSERT_TRUE(data);
    for (size_t k = 0; k < std::size(cases); ++k) {
      const auto& c = cases[k];
      const FicheListRef list = data->get(std::to_string(k));
      const auto& spans = places.at(list.get());
      ASSERT_EQ(spans.size(), 3u) << c.entry;
      EXPECT_EQ(spans[1].begin, at[k].first) << c.entry;
      EXPECT_EQ(spans[1].end, at[k].second) << c.entry;
      EXPECT_EQ(spans[1].as_written, c.as_written) << c.entry << " in " << whole.size() << " bytes";
      EXPECT_EQ(dump_json(*list->at(1)) == c.entry, c.as_written) << c.entry;
      EXPECT_TRUE(spans[0].as_written && spans[2].as_written) << c.entry;
    }
  }
  {
    ListBytes places;
    const auto data = parse_collection(text, 4, {}, places);
    const auto& long_spans = places.at(data->get("Long").get());
    ASSERT_EQ(long_spans.size(), 40000u);
    for (size_t i = 1; i < long_spans.size(); ++i)
      ASSERT_TRUE(long_spans[i].as_written && long_spans[i].begin == long_spans[i - 1].end + 1) << i;
  }
  // White space between entries is the list's, not theirs; a repeated module leaves only the places
  // of the list it keeps.
  ListBytes places;
  const auto data = parse_collection(R"({"M":[1],"N":[ {"a":1} ,2],"M":[3]})", 1, {}, places);
  ASSERT_TRUE(data);
  ASSERT_EQ(places.size(), 2u);
  const auto& n = places.at(data->get("N").get());
  ASSERT_EQ(n.size(), 2u);
  EXPECT_TRUE(n[0].as_written && n[1].as_written);
  EXPECT_GT(n[1].begin, n[0].end + 1);
  EXPECT_EQ(places.at(data->get("M").get()).at(0).begin, 32u);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A card with every kind of value the writer knows, varied by n so that the shares of the threads
// begin and end in different places of a card.
Json varied_card(int n) {
  const double floats[] = {0.1,   2.5,    -0.0,     1e-05,   0.0001, 1e15,  1e16,
                           1e300, 5e-324, 1.5e-300, 123.456, 3.0,    -7e22, 1.0 / 3};
  Json c = Json::object();
  c["type"] = n % 3 ? "standard" : "cloze";
  c["question"] = {{"text", "Quel nerf ? 🫀 « cœur » n°" + std::to_string(n)},
                   {"styles", Json::array({{{"tag", "bold"}, {"start", "1.0"}, {"end", "1.4"}}})}};
  c["reponse"] =
      std::string("ligne\n\t\"citée\" \\ ") + char(1 + n % 31) + " fin " + std::string(size_t(n % 17), 'x');
  c["ease"] = floats[n % std::size(floats)];
  c["fsrs"] = {
      {"s", n * 1.7e-3},
      {"d", std::numeric_limits<double>::quiet_NaN()},
      {"inf", n % 2 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity()}};
  c["big"] = parse_json(n % 2 ? "123456789012345678901234567890" : "-98765432109876543210");
  c["limits"] =
      Json::array({std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()});
  c["revlog"] =
      Json::array({Json::array({"2026-01-05", 3, -1}), Json::array({Json::array(), Json::object()})});
  c["favori"] = n % 5 == 0;
  c["vide"] = nullptr;
  return c;
}

// Modules of varied sizes, with empty modules, a module without list and entries that are no card,
// in places where the shares of the threads may meet.
ModuleCollection varied_collection(const std::vector<int>& sizes) {
  ModuleCollection data;
  int n = 0;
  for (size_t m = 0; m < sizes.size(); ++m) {
    const std::string name = "Anatomie > Chapitre " + std::to_string(m) + " ⭐";
    if (sizes[m] < 0) {
      data.entries().emplace_back(name, nullptr);
      continue;
    }
    auto& list = *data[name];
    for (int i = 0; i < sizes[m]; ++i, ++n)
      list.push_back(n % 97 == 5 ? nullptr : make_fiche(varied_card(n)));
  }
  return data;
}

TEST(JsonFormat, CollectionWritesTheSameBytesOnSeveralThreads) {
  const std::vector<std::vector<int>> layouts = {
      {0, 300, 0, 0, 251, -1, 500, 1, 0, 397, 0},  // empty modules between the shares
      {1500},                                      // one module split between the threads
      {0, 0, 700, 700, 0, -1, 0},                  // empty modules at both ends
  };
  for (const auto& sizes : layouts) {
    const ModuleCollection data = varied_collection(sizes);
    const std::string one = dump_json(data, 1);
    EXPECT_EQ(dump_json(*parse_collection(one, 1), 1), one);
    for (unsigned threads : {2u, 3u, 5u, 7u, 8u})
      EXPECT_EQ(dump_json(data, threads), one) << threads << " threads";
  }
}

TEST(JsonFormat, AWrittenBlockHoldsAboutItsOwnSize) {
  // The save keeps each block's text until its cards change: one card, or a short list, must not
  // keep a large step of room behind it (thousands of one-card modules would each keep it).
  for (int cards : {1, 3, 40, 600}) {
    FicheList list;
    for (int i = 0; i < cards; ++i) list.push_back(make_fiche(varied_card(i)));
    std::string out;
    dump_cards_into(out, list, 0, list.size());
    ModuleCollection data;
    *data["m"] = list;
    EXPECT_EQ("{\"m\":[" + out + "]}", dump_json(data, 1));
    // Growth by doubling, with room asked ahead, leaves at most a few times the text.
    EXPECT_LE(out.capacity(), 4 * out.size() + 512) << cards << " cards, " << out.size() << " bytes";
  }
}

TEST(JsonFormat, CollectionFaultsAreTheFirstInFileOrderOnSeveralThreads) {
  const auto error_of = [](const ModuleCollection& data, unsigned threads) {
    try {
      dump_json(data, threads);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string bad_utf8 = "Valeur impossible à écrire en JSON : texte qui n'est pas de l'UTF-8 valide";
  const std::string binary = "Valeur impossible à écrire en JSON : données binaires";
  const struct {
    const char* name;
    size_t first_module;  // where the first fault lies (module, card), then the second
    size_t first_card;
    size_t second_module;
    size_t second_card;
    bool utf8_first;
    std::string expected;
  } cases[] = {
      {"bad UTF-8 deep in a later module, binary after", 6, 380, 9, 300, true, bad_utf8},
      {"binary first, bad UTF-8 after", 4, 10, 9, 390, false, binary},
      {"both in the last share, bad UTF-8 first", 9, 100, 9, 396, true, bad_utf8},
  };
  for (const auto& c : cases) {
    ModuleCollection data = varied_collection({0, 300, 0, 0, 251, -1, 500, 1, 0, 397, 0});
    Json& first = *data.entries()[c.first_module].second->at(c.first_card);
    Json& second = *data.entries()[c.second_module].second->at(c.second_card);
    Json& utf8_card = c.utf8_first ? first : second;
    Json& binary_card = c.utf8_first ? second : first;
    utf8_card["question"]["styles"][0]["note"] = Json::array({std::string("Cœur \xC3(")});
    binary_card["fsrs"]["raw"] = Json::binary({1, 2, 3});
    EXPECT_EQ(error_of(data, 1), c.expected) << c.name;
    for (unsigned threads : {2u, 4u, 8u})
      EXPECT_EQ(error_of(data, threads), c.expected) << c.name << ", " << threads;
  }
}

TEST(JsonDepth, CountsLevelsWithoutRecursionAndStopsPastTheReadersLimit) {
  const std::vector<std::pair<Json, int>> cases = {
      {3, 0},
      {Json::array(), 1},
      {Json::object(), 1},
      {Json::parse(R"({"a":[1,{}],"b":{"c":2}})"), 3},
      {Json::parse(R"([[],[[]],[]])"), 3},
  };
  for (const auto& [value, depth] : cases) EXPECT_EQ(json_depth(value), depth) << value.dump();
  EXPECT_EQ(json_depth(testing::nested_lists(MAX_JSON_DEPTH)), MAX_JSON_DEPTH);
  // Far deeper than a recursive walk survives: measured up to one level past the limit.
  EXPECT_EQ(json_depth(testing::nested_lists(200000)), MAX_JSON_DEPTH + 1);
}

// The check says yes exactly when the cards file holding the value is read back.
TEST(JsonDepth, ACardFitsWhenStoredExactlyWhenTheCardsFileReadsBack) {
  for (int depth : {MAX_JSON_DEPTH - CARD_LEVELS_ABOVE - 1, MAX_JSON_DEPTH - CARD_LEVELS_ABOVE,
                    MAX_JSON_DEPTH - CARD_LEVELS_ABOVE + 1}) {
    SCOPED_TRACE(depth);
    Fiche card = {{"question", "q"}, {"x", testing::nested_lists(depth - 1)}};
    ASSERT_EQ(json_depth(card), depth);
    const bool fits = fits_when_stored(card, CARD_LEVELS_ABOVE);
    EXPECT_EQ(fits, depth <= MAX_JSON_DEPTH - CARD_LEVELS_ABOVE);
    ModuleCollection data;
    data.set("M", make_fiche_list({make_fiche(std::move(card))}));
    const std::string bytes = dump_json(data);
    bool read = true;
    try {
      read = parse_collection(bytes).has_value();
    } catch (const Error&) {
      read = false;
    }
    EXPECT_EQ(read, fits);
  }
}

}  // namespace
}  // namespace korvane
