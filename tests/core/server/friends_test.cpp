#include "core/server/friends.h"

#include <gtest/gtest.h>

#include <map>

#include "../../support/route_double.h"
#include "../play/play_fixture.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/storage/json_format.h"
#include "loopback.h"

namespace korvane::testing {
namespace {

// Gives each test a released pet and a server address, which are two of the three things the
// feature needs; the consent is left to the test.
class FriendsTest : public PlayTest {
 protected:
  // The base set-up runs first because the lines after it write into the configuration of st. The
  // release date lies before the fixture's day, so the pet is already out.
  void SetUp() override {
    PlayTest::SetUp();
    st->config["pet_release"] = "2026-01-01";
    st->config["pet"] = {{"name", "Moka"}, {"coat", "gris"}};
    set_server_url(server.url());
  }
  // The address outlives the fixture, so it is cleared here; otherwise later tests would call a
  // server that is gone.
  void TearDown() override { set_server_url(""); }
  // Returns a reference, so tests edit the configuration in place, and a missing member is created
  // as null by the access. The method shares its name with the namespace, but amis:: still finds
  // the namespace because lookup before :: ignores functions.
  Json& amis() { return st->config["amis"]; }
  RouteDouble server;
};

TEST_F(FriendsTest, GateNeedsTheCatTheServerAndTheConsent) {
  EXPECT_TRUE(amis::available(*st));
  EXPECT_FALSE(amis::enabled(*st)) << "no consent yet";
  st->config["amis_ok"] = "oui";
  EXPECT_FALSE(amis::enabled(*st)) << "only the boolean true is a consent";
  st->config["amis_ok"] = true;
  EXPECT_TRUE(amis::enabled(*st));

  set_server_url("");
  EXPECT_FALSE(amis::available(*st));
  EXPECT_FALSE(amis::enabled(*st));
  // The address is restored before the pet is removed, so that each refusal below has a single
  // cause.
  set_server_url(server.url());
  st->config.erase("pet");
  EXPECT_FALSE(amis::available(*st));
  EXPECT_FALSE(amis::enabled(*st));
  st->config["pet"] = {{"name", "Moka"}, {"coat", "gris"}};
  st->config["pet_release"] = "2027-01-01";
  EXPECT_FALSE(amis::available(*st)) << "before the pet's release";
}

TEST_F(FriendsTest, RecordAndListReadLeniently) {
  // A record that is not an object reads as an empty one, so callers can look up members without
  // checking its type first.
  for (Json odd : {Json::array({1, 2}), Json("texte"), Json(nullptr)}) {
    amis() = odd;
    EXPECT_EQ(amis::data(*st), Json::object());
    EXPECT_TRUE(amis::friends(*st).empty());
  }
  // Only an object with a usable id is kept. An empty id, the number 0, a missing id and a bare
  // text are all dropped, which leaves Léa alone.
  amis() = {{"liste",
             {{{"id", "a1"}, {"prenom", "Léa"}}, {{"id", ""}}, "Zoé", {{"prenom", "Sans id"}}, {{"id", 0}}}}};
  auto list = amis::friends(*st);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["prenom"], "Léa");

