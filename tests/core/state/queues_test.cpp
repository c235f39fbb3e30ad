#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/storage/constants.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

class QueuesTest : public StateTest {
 protected:
  std::unique_ptr<AppState> state;
  void SetUp() override { state = make(); }
  Names excluded() const {
    NameSet s = state->due_rules().srs_excluded_modules();
    return Names(s.begin(), s.end());
  }
};

const Json IMPORTED_NEW = {{"importee", true}};
// An imported card first rated today, learnt already.
const Json IMPORTED_TODAY = {
    {"importee", true}, {"fsrs", {{"s", 2.3}, {"d", 5.1}}}, {"revlog", {{"2026-01-15", 3, -1}}}};

TEST_F(QueuesTest, ModulesAndFoldersOutOfReview) {
  for (const char* m : {"A", "A > B", "A > B > C", "AB", "D", "D > x", "E"}) state->data.set(m, cards(1));
  EXPECT_TRUE(excluded().empty());

  state->config["srs_off"] = {{"modules", {"A", "Disparu"}}, {"folders", nullptr}};
  EXPECT_EQ(excluded(), (Names{"A", "A > B", "A > B > C"}));
  state->config["srs_off"] = {{"modules", {"A > B"}}};
  EXPECT_EQ(excluded(), (Names{"A > B", "A > B > C"}));

  store_folders(*state, {{"F", {"A"}, std::nullopt, std::nullopt},
                         {"G", {"D"}, "F", std::nullopt},
                         {"H", {"E"}, std::nullopt, std::nullopt}});
  state->config["srs_off"] = {{"modules", {"A"}}, {"folders", {"F"}}};
  EXPECT_EQ(excluded(), (Names{"A", "A > B", "A > B > C", "D", "D > x"}));
  EXPECT_TRUE(state->due_rules().folder_srs_off("G"));
  EXPECT_FALSE(state->due_rules().folder_srs_off("H"));
  EXPECT_FALSE(state->due_rules().folder_srs_off(""));

  state->config["srs_off"] = {{"folders", {"G"}}};
  EXPECT_EQ(excluded(), (Names{"D", "D > x"}));
  EXPECT_FALSE(state->due_rules().folder_srs_off("F"));

  // Folders naming each other as parent, neither chosen: the walk ends.
  state->config["folders"] = Json::parse(R"([{"name":"P","parent":"Q"},{"name":"Q","parent":"P"}])");
  state->config["srs_off"] = {{"folders", {"Z"}}};
  EXPECT_FALSE(state->due_rules().folder_srs_off("P"));

  EXPECT_FALSE(DueRules::in_srs(*card({{"hors_srs", true}}), "E", {}));
  EXPECT_TRUE(DueRules::in_srs(*card({{"hors_srs", false}}), "E", {}));
  EXPECT_FALSE(DueRules::in_srs(*card(), "E", {"E"}));
}

TEST_F(QueuesTest, DueCountsWithTheDailyQuotaOfImportedCards) {
  FicheList m;
  for (int i = 0; i < 8; ++i) m.push_back(card(IMPORTED_TODAY));
  for (int i = 0; i < 30; ++i) m.push_back(card(IMPORTED_NEW));
  m.push_back(card());                              // written by hand, new
  m.push_back(card({{"due_date", "2026-01-16"}}));  // tomorrow
  m.push_back(card({{"hors_srs", true}}));          // out of review
  FicheRef undated = card();
  undated->erase("due_date");
  m.push_back(undated);
  m.push_back(card({{"_pack", "p"}, {"interval", 3}, {"repetition", 1}}));  // learnt pack card: no limit
  state->data.set("M", make_fiche_list(m));

  // 8 imported cards were introduced today: 22 of the 30 new ones still come in, plus the 8 learnt
  // ones (no longer new), the hand-written one, the undated one and the learnt pack card.
  EXPECT_EQ(state->due_rules().introduced_today("M", "2026-01-15"), 8);
  EXPECT_EQ(state->due_rules().due_count("M"), 8 + 22 + 3);
  EXPECT_EQ(state->due_rules().due_count("M", "2026-01-16"), 8 + 30 + 4);  // a new day, a full quota

  state->config["new_import_per_day"] = 0;
  EXPECT_EQ(state->due_rules().due_count("M"), 8 + 3);

  state->config["srs_off"] = {{"modules", {"M"}}};
  EXPECT_EQ(state->due_rules().due_count("M"), 0);
  NameSet none;
  EXPECT_EQ(state->due_rules().due_count("M", "", &none), 8 + 3);
  EXPECT_EQ(state->due_rules().due_count("Absent"), 0);
}

