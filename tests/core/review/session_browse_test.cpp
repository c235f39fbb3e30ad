#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "core/review/browse_session.h"
#include "core/storage/constants.h"

namespace korvane::testing {
namespace {

FicheRef question_card(const std::string& q) {
  return card({{"question", q}});
}

TEST(BrowseSession, WalksBothWaysWrappingAtTheEnds) {
  FicheRef a = question_card("a"), b = question_card("b"), c = question_card("c");
  BrowseSession s("Anatomie", make_fiche_list({a, make_fiche(Json(3)), b, c}), 1);
  EXPECT_EQ(*s.list, (FicheList{a, b, c}));
  EXPECT_EQ(s.current(), b);
  struct Step {
    void (BrowseSession::*move)();
    FicheRef shown, following;
  };
  for (const Step& step : std::vector<Step>{{&BrowseSession::next, c, a},
                                            {&BrowseSession::next, a, b},
                                            {&BrowseSession::prev, c, a},
                                            {&BrowseSession::prev, b, c}}) {
    (s.*step.move)();
    EXPECT_EQ(s.current(), step.shown) << step.shown->value("question", "");
    EXPECT_EQ(s.following(), step.following);
  }
  EXPECT_EQ(s.upcoming(8), (FicheList{b, c, a}));
  EXPECT_EQ(s.upcoming(2), (FicheList{b, c}));
  EXPECT_TRUE(s.upcoming(0).empty());

  // A start outside the list starts on the first card; an empty list has no card and stays still.
  EXPECT_EQ(BrowseSession("Anatomie", make_fiche_list({a, b}), 5).current(), a);
  BrowseSession empty("Anatomie", make_fiche_list());
  empty.next();
  empty.prev();
  EXPECT_EQ(empty.current(), nullptr);
  EXPECT_EQ(empty.following(), nullptr);
  EXPECT_TRUE(empty.upcoming(3).empty());
}

TEST(BrowseSession, AfterAnEditTheShownCardStaysShown) {
  FicheRef a = question_card("a"), b = question_card("b"), c = question_card("c"), d = question_card("d");
  // The module's own list: the session sees its changes, and keeps it.
  FicheListRef module_list = make_fiche_list({a, b, c, d});
  BrowseSession shared("Anatomie", module_list, 2);
  EXPECT_EQ(shared.after_edit({a.get(), b.get(), c.get(), d.get()}, c, c, module_list),
            BrowseSession::Change::None);
  std::erase(*module_list, a);
  EXPECT_EQ(shared.after_edit({b.get(), c.get(), d.get()}, a, c, module_list), BrowseSession::Change::Moved);
  EXPECT_EQ(shared.list, module_list);
  EXPECT_EQ(shared.pos, 1);
  EXPECT_EQ(shared.current(), c);

  // A list of the session's own loses the cards gone from the collection; when the shown card is
  // gone, the position follows the cards before it.
  BrowseSession own("Anatomie", make_fiche_list({a, b, c, d}), 2);
  EXPECT_EQ(own.after_edit({a.get(), d.get()}, c, c, module_list), BrowseSession::Change::Moved);
  EXPECT_EQ(*own.list, (FicheList{a, d}));
  EXPECT_EQ(own.current(), d);
  EXPECT_EQ(own.after_edit({}, d, d, module_list), BrowseSession::Change::Empty);
}

struct BrowseState : StateTest {};

TEST_F(BrowseState, DroppingTheKeywordRebuildsFromTheModule) {
  auto st = make();
  FicheRef a = question_card("a"), b = question_card("b"), c = question_card("c");
  st->data["Anatomie"] = make_fiche_list({a, b, c});
  FicheListRef list = st->data.get("Anatomie");

  // With a table filter: the module's cards within the table, in module order, the noted card kept.
  BrowseSession table("Anatomie", make_fiche_list({c, a}), 0, QString("🔎 os  ·  Table"), true,
                      FicheIds{a.get(), c.get()}, QString("Table"));
  EXPECT_TRUE(table.drop_keyword(*st, c));
  EXPECT_FALSE(table.keyword);
  EXPECT_EQ(*table.list, (FicheList{a, c}));
  EXPECT_EQ(table.pos, 1);
  EXPECT_EQ(table.label_text, QString("Table"));

  // Without one: the module's own list again; a card it no longer holds makes way for the first.
  BrowseSession plain("Anatomie", make_fiche_list({question_card("gone")}), 0, QString("🔎 os"), true);
  EXPECT_FALSE(plain.drop_keyword(*st, plain.current()));
  EXPECT_EQ(plain.list, list);
  EXPECT_EQ(plain.pos, 0);
  EXPECT_EQ(plain.label_text, std::nullopt);

  // Nothing to rebuild from: the session keeps the cards it shows.
  FicheRef d = question_card("d");
  st->data["Rein > Cortex"] = make_fiche_list({d});
  BrowseSession empty("Rein", make_fiche_list({d}), 0, QString("🔎 os"), true, FicheIds{}, QString("Table"));
  EXPECT_TRUE(empty.drop_keyword(*st, d));
  EXPECT_EQ(*empty.list, FicheList{d});
}

}  // namespace
}  // namespace korvane::testing
