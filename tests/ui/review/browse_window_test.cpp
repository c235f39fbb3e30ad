#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/occlusion/save_masks.h"
#include "core/storage/constants.h"
#include "review_window_host.h"
#include "ui/review/browse_window.h"
#include "ui/review/cardview.h"

namespace korvane::testing {
namespace {

struct Browse : ::testing::Test {
  Boxes boxes;
  TestHost host;
};

TEST_F(Browse, WalksForwardAndBackWithWrapAround) {
  FicheRef a = card("a"), b = card("b"), c = card("c");
  FicheListRef list = module_of_cards(host, "Anatomie", {a, b, c});
  BrowseWindow win(host, "Anatomie", list);
  EXPECT_EQ(win.windowTitle(), "Mode Libre — Anatomie");
  EXPECT_EQ(win.hint->text(), "⌨️ Retourner la carte\u00a0: Barre Espace  |  Suivant\u00a0: Ctrl + N");

  struct Step {
    std::function<void()> move;
    FicheRef shown;
    QString counter;
    int progress;
  };
  const std::vector<Step> steps = {
      {[] {}, a, "📊 Progression de la session\u00a0: Carte 1 / 3", 333},
      {[&] { win.next_card(); }, b, "📊 Progression de la session\u00a0: Carte 2 / 3", 666},
      {[&] { win.next_card(); }, c, "📊 Progression de la session\u00a0: Carte 3 / 3", 1000},
      {[&] { win.next_card(); }, a, "📊 Progression de la session\u00a0: Carte 1 / 3", 333},
      {[&] { win.prev_card(); }, c, "📊 Progression de la session\u00a0: Carte 3 / 3", 1000},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].move();
    EXPECT_EQ(win.card->fiche, steps[i].shown) << i;
    EXPECT_EQ(win.counter->text(), steps[i].counter) << i;
    EXPECT_EQ(win.progress->value(), steps[i].progress) << i;
  }
  EXPECT_EQ(win.upcoming(8), (FicheList{c, a, b}));
  EXPECT_TRUE(win.upcoming(0).empty());