  // "Docteur" alone counts as no name and gives the empty text, while "Dr Martin" is a name and
  // stays whole. Spaces around a name are trimmed.
  struct Case {
    Json name;
    std::string first;
  } cases[] = {{nullptr, ""}, {"Docteur", ""}, {"Dr Martin", "Dr Martin"}, {"  Inès ", "Inès"}};
  for (const Case& c : cases) {
    if (c.name.is_null())
      st->config.erase("avatar");
    else
      st->config["avatar"] = {{"nom", c.name}};
    EXPECT_EQ(amis::first_name(*st), c.first) << c.name.dump();
  }
}

TEST_F(FriendsTest, CallSendsTheCredentialsFirstThenTheRouteMembersInOrder) {
  server.on("/amis/lier", R"({"ok": true, "ami": {"id": "b2", "prenom": "Zoé"}})");
  Json reply = run_client([] { return amis::_call("/amis/lier", Json{{"code", "482913"}, {"zeta", "é"}}); });
  EXPECT_EQ(reply["ami"]["prenom"], "Zoé");
  ASSERT_EQ(server.requests.size(), 1u);
  const auto& r = server.requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_TRUE(r.head.contains("User-Agent: Korvane/1.0"));
  // The comparison is on the exact bytes: credentials first, then the route's members in the order
  // given, a space after each colon and comma, and é escaped so that the body is plain ASCII.
  EXPECT_EQ(r.body.toStdString(),
            R"({"cle": "", "pc": ")" + machine_id() + R"(", "code": "482913", "zeta": "\u00e9"})");
}

TEST_F(FriendsTest, CallTurnsEveryFailureIntoTheStudentsSentence) {
  // A readable "erreur" wins whatever the status, 200 or 500. When it is empty or missing, or the
  // reply is not an object, the sentence quotes the status. A body that is not JSON counts as a
  // lost connection under 200, but as a server error under 502.
  struct Case {
    QByteArray status, body;
    std::string message;
  } cases[] = {
      {"200 OK", R"({"ok": false})", "Le serveur n'a pas répondu (200)."},
      {"200 OK", R"({"ok": false, "erreur": "Code expiré."})", "Code expiré."},
      {"200 OK", R"({"ok": false, "erreur": ""})", "Le serveur n'a pas répondu (200)."},
      {"200 OK", R"([1, 2])", "Le serveur n'a pas répondu (200)."},
      {"200 OK", "pas du json", "Pas de connexion internet (ou serveur injoignable)."},
      {"500 Internal Server Error", R"({"ok": false, "erreur": "Base indisponible."})", "Base indisponible."},
      {"500 Internal Server Error", R"({"ok": false})", "Le serveur n'a pas répondu (500)."},
      {"502 Bad Gateway", "<html>502</html>", "Erreur du serveur (502)."},
  };
  for (const Case& c : cases) {
    server.on("/amis/liste", c.body, c.status);
    std::string message = run_client([] {
      try {
        amis::_call("/amis/liste");
        // No expected message equals this word, so a call that fails to throw is caught by the
        // comparison below.
        return std::string("accepted");
      } catch (const Error& e) {
        return std::string(e.what());
      }
    });
    EXPECT_EQ(message, c.message) << c.status.toStdString() << " " << c.body.toStdString();
  }
  set_server_url("http://127.0.0.1:9");
  EXPECT_THROW(
      {
        try {
          run_client([] { return amis::_call("/amis/liste"); });
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "Pas de connexion internet (ou serveur injoignable).");
          // Thrown again so that EXPECT_THROW sees the exception once its text has been checked.
          throw;
        }
      },
      Error);
}

TEST_F(FriendsTest, SyncWorkSendsTheProfileThenReadsTheList) {
  Json cat = amis::my_cat(*st);
  EXPECT_EQ(cat, (Json{{"nom", "Moka"}, {"robe", "gris"}, {"stade", "chaton"}, {"acc", Json::array()}}));
  // The cat read above is a separate value and still holds "Moka", which the request bodies below
  // rely on.
  st->config["pet"].erase("name");
  EXPECT_EQ(amis::my_cat(*st)["nom"], "") << "a cat without a name sends the empty text, never null";

  // The id of the profile reply comes first, then that of the list reply, then the empty text:
  // "moi" beats "autre", and "autre" serves only when the profile gives none. An "amis" that is
  // missing, null or a text becomes an empty list.
  struct Case {
    const char *profile, *list;
    Json id;
    Json liste;
  } cases[] = {
      {R"({"ok": true, "id": "moi"})", R"({"ok": true, "id": "autre", "amis": [{"id": "a"}]})", "moi",
       Json::array({{{"id", "a"}}})},
      {R"({"ok": true})", R"({"ok": true, "id": "autre"})", "autre", Json::array()},
      {R"({"ok": true, "id": ""})", R"({"ok": true, "amis": null})", "", Json::array()},
      {R"({"ok": true})", R"({"ok": true, "amis": "pas une liste"})", "", Json::array()},
  };
  for (const Case& c : cases) {
    // Cleared on each pass, since the checks below expect exactly two requests with the profile
    // first.
    server.requests.clear();
    server.on("/amis/profil", c.profile);
    server.on("/amis/liste", c.list);
    Json result = run_client([&] { return amis::sync_work("Inès", cat, 12); });
    EXPECT_EQ(result, (Json{{"id", c.id}, {"liste", c.liste}})) << c.profile << c.list;
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0].path, "/amis/profil");
    // Only the end of the body is compared, because the credentials before it include the id of
    // the machine.
    EXPECT_TRUE(server.requests[0].body.endsWith(
        R"("prenom": "In\u00e8s", "chat": {"nom": "Moka", "robe": "gris", "stade": "chaton", "acc": []}, "fiches": 12})"))
        << server.requests[0].body.toStdString();
  }
  // A refused profile asks for no list.
  server.requests.clear();
  server.on("/amis/profil", R"({"ok": false, "erreur": "Clé inconnue."})");
  EXPECT_THROW(run_client([&] { return amis::sync_work("Inès", cat, 0); }), Error);
  EXPECT_EQ(server.count("/amis/liste"), 0);
}