TEST_F(QueuesTest, EachModuleHasItsOwnQuota) {
  state->config["new_import_per_day"] = 2;
  FicheRef hand = card();
  std::vector<ModuleCard> pairs;
  for (int i = 0; i < 3; ++i) pairs.emplace_back("A", card(IMPORTED_NEW));
  pairs.emplace_back("A", hand);
  for (int i = 0; i < 3; ++i) pairs.emplace_back("B", card(IMPORTED_NEW));
  // Every card is due today: what is left out is left out by the intake alone.
  const FicheList kept = state->due_rules().due_fiches(pairs, "2026-01-15");
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0], pairs[0].second);
  EXPECT_EQ(kept[1], pairs[1].second);
  EXPECT_EQ(kept[2], pairs[3].second);  // the hand-written card keeps its place
  EXPECT_EQ(kept[3], pairs[4].second);
  EXPECT_EQ(kept[4], pairs[5].second);
  EXPECT_TRUE(state->due_rules().due_fiches({}, "2026-01-15").empty());
  EXPECT_TRUE(state->due_rules().due_fiches({}).empty());
}

// A live count judges each card once and then counts any subset: it must give what due_fiches
// gives for that subset, the daily intake of new cards included, module by module.
TEST_F(QueuesTest, CountingFromMarksAgreesWithTheDueCards) {
  state->config["new_import_per_day"] = 2;
  state->config["srs_off"] = {{"modules", {"Off"}}};
  std::vector<ModuleCard> pairs;
  for (int i = 0; i < 4; ++i) pairs.emplace_back("A", card(IMPORTED_NEW));
  pairs.emplace_back("A", card(IMPORTED_TODAY));  // one of A's intake already used today
  pairs.emplace_back("A", card());
  pairs.emplace_back("A", card({{"due_date", "2026-01-16"}}));
  for (int i = 0; i < 3; ++i) pairs.emplace_back("B", card(IMPORTED_NEW));
  pairs.emplace_back("Off", card());
  FicheList a;
  for (const auto& [module, c] : pairs)
    if (module == "A") a.push_back(c);
  state->data.set("A", make_fiche_list(a));
  state->data.set("Off", make_fiche_list({pairs.back().second}));
  const auto marks = state->due_rules().due_marks(pairs, "2026-01-15");
  const std::vector<std::vector<size_t>> subsets = {
      {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2}, {0, 7, 8, 9}, {3, 6, 10}, {5, 9}};
  for (const auto& picked : subsets) {
    std::vector<ModuleCard> chosen;
    for (size_t i : picked) chosen.push_back(pairs[i]);
    const size_t expected = state->due_rules().due_fiches(chosen, "2026-01-15").size();
    EXPECT_EQ(state->due_rules().count_due(pairs, marks, picked, "2026-01-15"), expected)
        << picked.size() << " cards";
    EXPECT_EQ(state->due_rules().due_count_among(
                  chosen.size(),
                  [&](size_t i) {
                    return std::pair{&chosen[i].first, chosen[i].second.get()};
                  },
                  "2026-01-15"),
              expected)
        << picked.size() << " cards";
  }
  // Counted in parts over threads, in runs of one module and another: the intake is still taken in
  // the cards' order, across the parts.
  std::vector<ModuleCard> many;
  for (int run = 0; run < 30; ++run)
    for (int i = 0; i < 300; ++i) many.push_back(pairs[size_t(run % 3 == 2 ? 10 : (run * 7 + i) % 10)]);
  EXPECT_EQ(state->due_rules().due_count_among(
                many.size(),
                [&](size_t i) {
                  return std::pair{&many[i].first, many[i].second.get()};
                },
                "2026-01-15"),
            state->due_rules().due_fiches(many, "2026-01-15").size());
  // All eleven: A keeps one new card of its intake, B two; the learnt card and the hand-written
  // one come in, tomorrow's and the module out of review do not.
  EXPECT_EQ(state->due_rules().count_due(pairs, marks, subsets[1], "2026-01-15"), 1u + 1 + 1 + 2);
}