  // Flipping follows the face button; a new card is shown on its question.
  win.face_btn->click();
  EXPECT_TRUE(win.card->show_answer);
  EXPECT_EQ(win.face_btn->text(), "↩ Revoir la question");
  win.next_card();
  EXPECT_FALSE(win.card->show_answer);
  EXPECT_EQ(win.face_btn->text(), "Afficher la réponse");
}

TEST_F(Browse, DeleteRemovesTheVeryCardFromTheSharedList) {
  // Two cards alike in every field: deleting the one on screen leaves its twin.
  FicheRef a = card("same"), twin = card("same"), c = card("c");
  FicheListRef list = module_of_cards(host, "Anatomie", {a, twin, c});
  BrowseWindow win(host, "Anatomie", list, 1);
  win.show();
  ASSERT_EQ(win.card->fiche, twin);

  boxes.answer = false;
  win.delete_current();
  EXPECT_EQ(list->size(), 3u);
  EXPECT_FALSE(host.read_json("modules_fiches.json"));

  boxes.answer = true;
  win.delete_current();
  EXPECT_EQ(host.st->data.get("Anatomie"), list);
  EXPECT_EQ(*list, (FicheList{a, c}));
  EXPECT_EQ(win.session.list, list);
  EXPECT_EQ(win.card->fiche, c);
  EXPECT_EQ(win.session.pos, 1);
  EXPECT_EQ(win.counter->text(), "📊 Progression de la session\u00a0: Carte 2 / 2");
  EXPECT_EQ((*host.read_json("modules_fiches.json"))["Anatomie"].size(), 2u);
  ASSERT_TRUE(current_toast(&win));
  EXPECT_EQ(current_toast(&win)->text(), "🗑  Fiche supprimée");
  EXPECT_EQ(boxes.shown.back().text, "Supprimer définitivement cette fiche\u00a0?\n\n« same »");

  // The last card deleted: the new last card is shown; the only card deleted: the window closes.
  win.delete_current();
  EXPECT_EQ(win.card->fiche, a);
  win.delete_current();
  EXPECT_FALSE(win.isVisible());
  EXPECT_EQ(win.result(), QDialog::Accepted);
}

TEST_F(Browse, PackCardsAreNotDeleted) {
  FicheRef p = card("pack", {{"_pack", true}});
  FicheListRef list = module_of_cards(host, "Pack", {p});
  BrowseWindow win(host, "Pack", list);
  win.delete_current();
  EXPECT_EQ(host.pack_notices, 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(list->size(), 1u);
}

TEST_F(Browse, EditKeepsTheShownCardWhenOthersDisappear) {
  FicheRef a = card("a"), b = card("b"), c = card("c");
  FicheListRef list = module_of_cards(host, "Anatomie", {a, b, c});
  // A narrowed list of the window's own.
  BrowseWindow win(host, "Anatomie", make_fiche_list({a, b, c}), 2, QString("🔎 os"), true);
  EXPECT_EQ(win.windowTitle(), "Mode Libre — Anatomie  ·  🔎 os");

  // An edit that changes nothing else only renders again.
  win.edit_current();
  ASSERT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.edits[0].first, c);
  EXPECT_EQ(host.edits[0].second, "Anatomie");
  EXPECT_EQ(win.session.pos, 2);

  // The editor replaced the first two cards (as an occlusion edit does): the same card stays shown.
  host.on_edit = [&](const FicheRef&) {
    std::erase_if(*list, [&](const FicheRef& f) { return f != c; });
    return true;
  };
  win.edit_current();
  EXPECT_EQ(*win.session.list, (FicheList{c}));
  EXPECT_EQ(win.session.pos, 0);
  EXPECT_EQ(win.card->fiche, c);

  // A cancelled edit changes nothing on screen.
  host.on_edit = [](const FicheRef&) { return false; };
  win.edit_current();
  EXPECT_EQ(win.card->fiche, c);
}

// Deleting a mask of the shown occlusion set, through the editor's save, deletes that mask's card
// from the module's own list in place: the counter and the position follow the cards left at once,
// the card on screen staying, whether the mask deleted came before it or after it.
TEST_F(Browse, DeletingAMaskOfTheShownSetCountsTheCardsLeftAtOnce) {
  const occlusion::Masks five = {{0, 0, 1, 1}, {2, 2, 3, 3}, {4, 4, 5, 5}, {6, 6, 7, 7}, {8, 8, 9, 9}};
  struct Case {
    size_t deleted;
    QString counter;
    int progress;
  } cases[] = {{0, "📊 Progression de la session\u00a0: Carte 2 / 4", 500},
               {4, "📊 Progression de la session\u00a0: Carte 3 / 4", 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    host.st->data.set("Os", make_fiche_list());
    ASSERT_EQ(occlusion::save_masks(host.st->data, "Os", "plan.png", nullptr, five, "one", {}).kind,
              occlusion::MaskSave::Saved);
    const FicheListRef list = host.st->data.get("Os");
    ASSERT_EQ(list->size(), 5u);
    const FicheList before = *list;
    BrowseWindow win(host, "Os", list, 2);
    ASSERT_EQ(win.counter->text(), "📊 Progression de la session\u00a0: Carte 3 / 5");
    host.on_edit = [&](const FicheRef& f) {
      occlusion::Masks left = five;
      left.erase(left.begin() + std::ptrdiff_t(c.deleted));
      return occlusion::save_masks(host.st->data, "Os", "plan.png", f, left, "one", {}).kind ==
             occlusion::MaskSave::Saved;
    };
    win.edit_current();
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ(win.card->fiche, before[2]);
    EXPECT_EQ(win.counter->text(), c.counter);
    EXPECT_EQ(win.progress->value(), c.progress);
    win.next_card();
    EXPECT_EQ(win.card->fiche, before[3]);
  }
}

TEST_F(Browse, StarringFollowsTheCardAndIsSaved) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  EXPECT_EQ(win.fav_btn->text(), "☆  Favori");
  win.toggle_favorite();
  EXPECT_EQ((*a)["favori"], true);
  EXPECT_EQ(win.fav_btn->text(), "⭐  Favori");
  EXPECT_TRUE(win.fav_btn->styleSheet().contains("#FEF3C7"));
  EXPECT_EQ(win.fav_btn->font().pixelSize(), 12);
  EXPECT_EQ((*host.read_json("modules_fiches.json"))["Anatomie"][0]["favori"], true);
  win.toggle_favorite();
  EXPECT_FALSE(a->contains("favori"));
  EXPECT_EQ(win.fav_btn->text(), "☆  Favori");
  EXPECT_TRUE(win.fav_btn->styleSheet().isEmpty());
}

// Windows over cards the module does not hold itself: a module whose cards all sit in its
// sub-modules, and the starred cards. An edit or a deletion there must leave the window going.
TEST_F(Browse, CardsOfSubModulesAndFavouritesSurviveEditsAndDeletions) {
  FicheRef a = card("a"), b = card("b", {{"favori", true}}), c = card("c", {{"favori", true}});
  module_of_cards(host, "Anatomie > Cœur", {a, b});
  module_of_cards(host, "Anatomie > Rein", {c});
  host.st->data["Anatomie"] = make_fiche_list();

  BrowseWindow tree(host, "Anatomie", make_fiche_list(host.st->fiches_tree("Anatomie")));
  tree.show();
  tree.edit_current();
  EXPECT_TRUE(tree.isVisible());
  EXPECT_EQ(tree.session.list->size(), 3u);
  EXPECT_EQ(tree.card->fiche, a);
  tree.delete_current();
  EXPECT_TRUE(tree.isVisible());
  EXPECT_EQ(*tree.session.list, (FicheList{b, c}));
  EXPECT_EQ(tree.card->fiche, b);

  BrowseWindow fav(host, FAV_KEY, host.st->fiches(FAV_KEY));
  fav.show();
  // Unstarring keeps the card in the window, through a later edit too.
  fav.toggle_favorite();
  fav.edit_current();
  EXPECT_TRUE(fav.isVisible());
  EXPECT_EQ(*fav.session.list, (FicheList{b, c}));
  fav.next_card();
  fav.delete_current();
  EXPECT_TRUE(fav.isVisible());
  EXPECT_EQ(*fav.session.list, (FicheList{b}));
}

TEST_F(Browse, EntriesThatAreNoCardsAreNeverShown) {
  FicheRef a = card("a"), c = card("c");
  module_of_cards(host, "Anatomie", {a, make_fiche(Json::array({1, 2})), c});
  BrowseWindow win(host, "Anatomie", host.st->fiches("Anatomie"));
  EXPECT_EQ(*win.session.list, (FicheList{a, c}));
  win.next_card();
  EXPECT_EQ(win.card->fiche, c);
  win.session.keyword = true;
  win.clear_keyword();
  EXPECT_EQ(*win.session.list, (FicheList{a, c}));
  EXPECT_EQ(win.card->fiche, c);

  // A module holding no card of its own stands for its sub-modules: an edit keeps their cards alive.
  FicheRef s = card("s");
  module_of_cards(host, "Os > Main", {s});
  host.st->data["Os"] = make_fiche_list({make_fiche(Json(7))});
  BrowseWindow tree(host, "Os", make_fiche_list(host.st->fiches_tree("Os")));
  tree.show();
  tree.edit_current();
  EXPECT_TRUE(tree.isVisible());
  EXPECT_EQ(*tree.session.list, FicheList{s});
}

TEST_F(Browse, DroppingTheKeyword) {
  FicheRef a = card("a"), b = card("b"), c = card("c");
  FicheListRef list = module_of_cards(host, "Anatomie", {a, b, c});
  host.st->set_active_keyword("os", "Anatomie");

  // With a table filter: the module's cards within the table, in module order, on the same face.
  BrowseWindow win(host, "Anatomie", make_fiche_list({c, a}), 0, QString("🔎 os  ·  Table"), true,
                   FicheIds{a.get(), b.get(), c.get()}, QString("Table"));
  win.show();
  EXPECT_TRUE(win.extra_btn->isVisible());
  win.card->toggle();
  win.extra_btn->click();
  EXPECT_EQ(host.st->active_keyword("Anatomie"), "");
  EXPECT_FALSE(win.session.keyword);
  EXPECT_FALSE(win.extra_btn->isVisible());
  EXPECT_EQ(*win.session.list, (FicheList{a, b, c}));
  EXPECT_NE(win.session.list, list);
  EXPECT_EQ(win.session.pos, 2);
  EXPECT_EQ(win.card->fiche, c);
  EXPECT_TRUE(win.card->show_answer);
  EXPECT_EQ(win.windowTitle(), "Mode Libre — Anatomie  ·  Table");

  // Without one: the window shares the module's list again.
  BrowseWindow plain(host, "Anatomie", make_fiche_list({b}), 0, QString("🔎 os"), true);
  plain.clear_keyword();
  EXPECT_EQ(plain.session.list, list);
  EXPECT_EQ(plain.session.pos, 1);
  EXPECT_EQ(plain.windowTitle(), "Mode Libre — Anatomie");

  // Nothing to rebuild from (the cards lie in sub-modules that a table filter excludes): the window
  // keeps its cards instead of running empty.
  FicheRef d = card("d");
  module_of_cards(host, "Rein > Cortex", {d});
  BrowseWindow empty(host, "Rein", make_fiche_list({d}), 0, QString("🔎 os"), true, FicheIds{},
                     QString("Table"));
  empty.clear_keyword();
  EXPECT_EQ(*empty.session.list, (FicheList{d}));
  EXPECT_EQ(empty.card->fiche, d);
  EXPECT_FALSE(empty.extra_btn->isVisible());
}

}  // namespace
}  // namespace korvane::testing
