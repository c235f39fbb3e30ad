/*
 * Runs the server messages against an AppState built in a temporary folder, from the list of seen
 * ids in the configuration to the markers filled into a text, the review total behind one of them,
 * the birthday check, the fetch and the account key kept on disk. The clock is manual and stands
 * at 14 March 2026. The active messages and the server address are set without a state, so a test
 * that changes them has to put them back for the next one.
 */
#include "core/server/messages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>

#include "core/clock/clock.h"
#include "core/server/server_link.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "loopback.h"

namespace korvane {
namespace {

struct MessagesTest : ::testing::Test {
  // Members are destroyed in reverse order, so the state goes before the folder that holds its
  // data.
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
  std::unique_ptr<AppState> state;
  void SetUp() override {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.clock = clock;
    o.notifier = [](const Notice&) {};
    state = std::make_unique<AppState>(o);
  }
  void TearDown() override { messages::set_active(Json::array()); }
};

// Both ends are included: ids(1, 200) holds 200 entries, the size at which the next new mark
// pushes one out.
Json ids(int from, int to) {
  Json a = Json::array();
  for (int i = from; i <= to; ++i) a.push_back(i);
  return a;
}

// Age is the position in the list, not the value of the id: marking 0 after 1 to 200 drops 1 and
// leaves 0 at the end. Marking 1 again in [1, 2, 3] gives [2, 3, 1], so a repeat makes an id
// recent without growing the list.
TEST_F(MessagesTest, SeenListDropsTheOldestMarksNeverTheOneJustMarked) {
  struct Case {
    const char* what;
    Json stored, mid, expected_front, expected_back;
    size_t size;
  } cases[] = {
      {"a new id drops the first marked", ids(1, 200), 201, 2, 201, 200},
      {"a small new id is kept too", ids(1, 200), 0, 2, 0, 200},
      {"an id marked again moves to the end", ids(1, 3), 1, 2, 1, 3},
      {"not a list counts as empty", "texte", 7, 7, 7, 1},
  };
  for (const auto& c : cases) {
    state->config["messages_vus"] = c.stored;
    messages::mark_seen(*state, c.mid);
    const Json& kept = state->config["messages_vus"];
    ASSERT_TRUE(kept.is_array()) << c.what;
    EXPECT_EQ(kept.size(), c.size) << c.what;
    EXPECT_EQ(kept.front(), c.expected_front) << c.what;
    EXPECT_EQ(kept.back(), c.expected_back) << c.what;
    EXPECT_TRUE(messages::seen(state->config).contains(messages::id_key(c.mid))) << c.what;
  }
  // Mixed ids stay apart by their JSON text.
  state->config["messages_vus"] = Json::array({5});
  EXPECT_FALSE(messages::seen(state->config).contains(messages::id_key("5")));
}

TEST_F(MessagesTest, FillReplacesTheThreeMarkersOnly) {
  state->config["avatar"] = Json{{"nom", "  Dr Lina "}};
  // The two days add up to the 75 expected for {fiches}; the streak is asked of the history
  // itself, so this test does not fix its rule.
  state->history().days() = Json{{"2026-03-13", 30}, {"2026-03-12", 45}};
  const std::string text = "{prenom} · {serie} · {fiches} · {Prenom} · {autre}";
  const std::string filled = messages::fill(text, *state);
  EXPECT_EQ(filled, "Dr Lina · " + std::to_string(state->history().streak()) + " · 75 · {Prenom} · {autre}");
  state->config.erase("avatar");
  state->history().days() = Json::object();
  // With no avatar the name falls back to "Docteur", and an empty history counts 0.
  EXPECT_EQ(messages::fill("{prenom} {fiches}", *state), "Docteur 0");
  state->history().days() = Json{{"2026-03-13", 12000}, {"2026-03-12", 345}};
  // 12000 + 345 = 12345, grouped by a narrow no-break space (U+202F), not an ordinary one.
  EXPECT_EQ(messages::fill("{fiches}", *state), "12\u202f345");
}

// The last row adds up as 30 for the text "30", 1 for true, 2 for 2.9 cut to a whole number, and 0
// for null, false and the list: 33. Two counts of 9e18 each fit in 64 bits but their sum does not,
// so it stops at the maximum instead of wrapping.
TEST_F(MessagesTest, ReviewsTotalReadsEachCountLenientlyAndSaturates) {
  constexpr long long MAX = std::numeric_limits<long long>::max();
  struct Case {
    const char* what;
    const char* history;
    long long total;
  } cases[] = {
      {"counts beyond 64 bits count nothing", R"({"a":1e300,"b":1e300,"c":-1e300,"d":5})", 5},
      {"floats within range saturate the sum", R"({"a":9e18,"b":9e18})", MAX},
      {"integers at the top saturate", R"({"a":9223372036854775807,"b":1})", MAX},
      {"an unsigned past the signed range counts nothing", R"({"a":18446744073709551615,"b":4})", 4},
      {"a negative day counts nothing", R"({"2026-01-01":-5})", 0},
      {"negatives never take from the others", R"({"a":-9223372036854775808,"b":-1,"c":3,"d":-2.5})", 3},
      {"every kind of value", R"({"a":"30","b":true,"c":null,"d":false,"e":2.9,"f":[1]})", 33},
  };
  for (const auto& c : cases) {
    // Parsed from text so that each count arrives with the number type the parser gives it,
    // signed, unsigned or floating.
    state->history().days() = parse_json(c.history);
    EXPECT_EQ(messages::reviews_total(state->history().days()), c.total) << c.what;
  }
  state->history().days() = parse_json(R"({"a":1e300,"b":1e300,"c":7})");
  EXPECT_EQ(messages::fill("{fiches}", *state), "7");
  state->history().days() = parse_json(R"({"2026-01-01":-5})");
  EXPECT_EQ(messages::fill("{fiches}", *state), "0");
}

TEST_F(MessagesTest, BirthdayOnlyOnItsStartDay) {
  // Style and date must match within one message: the 14th has a message of another style, the
  // 13th has the birthday.
  messages::set_active(parse_json(R"([{"id":1,"style":"felicitations","debut":"2026-03-14"},
                                      {"id":2,"style":"anniversaire","debut":"2026-03-13"}])"));
  EXPECT_FALSE(messages::birthday_today("2026-03-14"));
  EXPECT_TRUE(messages::birthday_today("2026-03-13"));
}

TEST_F(MessagesTest, FetchSendsKeyAndPcAndReadsOnlyAGoodList) {
  EXPECT_EQ(messages::fetch_work(""), Json::array());  // no key: no request at all
  struct Case {
    const char* body;
    size_t count;
  } cases[] = {{R"({"ok": true, "messages": [{"id": 1}, {"id": 2}]})", 2},
               {R"({"ok": false, "messages": [{"id": 1}]})", 0},
               {R"({"ok": true, "messages": null})", 0},
               {R"([1])", 0}};
  for (const auto& c : cases) {
    LoopbackServer server(LoopbackServer::http("200 OK", c.body));
    set_server_url(server.url());
    Json got = run_client([] { return messages::fetch_work("k"); });
    EXPECT_EQ(got.size(), c.count) << c.body;
    // The body ends the request, so endsWith compares it whole, down to the spaces after the
    // colons and the comma.
    const QByteArray expected = QByteArray::fromStdString(R"({"cle": "k", "pc": ")" + machine_id() + "\"}");
    EXPECT_TRUE(server.request().endsWith(expected)) << server.request().toStdString();
  }
  set_server_url("");
}

TEST_F(MessagesTest, AccountKeyIsReadOnlyForTheAddressItWasKeptFor) {
  const std::string file = dir.filePath("cle.bin").toStdString();
  set_server_url("https://un.example");
  // The address must be set before the key is kept, since the file ties the key to the address in
  // force at that moment.
  keep_account_key(file, "secret");
  EXPECT_EQ(account_key(file), "secret");
  set_server_url("https://autre.example");  // a restored configuration pointing elsewhere
  EXPECT_EQ(account_key(file), "");
  set_server_url("");
  EXPECT_EQ(account_key(file), "");
  EXPECT_EQ(account_key(dir.filePath("absent").toStdString()), "");
}

}  // namespace
}  // namespace korvane