// The list is kept one level deeper than the reply holds it: the deepest list that then still
// reads back is stored, one level more is refused before anything is kept.
TEST_F(FriendsTest, SyncRefusesAListTheConfigurationCouldNotReadBack) {
  // Builds a reply whose list is exactly depth levels deep: the list's array and the friend's
  // object make two, and the nested brackets add the other depth - 2.
  const auto reply_with_list = [](int depth) {
    // {"ok":true,"amis":[{"id":"a","x":[[…]]}]}: the reply's object, then `depth` levels of the list.
    return QByteArray::fromStdString(R"({"ok":true,"amis":[{"id":"a","x":)" +
                                     std::string(size_t(depth - 2), '[') +
                                     std::string(size_t(depth - 2), ']') + "}]}");
  };
  Json cat = amis::my_cat(*st);
  server.on("/amis/profil", R"({"ok": true, "id": "moi"})");
  // In the configuration the list sits under two objects, the root and "amis", so MAX_JSON_DEPTH -
  // 2 levels give exactly MAX_JSON_DEPTH. With one level more, the reply is itself at the limit
  // and still parses, so the refusal has to come from a check on the list and not from the parser.
  for (int depth : {MAX_JSON_DEPTH - 2, MAX_JSON_DEPTH - 1}) {
    SCOPED_TRACE(depth);
    server.on("/amis/liste", reply_with_list(depth));
    if (depth == MAX_JSON_DEPTH - 1) {
      try {
        run_client([&] { return amis::sync_work("Inès", cat, 1); });
        ADD_FAILURE() << "stored";
      } catch (const Error& e) {
        EXPECT_STREQ(
            e.what(),
            "Le serveur des amis a envoyé une liste trop imbriquée\u00a0: elle n'a pas été enregistrée.");
      }
      // The refused list must not reach the store below.
      continue;
    }
    amis::store(*st, run_client([&] { return amis::sync_work("Inès", cat, 1); }));
    // The next start reads the configuration back, friends included.
    auto next = make();
    EXPECT_EQ(amis::friends(*next).size(), 1u);
    // Exactly at the limit, which shows that the accepted list is the deepest one possible and
    // that the bound is not too strict.
    EXPECT_EQ(json_depth(next->config), MAX_JSON_DEPTH);
  }
  // The add-a-friend window stores the replies it polls for itself: the same rule holds there.
  const Json stored = amis();
  const Json too_deep = parse_json(reply_with_list(MAX_JSON_DEPTH - 1).toStdString());
  // store makes its own check and leaves the whole record as it was, id and date included.
  amis::store(*st, {{"id", "moi"}, {"liste", too_deep["amis"]}});
  EXPECT_EQ(amis(), stored);
  EXPECT_EQ(json_depth(make()->config), MAX_JSON_DEPTH);
}

TEST_F(FriendsTest, StoreReplacesOnlyItsOwnMembers) {
  amis() = {{"prenom", "Inès"},
            {"id", "ancien"},
            {"vus", {{"a", "2026-01-15"}}},
            {"autre", 7},
            {"liste", {{{"id", "x"}}}}};
  // The 59 seconds show that "maj" is cut to the minute and not rounded up to 10:31.
  clock->set_now(QDateTime(QDate(2026, 1, 15), QTime(10, 30, 59)));
  // An id that is present replaces the old one even when it is empty; only a missing id keeps it,
  // as the second store shows.
  amis::store(*st, {{"id", ""}, {"liste", {{{"id", "b"}}}}});
  EXPECT_EQ(amis(), (Json{{"prenom", "Inès"},
                          {"id", ""},
                          {"vus", {{"a", "2026-01-15"}}},
                          {"autre", 7},
                          {"liste", {{{"id", "b"}}}},
                          {"maj", "2026-01-15T10:30"}}));
  // The record is already in the saved configuration, without a further call by the test.
  EXPECT_EQ(saved_config()["amis"], amis());
  amis::store(*st, {{"liste", nullptr}});
  EXPECT_EQ(amis()["id"], "") << "no id in the result keeps the stored one";
  EXPECT_EQ(amis()["liste"], Json::array());
}