TEST_F(QueuesTest, DueInTestsEachCardUnderItsOwnModule) {
  state->data.set("A", cards(2));
  state->data.set("A > Off", cards(2));
  state->data.set("B", cards(1, {{"favori", true}}));
  state->config["srs_off"] = {{"modules", {"A > Off"}}};
  FicheList own = *state->data.get("A");
  EXPECT_EQ(state->due_rules().due_in(own, "A"), own);
  FicheList tree = state->fiches_tree("A");
  EXPECT_EQ(state->due_rules().due_in(tree, "A"), own);

  FicheRef loose = card({{"hors_srs", true}});
  FicheRef other = card();
  FicheList favs = {(*state->data.get("B"))[0], loose, other};
  EXPECT_EQ(state->due_rules().due_in(favs, FAV_KEY), (FicheList{favs[0], other}));
}

// A deck's due cards, gathered or not: each card judged with the first module of the collection
// that holds it, each module's intake of new cards taken in order, whether a card is held in two
// modules, by a window or by the bytes kept of the cards file, whether a list stands under two
// names, and over lists long enough to be shared out over threads.
TEST_F(QueuesTest, ATreeIsJudgedAsItsGatheredCardsAre) {
  enum class Alias { none, inside, outside };
  const struct {
    bool shared_card, held_elsewhere, saved;
    Alias alias;
  } cases[] = {{false, false, false, Alias::none},   {true, false, false, Alias::none},
               {false, true, false, Alias::none},    {false, false, true, Alias::none},
               {false, false, false, Alias::inside}, {false, false, false, Alias::outside}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shared_card) + std::to_string(c.held_elsewhere) + std::to_string(c.saved) +
                 std::to_string(int(c.alias)));
    state = make();
    state->config["new_import_per_day"] = 3;
    state->config["srs_off"] = {{"modules", {"A > Off", "0"}}};
    FicheRef both = card(IMPORTED_NEW);  // judged with "Z", it takes none of "A > B"'s intake
    auto mixed = [&](int n) {
      FicheList l;
      for (int i = 0; i < n; ++i)
        l.push_back(i % 5 == 0   ? card(IMPORTED_NEW)
                    : i % 5 == 1 ? card({{"due_date", "2026-01-16"}})
                    : i % 5 == 2 ? card({{"hors_srs", true}})
                                 : card());
      return l;
    };
    const FicheListRef c_list = make_fiche_list(mixed(9));
    if (c.alias == Alias::outside) state->data.set("0", c_list);
    FicheList z = {card()};
    if (c.shared_card) z.push_back(both);
    state->data.set("Z", make_fiche_list(z));
    state->data.set("A", make_fiche_list(mixed(12)));
    FicheList b = mixed(6000);
    b.insert(b.begin() + 7, both);
    b.push_back(make_fiche(Json(42)));  // an entry that is no card
    state->data.set("A > B", make_fiche_list(b));
    state->data.set("A > Off", make_fiche_list(mixed(10)));
    state->data.set("A > B > C", c_list);
    state->data.set("AB", make_fiche_list(mixed(4)));
    if (!c.shared_card) both.reset();
    // "A > B > C"'s list under a second name, in the tree (its cards then take one intake, not
    // two) or before it, outside (its cards are then judged with that module, which is out of review).
    if (c.alias == Alias::inside) state->data.set("A > D", state->data.get("A > B > C"));
    if (c.saved) ASSERT_TRUE(state->save_data());

    // The rule, written out: the tree's cards in order, each paired with its first module.
    std::vector<const Fiche*> want;
    {
      std::vector<ModuleCard> pairs;
      for (const auto& f : state->fiches_tree("A")) {
        std::string home = "A";
        for (const auto& [name, list] : state->data)
          if (std::any_of(list->begin(), list->end(), [&](const FicheRef& x) { return x == f; })) {
            home = name;
            break;
          }
        pairs.emplace_back(home, f);
      }
      for (const auto& f : state->due_rules().due_fiches(pairs)) want.push_back(f.get());
      FicheList own = *state->data.get("A > B");
      std::vector<ModuleCard> own_pairs;
      for (const auto& f : cards_of(own)) own_pairs.emplace_back("A > B", f);
      EXPECT_EQ(state->due_rules().due_in(cards_of(own), "A > B"), state->due_rules().due_fiches(own_pairs));
    }
    ASSERT_GT(want.size(), 2000u);
    FicheRef held = c.held_elsewhere ? (*state->data.get("A > B > C"))[3] : nullptr;
    auto pointers = [](const FicheList& l) {
      std::vector<const Fiche*> out;
      for (const auto& f : l) out.push_back(f.get());
      return out;
    };
    EXPECT_EQ(pointers(state->due_rules().due_in_tree("A")), want);
    EXPECT_EQ(pointers(state->due_rules().due_in(state->fiches_tree("A"), "A")), want);
    // A review of "A" takes its own cards; emptied, it takes the tree's, and the count without the
    // cards is theirs.
    EXPECT_EQ(state->due_rules().review_due_count("A"), state->due_rules().review_due("A").size());
    state->data.set("A", make_fiche_list());
    const std::vector<const Fiche*> tree = pointers(state->due_rules().due_in(state->fiches_tree("A"), "A"));
    ASSERT_GT(tree.size(), 2000u);
    EXPECT_EQ(pointers(state->due_rules().review_due("A")), tree);
    EXPECT_EQ(state->due_rules().review_due_count("A"), tree.size());
  }
}

