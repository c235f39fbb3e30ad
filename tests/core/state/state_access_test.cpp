/*
 * Checks what an AppState answers about cards placed straight into its data: lists, sub-trees,
 * favourites, counts, keyword filters, the daily spread and pack marks. Cards are held by
 * reference, so one record can stand in two modules, and the expected sizes depend on whether a
 * query counts records or places. Changes that save themselves are checked in the test's own
 * folder, read once pending writes have ended.
 */
#include <gtest/gtest.h>

#include "core/storage/constants.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

using AccessTest = StateTest;

TEST_F(AccessTest, EmptyCollection) {
  auto state = make();
  EXPECT_TRUE(state->fiches()->empty());
  EXPECT_TRUE(state->fiches_tree().empty());
  EXPECT_TRUE(state->all_fiches().empty());
  EXPECT_TRUE(state->module_names().empty());
  EXPECT_TRUE(state->favorites().empty());
  EXPECT_FALSE(state->has_favorites());
  EXPECT_EQ(state->stats(), (AppState::Stats{0, 0, 0}));
  EXPECT_FALSE(state->ensure_current_module());
}

TEST_F(AccessTest, ModulesSubTreesAndSharedRecords) {
  auto state = make();
  FicheRef shared = card({{"favori", true}});
  state->data.set("Anatomie", make_fiche_list({card(), shared}));
  state->data.set("Anatomie > Cœur", make_fiche_list({card({{"due_date", "2026-02-01"}}), shared}));
  state->data.set("Anatomie > Cœur > Valves", cards(1));
  // The name begins with "Anatomie" but lacks the " > " separator, so these two cards stay out of
  // Anatomie's tree; a bare prefix match would give 7 there, not 5.
  state->data.set("Anatomie 2", cards(2));
  state->data.set("Physio > Rein", cards(1, {{"favori", 1}}));

  // The module's own list: adding to it adds to the module; a missing module gives a loose list.
  state->fiches("Anatomie")->push_back(card());
  EXPECT_EQ(state->data.get("Anatomie")->size(), 3u);
  state->fiches("Absent")->push_back(card());
  EXPECT_FALSE(state->data.contains("Absent"));

  FicheList tree = state->fiches_tree("Anatomie");
  EXPECT_EQ(tree.size(), 5u);  // 3 + 1 (shared only once) + 1
  EXPECT_EQ(tree[0], (*state->data.get("Anatomie"))[0]);
  EXPECT_EQ(state->fiches_tree("Physio").size(), 1u);  // an implicit parent
  // The five modules hold 3 + 2 + 1 + 2 + 1 = 9 cards by place, which makes 8 records once the
  // shared card is counted a single time.
  EXPECT_EQ(state->all_fiches().size(), 8u);

  auto favs = state->favorites();
  ASSERT_EQ(favs.size(), 3u);  // the shared card, under both modules
  EXPECT_EQ(favs[0], (ModuleCard{"Anatomie", shared}));
  EXPECT_EQ(favs[1], (ModuleCard{"Anatomie > Cœur", shared}));
  EXPECT_EQ(favs[2].first, "Physio > Rein");
  EXPECT_EQ(state->fiches(FAV_KEY)->size(), 3u);
  EXPECT_EQ(state->fiches_tree(FAV_KEY).size(), 3u);

  // Total counts the shared card twice; the card due in February is not due.
  EXPECT_EQ(state->stats(), (AppState::Stats{9, 8, 5}));

  EXPECT_EQ(state->module_of(shared), "Anatomie");
  // A copy with equal fields is in no module: the search goes by the record, not its content.
  EXPECT_FALSE(state->module_of(make_fiche(*shared)));
}

TEST_F(AccessTest, CurrentModuleIsKeptShowable) {
  auto state = make();
  state->data.set("Zoo > a", cards(1));
  state->data.set("Anatomie", cards(1));
  state->current_module = FAV_KEY;
  // No card is a favourite yet, so the favourites view has nothing to show and the first stored
  // module takes its place.
  EXPECT_EQ(state->ensure_current_module(), "Zoo > a");  // stored order, not display order
  (*state->data.get("Anatomie"))[0]->operator[]("favori") = true;
  state->current_module = FAV_KEY;
  EXPECT_EQ(state->ensure_current_module(), FAV_KEY);
  state->current_module = "Zoo";  // only an implicit parent
  EXPECT_EQ(state->ensure_current_module(), "Zoo > a");
  // Without an argument the list is the current module's. "Zoo" holds no list itself, so finding
  // one card shows that the call above also changed current_module.
  EXPECT_EQ(state->fiches()->size(), 1u);
}

