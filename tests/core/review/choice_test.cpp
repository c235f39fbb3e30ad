/*
 * Checks which cards a browse or a review session opens with, and where it starts. The fixture
 * puts one module of four cards, M, into the state, and the tests call browse_cards, srs_cards and
 * ahead_cards on it. Browsing starts from the module or a given subset, narrows by keyword, then
 * by table filter, and drops a filter that would leave nothing. Sessions select by due date
 * instead.
 */
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "core/error.h"
#include "core/review/choice.h"
#include "core/storage/constants.h"
#include "core/text/search.h"

namespace korvane::testing {
namespace {

class ReviewChoice : public StateTest {
 protected:
  std::unique_ptr<AppState> state = make();
  // Questions a, b, c, b: the keyword "b" keeps the second and the fourth.
  FicheListRef m = make_fiche_list({card({{"question", "a"}}), card({{"question", "b"}}),
                                    card({{"question", "c"}}), card({{"question", "b"}})});
  // The keyword search is handed to browse_cards as a function, so the tests pass the real one in
  // the form it expects.
  review::KeywordFilter filter = [](const FicheList& cards, const QString& query) {
    return search::keyword_filter(cards, query);
  };

  void SetUp() override { state->data.set("M", m); }
  FicheRef at(int i) const { return (*m)[static_cast<size_t>(i)]; }
  // Cards come out in the order of the indexes, so pick({2, 0}) also checks that a subset keeps
  // its own order.
  FicheList pick(std::initializer_list<int> indexes) const {
    FicheList out;
    for (int i : indexes) out.push_back(at(i));
    return out;
  }
};

TEST_F(ReviewChoice, BrowseNarrowsByKeywordThenTableAndStartsOnTheAskedCard) {
  // Table filters name cards by address, which tells apart the two cards whose question is "b".
  const std::vector<const Fiche*> favourites{at(0).get(), at(3).get()}, third{at(2).get()};
  struct Case {
    const char* what;
    std::string keyword;
    // In order: start index, subset of cards, label of that subset, start card.
    review::BrowseAsk ask;
    review::TableFilter table;
    FicheList cards;
    int pos;
    std::optional<std::string> label;
    // keyword_on is also true for a labelled subset, even though the active keyword is then passed
    // over.
    bool keyword_on, table_kept;
  } cases[] = {
      {"the whole module from a card",
       "",
       {std::nullopt, std::nullopt, std::nullopt, at(2)},
       {},
       *m,
       2,
       std::nullopt,
       false,
       false},
      {"an index wins over the card",
       "",
       {1, std::nullopt, std::nullopt, at(2)},
       {},
       *m,
       1,
       std::nullopt,
       false,
       false},
      {"an index out of range leaves the card",
       "",
       {7, std::nullopt, std::nullopt, at(3)},
       {},
       *m,
       3,
       std::nullopt,
       false,
       false},
      {"the keyword narrows", "b", {}, {}, pick({1, 3}), 0, "🔎 b", true, false},
      {"the keyword would hide the start card: dropped",
       "b",
       {std::nullopt, std::nullopt, std::nullopt, at(2)},
       {},
       *m,
       2,
       std::nullopt,
       false,
       false},
      {"a keyword keeping nothing is dropped", "zzz", {}, {}, *m, 0, std::nullopt, false, false},
      {"a subset passes over the keyword",
       "b",
       {std::nullopt, pick({2, 0}), "choix", nullptr},
       {},
       pick({2, 0}),
       0,
       "🔎 choix",
       true,
       false},
      {"the table narrows after the keyword",
       "b",
       {},
       {favourites, "filtre : favoris"},
       pick({3}),
       0,
       "🔎 b  ·  filtre : favoris",
       true,
       true},
      {"a table keeping none of the list is dropped",
       "b",
       {},
       {third, "filtre : x"},
       pick({1, 3}),
       0,
       "🔎 b",
       true,
       false},
  };
  // With keyword "b" the list is cards 1 and 3. The favourites 0 and 3 leave card 3, and both
  // labels are joined. The filter on card 2 shares nothing with that list, so it alone is dropped
  // and the keyword stays.
  for (const Case& c : cases) {
    // Set anew for each row, so that no row inherits the keyword of the one before.
    state->set_active_keyword(c.keyword, "M");
    const BrowseRequest r = review::browse_cards(*state, "M", c.ask, filter, c.table);
    EXPECT_EQ(r.module, "M") << c.what;
    EXPECT_EQ(r.cards, c.cards) << c.what;
    EXPECT_EQ(r.pos, c.pos) << c.what;
    EXPECT_EQ(r.label, c.label) << c.what;
    EXPECT_EQ(r.keyword, c.keyword_on) << c.what;
    // The ids and the label of the table filter are present together or absent together.
    EXPECT_EQ(r.table_ids.has_value(), c.table_kept) << c.what;
    EXPECT_EQ(r.table_label.has_value(), c.table_kept) << c.what;
  }
}

TEST_F(ReviewChoice, BrowseOfNothingIsRefusedWithItsMessageAndAnEmptyModuleStandsForItsChildren) {
  state->data.set("Vide", make_fiche_list());
  state->data.set("Anatomie", make_fiche_list());
  FicheListRef heart = cards(2);
  state->data.set("Anatomie > Cœur", heart);
  // The parent holds no card itself, so the cards of its child, named after " > ", are opened.
  EXPECT_EQ(review::browse_cards(*state, "Anatomie", {}, filter).cards, *heart);

  struct Case {
    std::string module;
    // No subset and an empty subset differ: the first opens the module, the second is refused as
    // matching nothing. A subset whose only card is not an object is refused in the same way.
    std::optional<FicheList> subset;
    const char* message;
  } cases[] = {
      {FAV_KEY, std::nullopt, "Aucune fiche favorite."},
      {"Vide", std::nullopt, "Module vide."},
      {"M", FicheList{}, "Aucune fiche ne correspond."},
      {"M", FicheList{make_fiche(Json(3))}, "Aucune fiche ne correspond."},
  };
  for (const Case& c : cases) {
    try {
      review::browse_cards(*state, c.module, {std::nullopt, c.subset, std::nullopt, nullptr}, filter);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.module << ": opened";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.module;
    }
  }
}

TEST_F(ReviewChoice, SessionsTakeTheDueCardsAndAheadTheCardsWithinItsDays) {
  (*at(1))["due_date"] = "2026-01-17";  // two days ahead
  (*at(2))["due_date"] = "2026-01-20";  // five days ahead
  const SrsRequest due = review::srs_cards(*state, "M", std::nullopt, "étiquette");
  EXPECT_EQ(due.module, "M");
  // Cards 0 and 3 carry no due date and count as due now.
  EXPECT_EQ(due.due.size(), 2u);
  EXPECT_EQ(due.label, "étiquette");
  // A subset is still held to the due dates: card 1 is two days away and is left out.
  EXPECT_EQ(review::srs_cards(*state, "M", pick({0, 1})).due, pick({0}));

  // Ahead takes what is due by then, the earliest first.
  EXPECT_EQ(review::ahead_cards(*state, "M", 1).due, pick({0, 3}));
  const SrsRequest ahead = review::ahead_cards(*state, "M", 3);
  // Within three days card 1 is added, after the cards without a date; card 2, five days away,
  // needs the longer reach below.
  EXPECT_EQ(ahead.due, pick({0, 3, 1}));
  EXPECT_EQ(ahead.label, "⏩ en avance (3 j)");
  EXPECT_EQ(review::ahead_cards(*state, "M", 6).due, pick({0, 3, 1, 2}));
}

}  // namespace
}  // namespace korvane::testing
