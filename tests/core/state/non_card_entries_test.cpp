#include <gtest/gtest.h>

#include "core/srs/srs.h"
#include "core/storage/constants.h"
#include "core/text/search.h"
#include "core/text/summaries.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

// Entries a cards file may hold that are no JSON object: the loader keeps them as they are.
const std::vector<std::pair<const char*, Json>> NON_CARDS = {
    {"liste", Json::array({1, 2})},
    {"nombre", Json(7)},
    {"texte", Json("question")},
    {"null", Json()},
};

// Two due cards around a non-card, a starred card of a sub-module after another non-card; every
// non-card is due-looking (no due date means today) and would be counted by a reader that took it
// for a card.
class NonCardEntries : public StateTest {
 protected:
  std::unique_ptr<AppState> state = make();
  FicheRef a = card(), b = card({{"question", "question"}, {"due_date", "2026-01-17"}}),
           c = card({{"favori", true}});

  void fill(const Json& entry) {
    state->data.set("M", make_fiche_list({a, make_fiche(entry), b}));
    state->data.set("M > S", make_fiche_list({make_fiche(entry), c}));
  }
};

TEST_F(NonCardEntries, QueuesAndCountsHoldOnlyCards) {
  for (const auto& [kind, entry] : NON_CARDS) {
    SCOPED_TRACE(kind);
    fill(entry);
    const FicheList own = *state->fiches("M");
    EXPECT_EQ(state->due_rules().due_count("M"), 1);
    EXPECT_EQ(state->due_rules().due_count("M > S"), 1);
    EXPECT_EQ(state->stats(), (AppState::Stats{.total = 3, .due = 2, .modules = 2}));
    EXPECT_EQ(state->due_rules().due_in(own, "M"), FicheList{a});
    EXPECT_EQ(state->due_rules().ahead_fiches("M", 5), (FicheList{a, b}));
    EXPECT_EQ(state->fiches_tree("M"), (FicheList{a, b, c}));
    EXPECT_EQ(state->all_fiches(), (FicheList{a, b, c}));
    EXPECT_EQ(state->favorites(), (std::vector<ModuleCard>{{"M > S", c}}));
    EXPECT_EQ(*state->fiches(FAV_KEY), FicheList{c});
    EXPECT_EQ(srs::due_load(own, "2026-01-15"), (srs::DueLoad{{"2026-01-17", 1}}));
    EXPECT_FALSE(DueRules::in_srs(entry, "M", {}));
    EXPECT_EQ(state->fiches("M")->size(), 3u) << "the module's own list keeps the entry";
  }
}

TEST_F(NonCardEntries, ChangesPassOverTheEntryAndLeaveItAsItWas) {
  state->config["srs_spread_per_day"] = 1;
  for (const auto& [kind, entry] : NON_CARDS) {
    SCOPED_TRACE(kind);
    a = card();
    b = card();
    c = card({{"favori", true}});
    fill(entry);
    const FicheRef odd = (*state->fiches("M"))[1];
    EXPECT_FALSE(state->toggle_favorite(odd));
    EXPECT_EQ(state->due_rules().set_fiches_srs(*state->fiches("M"), false), 0);
    EXPECT_EQ((*a)["hors_srs"], true);
    // Back into review, the two due cards are spread one a day; the entry is not counted among them.
    EXPECT_EQ(state->due_rules().set_fiches_srs(*state->fiches("M"), true), 2);
    EXPECT_EQ(state->due_rules().set_srs_off("modules", "M", true), 0);
    EXPECT_EQ(state->due_rules().set_srs_off("modules", "M", false), 2);
    EXPECT_EQ(*odd, entry);
    ASSERT_TRUE(state->save_data());
    const Json saved = read_json("modules_fiches.json");
    ASSERT_EQ(saved["M"].size(), 3u);
    EXPECT_EQ(saved["M"][1], entry);
    EXPECT_EQ(saved["M > S"][0], entry);
  }
}

TEST_F(NonCardEntries, SearchesKeepOnlyCards) {
  for (const auto& [kind, entry] : NON_CARDS) {
    SCOPED_TRACE(kind);
    fill(entry);
    const FicheList own = *state->fiches("M");
    EXPECT_EQ(search::keyword_filter(own, ""), (FicheList{a, b}));
    EXPECT_EQ(search::keyword_filter(own, "q"), (FicheList{a, b}));
    EXPECT_EQ(search::keyword_filter(own, "question"), (FicheList{b}));
    EXPECT_TRUE(search::fiche_systems(own).empty());
  }
}

// A summary of an entry that is no card reads it as an empty card.
TEST_F(NonCardEntries, SummariesReadTheEntryAsAnEmptyCard) {
  const Json empty = Json::object();
  for (const auto& [kind, entry] : NON_CARDS) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(summaries::fiche_kind(entry).label, summaries::fiche_kind(empty).label);
    EXPECT_EQ(summaries::fiche_title(entry), summaries::fiche_title(empty));
    EXPECT_EQ(summaries::fiche_haystack(entry), summaries::fiche_haystack(empty));
    EXPECT_TRUE(summaries::question_images(entry, QStringLiteral("/nulle/part")).isEmpty());
    EXPECT_TRUE(summaries::answer_images(entry, QStringLiteral("/nulle/part")).isEmpty());
    EXPECT_EQ(search::fiche_search_text(entry), search::fiche_search_text(empty));
  }
}

}  // namespace
}  // namespace korvane::testing
