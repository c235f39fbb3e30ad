#include "core/storage/json_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/storage/fiche.h"
#include "core/storage/json_format.h"

namespace korvane {
namespace {

// The address of a key's text: equal for two keys exactly when they share one copy.
const void* storage(const JsonKey& key) {
  return &key.str();
}

TEST(JsonKey, ShortKeysShareOneTextWhateverTheyAreMadeFrom) {
  const std::string text = "intervalle";
  const JsonKey from_literal("intervalle");
  const JsonKey from_string(text);
  const JsonKey from_view(std::string_view("un intervalle").substr(3));
  JsonKey assigned;
  assigned = from_string;
  for (const JsonKey* key : std::initializer_list<const JsonKey*>{&from_string, &from_view, &assigned}) {
    EXPECT_TRUE(key->interned());
    EXPECT_EQ(storage(*key), storage(from_literal));
  }
  // The empty key, however made (a moved-from key included), is one text too.
  JsonKey source("x");
  const JsonKey taken(std::move(source));
  EXPECT_EQ(taken, "x");
  EXPECT_EQ(storage(JsonKey()), storage(JsonKey("")));
  EXPECT_EQ(storage(source), storage(JsonKey(std::string())));
  // The longest shared key, and one byte more.
  const std::string longest(JsonKey::INTERNED_KEY_LENGTH, 'k');
  EXPECT_TRUE(JsonKey(longest).interned());
  EXPECT_EQ(storage(JsonKey(longest)), storage(JsonKey(longest)));
  EXPECT_FALSE(JsonKey(longest + "k").interned());
}

TEST(JsonKey, ThreadsMakingTheSameKeysGetTheSameTexts) {
  // Keys no other test makes, so that every thread meets them first in the table, at once.
  constexpr int KEYS = 300, THREADS = 8;
  std::vector<std::string> texts;
  for (int i = 0; i < KEYS; ++i) texts.push_back("clé partagée " + std::to_string(i));
  std::vector<std::vector<const void*>> seen(THREADS, std::vector<const void*>(KEYS));
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < KEYS; ++n) {
        const int i = t % 2 ? n : KEYS - 1 - n;     // half the threads go the other way
        const std::string copy = texts[size_t(i)];  // made from bytes of this thread's own
        const JsonKey key(copy);
        seen[size_t(t)][size_t(i)] = key.interned() ? storage(key) : nullptr;
      }
    });
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < KEYS; ++i) {
    ASSERT_NE(seen[0][size_t(i)], nullptr) << texts[size_t(i)];
    EXPECT_EQ(*static_cast<const std::string*>(seen[0][size_t(i)]), texts[size_t(i)]);
    for (int t = 1; t < THREADS; ++t)
      EXPECT_EQ(seen[size_t(t)][size_t(i)], seen[0][size_t(i)]) << texts[size_t(i)];
  }
}

// A key that owns its text: copies own copies of their own, and every copy reads the same text
// after the others are gone.
void expect_owned_copies_behave(const std::string& text) {
  auto original = std::make_unique<JsonKey>(text);
  EXPECT_FALSE(original->interned());
  JsonKey copy(*original);
  EXPECT_NE(storage(copy), storage(*original));
  JsonKey assigned("autre");
  assigned = *original;
  JsonKey self(text);
  self = *&self;
  EXPECT_EQ(self, text);
  const void* before_move = storage(assigned);
  JsonKey moved(std::move(assigned));
  EXPECT_EQ(storage(moved), before_move);  // a move hands the text over
  original.reset();
  for (const JsonKey* key : {&copy, &moved}) EXPECT_EQ(key->str(), text);
  Json record = Json::object();
  record[copy] = 1;
  record[text] = 2;  // the same key, found by its text
  EXPECT_EQ(record.size(), 1u);
  EXPECT_EQ(record.at(text), 2);
}

TEST(JsonKey, LongKeysOwnTheirTexts) {
  expect_owned_copies_behave(std::string(200, 'L') + " é");
}

// Fills the table, then checks the keys made past its room; gives the exit status.
int fill_the_table_then_check() {
  const JsonKey early("clé d'avant le remplissage");
  size_t made = 0;
  for (size_t i = 0; made <= JsonKey::INTERNED_KEY_COUNT; ++i) {
    if (!JsonKey("remplissage " + std::to_string(i)).interned()) break;
    ++made;
  }
  if (made > JsonKey::INTERNED_KEY_COUNT) {
    std::cerr << "the table took " << made << " keys\n";
    return 1;
  }
  // A text met before keeps its shared copy; a new one owns its text, and so does the next key of
  // that text.
  const std::string late = "clé courte d'après le remplissage";
  if (!JsonKey(late).interned() && !JsonKey(late).interned() && JsonKey(early.str()).interned() &&
      storage(JsonKey(early.str())) == storage(early)) {
    expect_owned_copies_behave(late);
    if (!::testing::Test::HasFailure()) {
      std::cerr << "ok\n";
      return 0;
    }
  }
  std::cerr << "wrong keys past the table's room\n";
  return 1;
}