TEST_F(QueuesTest, StudyingAhead) {
  FicheRef in7 = card({{"due_date", "2026-01-22"}});
  FicheRef in8 = card({{"due_date", "2026-01-23"}});
  FicheRef late = card({{"due_date", "2026-01-02"}});
  FicheRef today1 = card();
  FicheRef today2 = card();
  state->data.set("A", make_fiche_list({in8, today1, in7, card({{"hors_srs", true}}), late, today2}));
  state->data.set("A > Sous", cards(1));
  EXPECT_EQ(state->due_rules().ahead_fiches("A", 7), (FicheList{late, today1, today2, in7}));
  EXPECT_EQ(state->due_rules().ahead_fiches("A", 0), (FicheList{late, today1, today2}));

  in7->operator[]("favori") = true;
  (*state->data.get("A > Sous"))[0]->operator[]("favori") = true;
  state->config["srs_off"] = {{"modules", {"A > Sous"}}};
  EXPECT_EQ(state->due_rules().ahead_fiches(FAV_KEY, 30), (FicheList{in7}));
}

// Cards reviewed ahead come by the day they are due, compared as stored texts; cards of the same
// day keep their order, and a date that is missing or no text counts as today.
TEST_F(QueuesTest, StudyingAheadOrdersByDueDayKeepingTiesInTheirOrder) {
  const Json MISSING = Json::object();  // the card has no due date at all
  struct Row {
    const char* name;
    Json due;
  };
  const Row rows[] = {
      {"accent", "2026-01-18\u00e9"},
      {"in3 a", "2026-01-18"},
      {"late a", "2026-01-02"},
      {"missing", MISSING},
      {"in3 b", "2026-01-18"},
      {"number", 20260101},
      {"in7", "2026-01-22"},  // the last day of the span
      {"today", "2026-01-15"},
      {"in8", "2026-01-23"},  // past it
      {"null", nullptr},
      {"with hour", "2026-01-15T08:00"},
      {"long", "2026-01-18 et plus"},
      {"in3 c", "2026-01-18"},
      {"odd", "2026-1-9"},  // after "2026-01-22" as a text
      {"record", {{"day", "2026-01-01"}}},
      {"late b", "2026-01-02"},
      {"empty", ""},
      {"out", "2026-01-01"},
      {"prefix", "2026-01-1"},
      {"high byte", "2026-01-0\u00e9"},  // after "2026-01-02": bytes compare unsigned
  };
  FicheList list;
  std::map<const Fiche*, std::string> names;
  for (const Row& row : rows) {
    FicheRef c = card();
    if (row.due == MISSING)
      c->erase("due_date");
    else
      (*c)["due_date"] = row.due;
    if (std::string(row.name) == "out") (*c)["hors_srs"] = true;
    if (std::string(row.name) == "in3 b")
      *c = {{"due_date", "2026-01-18"}, {"type", "qcm"}};  // another order
    names[c.get()] = row.name;
    list.push_back(c);
  }
  state->data.set("A", make_fiche_list(list));
  const auto named = [&](const FicheList& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards) out.push_back(names[c.get()]);
    return out;
  };
  // Days of 16 bytes or more ("with hour", "long") are in the first span, none in the second: the
  // two ways the days are compared give the order of texts.
  EXPECT_EQ(named(state->due_rules().ahead_fiches("A", 7)),
            (std::vector<std::string>{"empty", "late a", "late b", "high byte", "prefix", "missing", "number",
                                      "today", "null", "record", "with hour", "in3 a", "in3 b", "in3 c",
                                      "long", "accent", "in7"}));
  EXPECT_EQ(named(state->due_rules().ahead_fiches("A", 0)),
            (std::vector<std::string>{"empty", "late a", "late b", "high byte", "prefix", "missing", "number",
                                      "today", "null", "record"}));
}