TEST(VisitorLook, EveryMemberKeptToAKnownValue) {
  // The stage sets the scale, from 0.72 for "chaton" to 1.08 for "fauve", and can also change the
  // colours: "noir" has the fur #2e2e36 as "adulte" but #1e1e25 with rosettes as "fauve". A coat
  // without a pattern has no pattern colour either, so both are empty together.
  struct Case {
    Json cat;
    std::string coat, stage, fur, chest, eyes;
    std::optional<std::string> pattern, pat;
    double scale;
  } cases[] = {
      {Json::object(), "roux", "chaton", "#d9822b", "#f6c995", "#3f8f3a", "rayures", "#a9581a", 0.72},
      {{{"robe", "gris"}, {"stade", "fauve"}},
       "gris",
       "fauve",
       "#dad7cf",
       "#f4f2ec",
       "#7fa7b5",
       "taches",
       "#56554f",
       1.08},
      {{{"robe", "tigre"}, {"stade", "fauve"}},
       "tigre",
       "fauve",
       "#d7a65c",
       "#f3dfb5",
       "#b9862a",
       "criniere",
       "#9c6026",
       1.08},
      {{{"robe", "noir"}, {"stade", "fauve"}},
       "noir",
       "fauve",
       "#1e1e25",
       "#2b2b34",
       "#c9b623",
       "rosettes",
       "#2e2e38",
       1.08},
      {{{"robe", "noir"}, {"stade", "adulte"}},
       "noir",
       "adulte",
       "#2e2e36",
       "#45454f",
       "#d6b423",
       std::nullopt,
       std::nullopt,
       1.0},
      {{{"robe", "blanc"}, {"stade", "jeune"}},
       "blanc",
       "jeune",
       "#f2ede4",
       "#ffffff",
       "#3b82c4",
       std::nullopt,
       std::nullopt,
       0.86},
  };
  for (const Case& c : cases) {
    pet::PetLook look = amis::visitor_look(c.cat);
    SCOPED_TRACE(c.cat.dump());
    EXPECT_EQ(look.coat, c.coat);
    EXPECT_EQ(look.stage, c.stage);
    EXPECT_EQ(look.mood, "content");
    EXPECT_EQ(look.fur.name().toStdString(), c.fur);
    EXPECT_EQ(look.chest.name().toStdString(), c.chest);
    EXPECT_EQ(look.eyes.name().toStdString(), c.eyes);
    EXPECT_EQ(look.pattern, c.pattern);
    // The colour is optional and is turned into its text only when present, so that "no pattern
    // colour" can be compared as well.
    EXPECT_EQ(look.pat ? std::optional<std::string>(look.pat->name().toStdString()) : std::nullopt, c.pat);
    EXPECT_DOUBLE_EQ(look.scale, c.scale);
  }
  // Anything else falls back to the defaults of the empty record.
  const pet::PetLook plain = amis::visitor_look(Json::object());
  // Unknown words and values of the wrong type, such as an array, an object, a number or null,
  // must all end in the same look as an empty record.
  for (Json odd : {Json{{"robe", "violet"}, {"stade", "géant"}}, Json{{"robe", {"gris"}}, {"stade", 3}},
                   Json{{"robe", {{"k", "noir"}}}, {"stade", nullptr}}}) {
    pet::PetLook look = amis::visitor_look(odd);
    EXPECT_EQ(std::tie(look.coat, look.stage, look.fur, look.pattern, look.scale),
              std::tie(plain.coat, plain.stage, plain.fur, plain.pattern, plain.scale))
        << odd.dump();
  }
  // The name is cut to 20 characters. The accessories form a set, so the second "collier" merges
  // with the first, and the number and the null go the same way as the unknown word.
  pet::PetLook named = amis::visitor_look(
      {{"nom", std::string(25, 'a')}, {"acc", {"collier", 4, nullptr, "collier", "cape", "fusée"}}});
  EXPECT_EQ(named.name, std::string(20, 'a'));
  EXPECT_EQ(named.acc, (std::set<std::string>{"collier", "cape"})) << "unknown accessories are dropped";
  // A number is written out as text, whereas false counts as no name.
  EXPECT_EQ(amis::visitor_look({{"nom", 42}}).name, "42");
  EXPECT_EQ(amis::visitor_look({{"nom", false}}).name, "");
}