TEST_F(AccessTest, KeywordFilters) {
  auto state = make();
  // No module is current and none is named, so the keyword has no key to go under: nothing is
  // stored or written.
  state->set_active_keyword("cœur");
  EXPECT_FALSE(state->config.contains("keyword_filters"));
  EXPECT_FALSE(exists("config_app.json"));

  state->set_active_keyword("  valve ", "Anatomie");
  state->current_module = FAV_KEY;
  state->set_active_keyword("étoile");
  EXPECT_EQ(state->active_keyword("Anatomie"), "  valve ");
  EXPECT_EQ(state->active_keyword(), "étoile");
  EXPECT_EQ(read_json("config_app.json")["keyword_filters"][FAV_KEY], "étoile");

  // An empty keyword removes the module's entry, and leaves none behind for a module that had no
  // filter.
  state->set_active_keyword("", "Anatomie");
  state->set_active_keyword("", "Physio");
  EXPECT_EQ(state->active_keyword("Anatomie"), "");
  EXPECT_EQ(read_json("config_app.json")["keyword_filters"], Json({{FAV_KEY, "étoile"}}));
}

TEST_F(AccessTest, ToggleFavoriteSavesAtOnce) {
  auto state = make();
  FicheRef f = card({{"favori", false}});
  FicheRef g = card({{"favori", 1}});
  state->data.set("A", make_fiche_list({f, g}));
  EXPECT_TRUE(state->toggle_favorite(f));
  EXPECT_EQ((*f)["favori"], true);
  // A stored 1 counts as a favourite, so this toggle turns it off, and does so by erasing the key
  // instead of storing false.
  EXPECT_FALSE(state->toggle_favorite(g));
  EXPECT_FALSE(g->contains("favori"));
  EXPECT_FALSE(state->save_pending());
  Json saved = read_json("modules_fiches.json");
  EXPECT_EQ(saved["A"][0]["favori"], true);
  EXPECT_FALSE(saved["A"][1].contains("favori"));
}

TEST_F(AccessTest, SpreadPerDay) {
  auto state = make();
  EXPECT_EQ(state->due_rules().spread_per_day(), 20);
  // Text is accepted only as a whole number, spaces and sign allowed, so "7.5" falls back to the
  // default 20 while the number 7.9 is cut to 7. Zero also means the default, but -3 is raised to
  // the minimum of 1.
  for (const auto& [stored, expected] : std::vector<std::pair<Json, int>>{{15, 15},
                                                                          {"15", 15},
                                                                          {" +15 ", 15},
                                                                          {0, 20},
                                                                          {-3, 1},
                                                                          {7.9, 7},
                                                                          {"7.5", 20},
                                                                          {"abc", 20},
                                                                          {true, 1},
                                                                          {Json::array({1}), 20},
                                                                          {"", 20}}) {
    state->config["srs_spread_per_day"] = stored;
    EXPECT_EQ(state->due_rules().spread_per_day(), expected) << stored.dump();
  }
}

TEST(PackMarks, RecognisePackCards) {
  EXPECT_TRUE(AppState::is_pack_fiche({{"_pack", "atlas"}, {"image_path", "/x.png"}}));
  EXPECT_TRUE(AppState::is_pack_fiche({{"answer_image_paths", {"/a.png", "pack://atlas/b.png"}}}));
  EXPECT_TRUE(AppState::is_pack_fiche({{"image_paths", "pack://atlas/c.png"}}));
  // A false "_pack" is no mark, and the number among the paths is passed over without an error.
  EXPECT_FALSE(AppState::is_pack_fiche({{"_pack", false}, {"image_paths", {"/a.png", 3}}}));
  EXPECT_FALSE(AppState::is_pack_fiche("pack://texte"));
  EXPECT_FALSE(AppState::is_pack_fiche(Json()));
}

}  // namespace
}  // namespace korvane::testing