TEST_F(QueuesTest, StudyingAheadDrawsFromTheReviewsPool) {
  // A parent that only files sub-modules is reviewed through them; one with cards of its own is
  // reviewed on those alone. Studying ahead takes the same cards, each judged under its module.
  FicheRef cour_late = card({{"due_date", "2026-01-02"}});
  FicheRef cour_soon = card({{"due_date", "2026-01-18"}});
  FicheRef off_soon = card({{"due_date", "2026-01-18"}});
  state->data.set("Anatomie", make_fiche_list());
  state->data.set("Anatomie > Cœur", make_fiche_list({cour_soon, cour_late}));
  state->data.set("Anatomie > Off", make_fiche_list({off_soon}));
  state->config["srs_off"] = {{"modules", {"Anatomie > Off"}}};
  EXPECT_EQ(state->due_rules().review_pool("Anatomie"), state->fiches_tree("Anatomie"));
  EXPECT_EQ(state->due_rules().ahead_fiches("Anatomie", 7), (FicheList{cour_late, cour_soon}));
  EXPECT_EQ(state->due_rules().due_in(state->due_rules().review_pool("Anatomie"), "Anatomie"),
            (FicheList{cour_late}));

  FicheRef own = card();
  state->data.get("Anatomie")->push_back(own);
  EXPECT_EQ(state->due_rules().review_pool("Anatomie"), (FicheList{own}));
  EXPECT_EQ(state->due_rules().ahead_fiches("Anatomie", 7), (FicheList{own}));
  EXPECT_TRUE(state->due_rules().ahead_fiches("Inconnu", 7).empty());
}

TEST_F(QueuesTest, SpreadingDueCards) {
  struct Case {
    int due, limit, days;
    std::vector<int> per_day;
  };
  for (const Case& c : std::vector<Case>{{45, 20, 3, {15, 15, 15}},
                                         {41, 20, 3, {14, 14, 13}},
                                         {21, 20, 2, {11, 10}},
                                         {20, 20, 0, {20}},
                                         {31, 1, 16, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}}}) {
    state->config["srs_spread_per_day"] = c.limit;
    FicheList list;
    // Most overdue last in the list: the spread sorts them first.
    for (int i = 0; i < c.due; ++i)
      list.push_back(
          card({{"due_date", "2026-01-" + std::to_string(15 - i % 10).insert(0, i % 10 > 5 ? "0" : "")}}));
    EXPECT_EQ(state->due_rules().spread_due(list), c.days) << c.due << "/" << c.limit;
    std::map<std::string, int> count;
    for (const auto& f : list) ++count[(*f)["due_date"].get<std::string>()];
    if (c.days == 0) continue;
    std::vector<int> got;
    for (auto& [day, n] : count) got.push_back(n);
    EXPECT_EQ(got, c.per_day) << c.due << "/" << c.limit;
    EXPECT_EQ(count.begin()->first, "2026-01-15");
  }

  // 1000 cards: the 30-day bound, 34 a day and 14 on the 30th.
  state->config["srs_spread_per_day"] = 20;
  FicheList many = *cards(1000, {{"due_date", "2026-01-01"}});
  EXPECT_EQ(state->due_rules().spread_due(many), 30);
  EXPECT_EQ((*many[0])["due_date"], "2026-01-15");
  EXPECT_EQ((*many[33])["due_date"], "2026-01-15");
  EXPECT_EQ((*many[34])["due_date"], "2026-01-16");
  EXPECT_EQ((*many[999])["due_date"], "2026-02-13");
  EXPECT_EQ(std::count_if(many.begin(), many.end(),
                          [](const FicheRef& f) { return (*f)["due_date"] == "2026-02-13"; }),
            14);
}

TEST_F(QueuesTest, SpreadLeavesFutureAndLimitedCardsAndSavesOnlyWhenAsked) {
  state->config["srs_spread_per_day"] = 2;
  FicheRef future = card({{"due_date", "2026-03-01"}});
  FicheRef limited = card(IMPORTED_NEW);
  FicheList list = {card(), card(), card(), future, limited};
  state->data.set("A", make_fiche_list(list));
  EXPECT_EQ(state->due_rules().spread_due(list), 2);
  EXPECT_EQ((*future)["due_date"], "2026-03-01");
  EXPECT_EQ((*limited)["due_date"], "2026-01-15");
  EXPECT_FALSE(exists("modules_fiches.json"));
  for (auto& f : list) (*f)["due_date"] = "2026-01-15";
  EXPECT_EQ(state->due_rules().spread_due(list, nullptr), 2);
  EXPECT_TRUE(exists("modules_fiches.json"));
}