TEST(JsonKey, KeysPastTheTablesRoomOwnTheirTexts) {
  // Filling the process-wide table would leave the other tests of this process with owned keys:
  // the table is filled in a child.
  // The child leaves without the exit handlers: the leak check would count as lost what the
  // parent's other threads held when the child was forked, and fail a sound table.
  EXPECT_EXIT(
      {
        const int code = fill_the_table_then_check();
        std::fflush(nullptr);
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "ok");
}

TEST(JsonKey, ComparesAndLooksUpByTextInEveryForm) {
  const std::string long_text = std::string(80, 'z') + "fin";
  // Byte order: "Z" < "a" < "z" < "é" (0xC3), and a prefix first; long keys own their texts.
  const std::vector<std::string> ordered{"", "Z", "a", "ab", "z", long_text, "é"};
  for (size_t i = 0; i < ordered.size(); ++i)
    for (size_t j = 0; j < ordered.size(); ++j) {
      const JsonKey a(ordered[i]), b(ordered[j]);
      const std::string& t = ordered[j];
      SCOPED_TRACE(ordered[i] + " / " + t);
      EXPECT_EQ(a == b, i == j);
      EXPECT_EQ(a != b, i != j);
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a == t, i == j);
      EXPECT_EQ(t == a, i == j);
      EXPECT_EQ(a < t, i < j);
      EXPECT_EQ(t < a, j < i);
      EXPECT_EQ(a == std::string_view(t), i == j);
      EXPECT_EQ(a < std::string_view(t), i < j);
      EXPECT_EQ(a == t.c_str(), i == j);
      EXPECT_EQ(a != t.c_str(), i != j);
      EXPECT_EQ(a < t.c_str(), i < j);
    }
  EXPECT_EQ(std::hash<JsonKey>{}(JsonKey(long_text)), std::hash<std::string>{}(long_text));
  EXPECT_EQ(std::hash<JsonKey>{}(JsonKey("due")), std::hash<std::string>{}("due"));
  EXPECT_EQ("[" + JsonKey("due") + "]", "[due]");

  // A record looked up with each form of key.
  Json card = Json::object();
  card["question"] = "Q";
  card[long_text] = 2;
  card[JsonKey("due")] = 3;
  const Json& frozen = card;
  struct Lookup {
    std::string text;
    int value;
  };
  for (const Lookup& l : {Lookup{"due", 3}, Lookup{long_text, 2}}) {
    SCOPED_TRACE(l.text);
    const JsonKey key(l.text);
    const std::string_view view(l.text);
    const char* c = l.text.c_str();
    EXPECT_EQ(frozen.at(key), l.value);
    EXPECT_EQ(frozen.at(l.text), l.value);
    EXPECT_EQ(frozen.at(view), l.value);
    EXPECT_EQ(frozen.at(c), l.value);
    EXPECT_EQ(frozen[key], l.value);
    EXPECT_EQ(frozen[c], l.value);
    EXPECT_EQ(frozen.value(key, 0), l.value);
    EXPECT_EQ(frozen.value(l.text, 0), l.value);
    EXPECT_EQ(frozen.value(c, 0), l.value);
    EXPECT_TRUE(frozen.contains(key) && frozen.contains(l.text) && frozen.contains(view) &&
                frozen.contains(c));
    EXPECT_EQ(frozen.count(key) + frozen.count(l.text) + frozen.count(c), 3u);
    EXPECT_EQ(frozen.find(view).key(), l.text);
    Json copy = card;
    EXPECT_EQ(copy.erase(c), 1u);
    EXPECT_EQ(copy.erase(key), 0u);
    EXPECT_EQ(copy.size(), 2u);
  }
  EXPECT_FALSE(frozen.contains("absente"));
  EXPECT_EQ(frozen.find(std::string("absente")), frozen.end());
  // Keys come back as texts for the code that wants one, and texts become keys.
  const auto as_map = card.get<std::map<std::string, Json>>();
  EXPECT_EQ(as_map.at(long_text), 2);
  EXPECT_EQ(dump_json(Json(as_map)), R"({"due":3,"question":"Q",")" + long_text + R"(":2})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : card.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"question", long_text, "due"}));
}

TEST(JsonKey, RecordsKeepTheirBytesThroughReadingWritingAndCopying) {
  const std::string long_key = std::string(70, 'k');
  // Keys of every kind: shared, long, empty, escaped, repeated, non-ASCII; nested records.
  const std::string text =
      R"({"type":"cloze","question":{"text":"Le cœur","styles":[{"tag":"bold","start":"1.0",)"
      R"("end":"1.2"}]},")" +
      long_key +
      R"(":[1,2.0,null],"":true,"a\"b\\c":"échappée","clé é":{"":{},"x":[]},"due":)"
      R"("2025-03-05","revlog":[["2025-03-05",3,42]],"fsrs":{"s":1.5,"d":5,"reps":2}})";
  const Json card = parse_json(text);
  EXPECT_EQ(dump_json(card), text);
  EXPECT_EQ(card.dump(), Json(card).dump());
  const auto& members = card.get_ref<const Json::object_t&>();
  for (const auto& [key, value] : members)
    EXPECT_EQ(key.interned(), key.size() <= JsonKey::INTERNED_KEY_LENGTH) << key;
  EXPECT_EQ(card.at("a\"b\\c"), "échappée");

  // A repeated key keeps its first place and its last value, for shared and owned keys alike.
  const Json repeated =
      parse_json(R"({")" + long_key + R"(":1,"due":1,")" + long_key + R"(":2,"d\u0075e":3})");
  EXPECT_EQ(dump_json(repeated), R"({")" + long_key + R"(":2,"due":3})");

  // Copies and changes keep the order and the texts of the original.
  Json copy = card;
  EXPECT_EQ(copy, card);
  copy.erase("type");
  copy[long_key + "2"] = 1;
  copy["type"] = "standard";
  EXPECT_EQ(dump_json(card), text);
  EXPECT_NE(copy, card);
  EXPECT_EQ(dump_json(parse_json(dump_json(copy))), dump_json(copy));
  EXPECT_EQ(copy.begin().key(), "question");
  EXPECT_EQ((--copy.end()).key(), "type");
}

}  // namespace
}  // namespace korvane