// What acts unseen in a name from outside is dropped before the cut, so that it takes no room
// either; what shows (accents, emoji and their variation selectors, spaces) stays.
TEST(OutsideName, DropsWhatActsUnseenThenCuts) {
  // The limit counts characters and not bytes, so "Zoé" fits in 3 although it takes four bytes.
  // One input is split into two literals after \x7f because a hex escape would otherwise swallow
  // the "d" that follows.
  struct Case {
    std::string in;
    int max;
    std::string out;
  } cases[] = {
      {"\u202eLéa", 24, "Léa"},  // right-to-left override
      {"Jean\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069\u200e\u200f\u061c", 24, "Jean"},  // bidi
      {"\u200bA\u200c\u200d\u2060b\ufeff\u00ad", 24, "Ab"},  // zero width, soft hyphen
      {"a\tb\nc\x7f"
       "d\u0085\u2028\u2029e",
       24, "abcde"},                                // controls, separators
      {std::string(30, '\x01') + "Zoé", 3, "Zoé"},  // dropped, then cut
      {"Marie-Ève 🐱\ufe0f", 24, "Marie-Ève 🐱\ufe0f"},
      {"Anne" + std::string(30, 'e'), 6, "Anneee"},
  };
  for (const Case& c : cases) EXPECT_EQ(amis::outside_name(c.in, c.max), c.out) << c.in;
}

TEST(VisitText, NamesTheCatItsOwnerAndTheDaysCards) {
  // The wording used when the entry names neither the cat nor its owner.
  const std::string anon = "👋 Son chat, le chat de un ami";
  // The count is read leniently: "7" is a number, 2.9 is cut to 2, and 12345 is grouped with a
  // narrow no-break space. Zero, null, true and words all give the plain greeting, which mentions
  // no cards. Both names are cleaned and cut to 24 characters, so the emoji leaves room for 23
  // letters.
  struct Case {
    Json entry;
    std::string text;
  } cases[] = {
      {{{"fiches", 1}}, anon + ", est passé vous voir\u00a0: un ami a révisé 1 fiche aujourd'hui"},
      {{{"fiches", 2}}, anon + ", est passé vous voir\u00a0: un ami a révisé 2 fiches aujourd'hui"},
      {{{"fiches", "7"}}, anon + ", est passé vous voir\u00a0: un ami a révisé 7 fiches aujourd'hui"},
      {{{"fiches", 12345}},
       anon + ", est passé vous voir\u00a0: un ami a révisé 12\u202f345 fiches aujourd'hui"},
      {{{"fiches", 2.9}}, anon + ", est passé vous voir\u00a0: un ami a révisé 2 fiches aujourd'hui"},
      {{{"fiches", 0}}, anon + ", passe vous dire bonjour"},
      {{{"fiches", nullptr}}, anon + ", passe vous dire bonjour"},
      {{{"fiches", "beaucoup"}}, anon + ", passe vous dire bonjour"},
      {{{"fiches", true}}, anon + ", passe vous dire bonjour"},
      {Json::object(), anon + ", passe vous dire bonjour"},
      {{{"prenom", "Léa"}, {"chat", {{"nom", "Minou"}}}, {"fiches", 3}},
       "👋 Minou, le chat de Léa, est passé vous voir\u00a0: Léa a révisé 3 fiches aujourd'hui"},
      {{{"prenom", "\u202eLéa"}, {"chat", {{"nom", "Mi\u200bnou\u202e"}}}},
       "👋 Minou, le chat de Léa, passe vous dire bonjour"},
      {{{"prenom", std::string(30, 'x')}, {"chat", {{"nom", "🐱" + std::string(30, 'm')}}}},
       "👋 🐱" + std::string(23, 'm') + ", le chat de " + std::string(24, 'x') + ", passe vous dire bonjour"},
  };
  for (const Case& c : cases) EXPECT_EQ(amis::visit_text(c.entry), c.text) << c.entry.dump();
}