TEST_F(QueuesTest, TakingOutAndPuttingBack) {
  state->config["srs_spread_per_day"] = 2;
  FicheRef out_alone = card({{"hors_srs", true}});
  state->data.set("A", make_fiche_list({card(), card(), card(), card(), out_alone}));
  state->data.set("AB", cards(1));
  EXPECT_EQ(state->due_rules().set_srs_off("modules", "A", true), 0);
  EXPECT_EQ(read_json("config_app.json")["srs_off"], Json({{"modules", {"A"}}}));
  state->due_rules().set_srs_off("modules", "AB", true);
  EXPECT_EQ(state->due_rules().set_srs_off("modules", "A", true), 0);
  EXPECT_EQ(state->config["srs_off"]["modules"], Json({"AB", "A"}));

  // Back in review: four due cards at two a day; the card taken out alone stays out and is not moved.
  EXPECT_EQ(state->due_rules().set_srs_off("modules", "A", false), 2);
  EXPECT_EQ((*out_alone)["due_date"], "2026-01-15");
  EXPECT_EQ(read_json("modules_fiches.json")["A"][3]["due_date"], "2026-01-16");

  // A parent that is still out keeps its sub-module out: nothing comes back.
  state->data.set("AB > x", cards(5));
  state->due_rules().set_srs_off("modules", "AB > x", true);
  EXPECT_EQ(state->due_rules().set_srs_off("modules", "AB > x", false), 0);
  EXPECT_EQ((*(*state->data.get("AB > x"))[4])["due_date"], "2026-01-15");
}

TEST_F(QueuesTest, PuttingCardsBackSpreadsOnlyThoseThatWereOut) {
  state->config["srs_spread_per_day"] = 2;
  FicheList in_review = *cards(3);
  FicheList were_out = *cards(2, {{"hors_srs", true}});
  FicheList chosen = in_review;
  chosen.insert(chosen.end(), were_out.begin(), were_out.end());
  state->data.set("A", make_fiche_list(chosen));

  // Five due cards at two a day would push back cards the student was reviewing all along.
  EXPECT_EQ(state->due_rules().set_fiches_srs(chosen, true), 0);
  for (const auto& f : chosen) {
    EXPECT_FALSE(f->contains("hors_srs"));
    EXPECT_EQ((*f)["due_date"], "2026-01-15");
  }
  EXPECT_TRUE(exists("modules_fiches.json"));

  EXPECT_EQ(state->due_rules().set_fiches_srs(chosen, false), 0);
  EXPECT_EQ(read_json("modules_fiches.json")["A"][0]["hors_srs"], true);
  EXPECT_EQ(state->due_rules().set_fiches_srs(chosen, true), 3);  // now all five were out
  EXPECT_EQ(state->due_rules().set_fiches_srs({}, true), 0);
}

TEST_F(QueuesTest, ChoicesFollowRenames) {
  state->config["srs_off"] = {{"modules", {"A", "A > B", "AB", "A > B > D"}}, {"folders", {"F", "F2"}}};
  state->due_rules().rename_srs_off("modules", "A", "Z");
  EXPECT_EQ(read_json("config_app.json")["srs_off"]["modules"], Json({"Z", "Z > B", "AB", "Z > B > D"}));
  state->due_rules().rename_srs_off("modules", "Z > B", "C > B");
  EXPECT_EQ(state->config["srs_off"]["modules"], Json({"Z", "C > B", "AB", "C > B > D"}));
  state->due_rules().rename_srs_off("folders", "F", "G");
  EXPECT_EQ(state->config["srs_off"]["folders"], Json({"G", "F2"}));

  store_folders(*state,
                {{"F1", {"M", "N"}, std::nullopt, std::nullopt}, {"F2", {"M"}, std::nullopt, std::nullopt}});
  state->folders().rename_in_folders("M", "M2");
  EXPECT_EQ(state->folders().list()[0].modules, (Names{"M2", "N"}));
  EXPECT_EQ(state->folders().list()[1].modules, (Names{"M2"}));

  remove("config_app.json");
  state->due_rules().rename_srs_off("modules", "Rien", "Autre");
  state->folders().rename_in_folders("Rien", "Autre");
  EXPECT_FALSE(exists("config_app.json"));
}

}  // namespace
}  // namespace korvane::testing