TEST_F(FriendsTest, PickVisitPrefersThoseWhoWorkedAndSkipsTodaysVisitors) {
  const Json cat = {{"nom", "Minou"}, {"robe", "noir"}};
  // Three friends cannot come: "seen" already came today, "nocat" has no cat and "emptycat" an
  // empty one. Their card counts are the highest, so a wrong filter would pick one of them.
  amis() = {{"vus", {{"seen", "2026-01-15"}, {"yesterday", "2026-01-14"}}},
            {"liste",
             {{{"id", "seen"}, {"chat", cat}, {"fiches", 9}},
              {{"id", "yesterday"}, {"chat", cat}},
              {{"id", "never"}, {"chat", cat}},
              {{"id", "nocat"}, {"fiches", 5}},
              {{"id", "emptycat"}, {"chat", Json::object()}, {"fiches", 5}}}}};
  std::vector<size_t> pool_sizes;
  // Takes the last of the pool and notes the pool's size. With two candidates in list order the
  // index is 1, which is "never".
  auto rnd = [&](size_t n) {
    pool_sizes.push_back(n);
    return n - 1;
  };
  auto v = amis::pick_visit(*st, rnd);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->id, "never");
  EXPECT_EQ(pool_sizes, std::vector<size_t>{2}) << "only yesterday's and the never-seen friend can come";
  EXPECT_EQ(v->look.coat, "noir");
  EXPECT_EQ(v->text, "👋 Minou, le chat de un ami, passe vous dire bonjour");

  amis()["liste"][1]["fiches"] = 3;  // "yesterday" reviewed today: it always wins
  // The pool now holds one friend, so 1 and 5 lie past its end and must still lead to that friend,
  // not outside the pool.
  for (size_t pick : {0u, 1u, 5u}) {
    auto chosen = amis::pick_visit(*st, [&](size_t) { return pick; });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, "yesterday");
  }
  // Having worked today is not enough: with no cat in the list there is no visit.
  amis()["liste"] = {{{"id", "nocat"}, {"fiches", 5}}};
  EXPECT_FALSE(amis::pick_visit(*st));
}

TEST_F(FriendsTest, MarkVisitedKeepsTodaysVisitsOnly) {
  amis() = {{"prenom", "Inès"}, {"vus", {{"A", "2026-01-14"}, {"B", "2026-01-15"}}}};
  amis::mark_visited(*st, "C");
  // "A" came the day before and is dropped as "C" is added, so the record does not grow from day
  // to day; the other members are untouched.
  EXPECT_EQ(amis(), (Json{{"prenom", "Inès"}, {"vus", {{"B", "2026-01-15"}, {"C", "2026-01-15"}}}}));
  EXPECT_EQ(saved_config()["amis"], amis());
}

TEST_F(FriendsTest, TryVisitRecordsTheFriendOnlyWhenASkyTookTheCat) {
  st->config["amis_ok"] = true;
  amis() = {{"liste", {{{"id", "a"}, {"prenom", "Léa"}, {"chat", {{"nom", "Minou"}}}, {"fiches", 2}}}}};
  std::vector<std::string> offered;
  auto sky = [&](std::string name, bool takes) {
    // The name and the answer are copied into the offer because it is called after this lambda has
    // returned; the list of offers is shared by reference so that the test can read it.
    return amis::SkyOffer([&offered, name, takes](const amis::FriendVisit& v) {
      offered.push_back(name + ":" + v.id);
      return takes;
    });
  };
  EXPECT_FALSE(amis::try_visit(*st, {sky("home", false), sky("dashboard", false)}));
  // The skies are asked in the order given, and the second one because the first refused.
  EXPECT_EQ(offered, (std::vector<std::string>{"home:a", "dashboard:a"}));
  EXPECT_FALSE(amis()["vus"].is_object()) << "nothing recorded when no sky took it";

  offered.clear();
  // The earlier refusals left no trace, so the same friend can be offered again on the same day.
  auto v = amis::try_visit(*st, {sky("home", false), sky("dashboard", true)});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->text, "👋 Minou, le chat de Léa, est passé vous voir\u00a0: Léa a révisé 2 fiches aujourd'hui");
  // The friend is recorded under today's date only now, which is what stops the next attempt.
  EXPECT_EQ(amis()["vus"], (Json{{"a", "2026-01-15"}}));

  offered.clear();
  EXPECT_FALSE(amis::try_visit(*st, {sky("home", true)})) << "once a day";
  EXPECT_TRUE(offered.empty());
  // On the next day the friend could come again, so the refusal below can only come from the
  // withdrawn consent.
  clock->set_now(QDateTime(QDate(2026, 1, 16), QTime(9, 0)));
  st->config["amis_ok"] = false;
  EXPECT_FALSE(amis::try_visit(*st, {sky("home", true)}));
  EXPECT_TRUE(offered.empty()) << "the feature off offers nothing";
}

}  // namespace
}  // namespace korvane::testing
