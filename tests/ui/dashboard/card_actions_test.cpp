/*
 * Drives the dashboard page as a user would, by selecting a module, ticking table rows and using
 * the header, the buttons and the menus, then checks the stored cards, the toasts and what the
 * page asked of its host. Message boxes are recorded and answered by the fixture, and the target
 * chooser and keyword dialog are replaced by lambdas that answer at once. Cards go straight into
 * the host's data, so they are mostly added before the page is built on their module. Many checks
 * compare card pointers, since two cards may have equal content.
 */
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <set>

#include "core/storage/constants.h"
#include "dashboard_fixture.h"
#include "gestures.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {
namespace {

// The page with its message boxes recorded and answered.
class Actions : public DashboardTest {
 protected:
  // Grows through the whole test; a test that counts the boxes of a later step clears it first.
  std::vector<BoxRequest> boxes;
  // The answer to each box, plain warnings included.
  bool answer_yes = true;
  Notifier previous;
  void SetUp() override {
    // The lambda captures the fixture, so TearDown has to put the former notifier back before the
    // fixture is destroyed.
    previous = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{answer_yes, std::nullopt};
    });
  }
  void TearDown() override { set_notifier(previous); }

  // Appends the card to the module's list, creating the module if it is absent, and saves nothing.
  // The returned pointer is the one stored in the list, which lets tests follow a card through
  // moves and deletions.
  FicheRef add_card(const std::string& module, Json card) {
    FicheListRef list = host.st->data.get(module);
    if (!list) list = add_module(module);
    auto f = std::make_shared<Fiche>(std::move(card));
    list->push_back(f);
    return f;
  }
  std::unique_ptr<Dashboard> page_on(const std::string& module) {
    auto page = make();
    page->on_module_select(module);
    return page;
  }
  // Replaces the selection with the given view rows, counted from 0 at the top; an empty list
  // leaves nothing ticked. The Rows flag widens each column-0 index to its full row.
  static void tick(Dashboard& page, std::initializer_list<int> rows) {
    page.block().table->view->clearSelection();
    for (int r : rows)
      page.block().table->view->selectionModel()->select(
          page.block().table->view->model()->index(r, 0),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Empty when no toast is showing, so the absence of a message can be compared too.
  QString toast_text(Dashboard& page) {
    QLabel* t = current_toast(page.window());
    return t ? t->text() : QString();
  }
  // Separators become "---", which puts the grouping of the menu under test along with its order.
  static std::vector<QString> entries(QMenu* menu) {
    std::vector<QString> out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
  }
  // Matches on the start because captions end in changing counts. Gives the first match, or null.
  static QAction* entry(QMenu* menu, const QString& start) {
    for (QAction* a : menu->actions())
      if (a->text().startsWith(start)) return a;
    return nullptr;
  }
  // The button under the table whose caption starts so.
  static QPushButton* footer(Dashboard& page, const QString& start) {
    for (QPushButton* b : page.block().table->action_btns)
      if (b->text().startsWith(start)) return b;
    return nullptr;
  }
  // A click on the header of the table's type column.
  static void click_type_header(Dashboard& page) {
    click_section(*page.block().table->view->horizontalHeader(), C_KIND);
  }
  // The menu a right click on the table at `at` (in its viewport) opens, null when none opens.
  QMenu* row_menu(Dashboard& page, QPoint at) {
    // Cleared first, or a click that opens nothing would return the menu of an earlier one.
    shown_menu = nullptr;
    context_click(page.block().table->view->viewport(), at);
    return shown_menu;
  }
  // The menu of the "Révision" button under the table, null when none opens.
  QMenu* review_menu(Dashboard& page) {
    shown_menu = nullptr;
    footer(page, QStringLiteral("⏸  Révision"))->click();
    return shown_menu;
  }
};

TEST_F(Actions, TypeHeaderCyclesThroughThePresentTypesThenBackWithAToast) {
  // A card without a type counts as "Q/R".
  add_card("M", {{"question", "a"}});
  add_card("M", {{"question", "b"}, {"type", "image_occlusion"}});
  add_card("M", {{"question", "c"}, {"type", "qcm"}});
  auto page = page_on("M");
  std::vector<QString> seen;
  // The types come in a fixed order, not that of the cards: QCM precedes Occlusion although it was
  // added last. The fourth click removes the filter, noted here as "*", and is the only one to
  // show a toast.
  for (int i = 0; i < 4; ++i) {
    click_type_header(*page);
    seen.push_back(page->block().shown().kind.value_or(QStringLiteral("*")));
    if (i < 3) {
      EXPECT_EQ(toast_text(*page), QString()) << i;
    }
  }
  EXPECT_EQ(seen, (std::vector<QString>{"Q/R", "QCM", "Occlusion", "*"}));
  EXPECT_EQ(toast_text(*page), QStringLiteral("Toutes les fiches, dans leur ordre d'origine"));
}

// With no type present there is nothing to step through, so the first click already lands on the
// full view.
TEST_F(Actions, EmptyViewKeepsEveryCardAndToasts) {
  add_module("Vide");
  auto page = page_on("Vide");
  click_type_header(*page);
  EXPECT_FALSE(page->block().shown().kind);
  EXPECT_EQ(toast_text(*page), QStringLiteral("Toutes les fiches, dans leur ordre d'origine"));
}

TEST_F(Actions, StarringManyTickedCardsWritesOnceAndSaysHowMany) {
  // Cards 0 and 1 start as favourites, 2 and 3 don't. A mixed selection is starred as a whole, not
  // toggled card by card, and the toast counts all four.
  for (int i = 0; i < 4; ++i) add_card("M", {{"question", std::to_string(i)}, {"favori", i < 2}});
  auto page = page_on("M");
  tick(*page, {0, 1, 2, 3});
  // Only the difference matters: one click must cause one write, however many cards are ticked.
  const int before = host.cards_writes;
  footer(*page, QStringLiteral("⭐  Favori"))->click();
  EXPECT_EQ(host.cards_writes - before, 1);
  for (const auto& f : *host.st->data.get("M")) EXPECT_EQ((*f)["favori"], true);
  for (const auto& r : page->block().table->selected_rows()) EXPECT_TRUE(r->fav);
  EXPECT_EQ(toast_text(*page), QStringLiteral("⭐  4 fiches ajoutées aux favoris"));

  // When the ticked cards are all favourites the button removes the star, and the key is erased,
  // not set to false.
  tick(*page, {1});
  footer(*page, QStringLiteral("⭐  Favori"))->click();
  EXPECT_FALSE((*host.st->data.get("M"))[1]->contains("favori"));
  EXPECT_EQ(toast_text(*page), QStringLiteral("⭐  1 fiche retirée des favoris"));
}

TEST_F(Actions, ReviewMenuOffersWhatChangesAndPuttingBackSpreads) {
  // One card a day: the due cards can't share a day, so putting cards back has to spread them.
  host.st->config["srs_spread_per_day"] = 1;
  add_card("M", {{"question", "in"}, {"due_date", "2024-03-01"}});
  add_card("M", {{"question", "out1"}, {"hors_srs", true}, {"due_date", "2024-03-01"}});
  add_card("M", {{"question", "out2"}, {"hors_srs", true}, {"due_date", "2024-03-02"}});
  auto page = page_on("M");
  // Both cards are out of review, so taking them out is not offered.
  tick(*page, {1, 2});
  QMenu* only_out = review_menu(*page);
  ASSERT_TRUE(only_out);
  EXPECT_EQ(entries(only_out), (std::vector<QString>{"▶️  Remettre 2 fiches en révision FSRS"}));
  tick(*page, {0, 1, 2});
  QMenu* mixed = review_menu(*page);
  ASSERT_TRUE(mixed);
  // Both counts are the number of ticked cards, 3, and not the one or two that would really
  // change.
  EXPECT_EQ(entries(mixed), (std::vector<QString>{"⏸  Retirer 3 fiches de la révision FSRS",
                                                  "▶️  Remettre 3 fiches en révision FSRS"}));
  // The second entry puts the cards back, which erases hors_srs from each.
  mixed->actions()[1]->trigger();
  for (const auto& f : *host.st->data.get("M")) EXPECT_FALSE(f->contains("hors_srs"));
  EXPECT_TRUE(
      toast_text(*page).startsWith(QStringLiteral("▶️ Remis en révision · fiches dues étalées sur ")))
      << toast_text(*page).toStdString();
  // The number of days between the two checked ends is left open.
  EXPECT_TRUE(toast_text(*page).endsWith(QStringLiteral(" jours (1 max. par jour)")));
  EXPECT_TRUE(page->block().table->selected_rows().empty()) << "the table was refilled";

  // The refill dropped the selection, so the row has to be ticked again before the menu is used.
  tick(*page, {0});
  QMenu* one_in = review_menu(*page);
  ASSERT_TRUE(one_in);
  ASSERT_TRUE(entry(one_in, QStringLiteral("⏸  Retirer")));
  entry(one_in, QStringLiteral("⏸  Retirer"))->trigger();
  EXPECT_EQ((*(*host.st->data.get("M"))[0])["hors_srs"], true);
  EXPECT_EQ(toast_text(*page),
            QStringLiteral(
                "⏸️ Retiré de la révision\u00a0: ces fiches ne sont plus comptées « à réviser »"));
}

TEST_F(Actions, CopyGivesFreshCardsAfterTheOriginalsWithNewDistinctUids) {
  const FicheRef a =
      add_card("A", {{"question", "1"}, {"uid", "u1"}, {"favori", true}, {"repetition", 5}, {"interval", 9}});
  const FicheRef b = add_card("A", {{"question", "2"}, {"uid", "u2"}, {"repetition", 2}});
  auto page = page_on("A");
  // Stands in for the module chooser and picks at once. The target is the cards' own module, which
  // a copy accepts though a move refuses it.
  page->pick_target = [](const Dashboard::PickPlace&, std::function<void(const std::string&)> choose) {
    choose("A");
  };
  tick(*page, {0, 1});
  page->send_fiches("copy");
  const FicheListRef list = host.st->data.get("A");
  ASSERT_EQ(list->size(), 4u);
  // Pointer comparison: the originals are still the same objects, in their places.
  EXPECT_EQ((*list)[0], a);
  EXPECT_EQ((*list)[1], b);
  std::set<std::string> uids;
  for (int i = 2; i < 4; ++i) {
    const Fiche& c = *(*list)[i];
    // Copies follow the order of the originals: index 2 holds question "1" and index 3 holds "2".
    EXPECT_EQ(c["question"], std::to_string(i - 1));
    EXPECT_EQ(c["repetition"], 0);
    // The second original had no interval, yet its copy must hold 0.
    EXPECT_EQ(c["interval"], 0);
    EXPECT_FALSE(c.contains("favori"));
    uids.insert(c.value("uid", ""));
  }
  // Adding the two original uids to the two new ones gives four only if none of them coincide; a
  // set would merge any repeat.
  uids.insert("u1");
  uids.insert("u2");
  EXPECT_EQ(uids.size(), 4u) << "fresh uids, distinct from each other and from the originals";
  EXPECT_EQ(toast_text(*page), QStringLiteral("✅ 2 fiches copiées vers « A »"));
}

TEST_F(Actions, MoveToANewSubModuleAndTheAlreadyThereMessage) {
  add_card("Anatomie", {{"question", "x"}});
  const FicheRef m1 = add_card("Bio", {{"question", "1"}});
  add_card("Bio", {{"question", "keep"}});
  const FicheRef m2 = add_card("Bio", {{"question", "1"}});  // equal to the first, not ticked below
  auto page = page_on("Bio");
  std::string target = "Anatomie > Cœur";
  // Captures by reference, so changing `target` later redirects the next move.
  page->pick_target = [&](const Dashboard::PickPlace&, std::function<void(const std::string&)> choose) {
    choose(target);
  };
  tick(*page, {0});
  page->send_fiches("move");
  // The new sub-module is placed right after its parent, ahead of "Bio", instead of at the end.
  EXPECT_EQ(host.st->data.keys(), (std::vector<std::string>{"Anatomie", "Anatomie > Cœur", "Bio"}));
  // The target holds the moved card itself, not a duplicate. The toast below shows the path with
  // "›" where the key has ">".
  EXPECT_EQ(*host.st->data.get("Anatomie > Cœur"), FicheList{m1});
  ASSERT_EQ(host.st->data.get("Bio")->size(), 2u);
  EXPECT_EQ((*host.st->data.get("Bio"))[1], m2) << "the equal card stays";
  EXPECT_EQ(toast_text(*page), QStringLiteral("✅ 1 fiche déplacée vers « Anatomie › Cœur »"));

  tick(*page, {0, 1});
  target = "Bio";
  // A move to the module the cards are already in must stop at the message, without a write.
  const int writes = host.cards_writes;
  boxes.clear();
  page->send_fiches("move");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Ces fiches sont déjà dans ce module."));
  EXPECT_EQ(host.cards_writes, writes);
}

TEST_F(Actions, PackCardsAreCopiedAsOwnButNeverMovedOrDeleted) {
  // The _pack flag is what makes the page refuse to move or delete this card.
  const FicheRef pack =
      add_card("Pack", {{"question", "p"}, {"_pack", true}, {"image_path", "pack://p/a.png"}});
  add_module("Mine");
  auto page = page_on("Pack");
  page->pick_target = [](const Dashboard::PickPlace&, std::function<void(const std::string&)> choose) {
    choose("Mine");
  };
  tick(*page, {0});
  page->send_fiches("move");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Déplacer"));
  EXPECT_TRUE(host.st->data.get("Mine")->empty());

  tick(*page, {0});
  page->delete_fiche();
  // The refusal to delete goes to the host, with wording that fits a selection, and the card
  // stays.
  EXPECT_EQ(host.asked.back(), "pack:Une des fiches sélectionnées");
  EXPECT_EQ(host.st->data.get("Pack")->size(), 1u);

  tick(*page, {0});
  page->send_fiches("copy");
  ASSERT_EQ(host.st->data.get("Mine")->size(), 1u);
  const Fiche& copy = *(*host.st->data.get("Mine"))[0];
  EXPECT_FALSE(copy.contains("_pack"));
  EXPECT_EQ(copy["image_path"], "/images/p/a.png");
  EXPECT_TRUE(pack->contains("_pack"));
}

TEST_F(Actions, SendMenuNamesTheCountAndNoSelectionWarns) {
  for (int i = 0; i < 5; ++i) add_card("A", {{"question", std::to_string(i)}});
  auto page = page_on("A");
  // Without an argument, send_fiches offers copy and move in a menu, but the selection is tested
  // first: with none, only the warning appears.
  page->send_fiches();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Sélectionnez au moins une fiche."));
  tick(*page, {0, 1, 2, 3, 4});
  shown_menu = nullptr;
  page->send_fiches();
  ASSERT_TRUE(shown_menu);
  EXPECT_EQ(entries(shown_menu),
            (std::vector<QString>{"📋  Copier 5 fiches vers…", "➡️  Déplacer 5 fiches vers…"}));
}

TEST_F(Actions, DeletionGoesByIdentityAcrossModulesInTheFavouritesView) {
  const FicheRef a1 = add_card("A", {{"question", "same"}, {"favori", true}});
  const FicheRef a2 = add_card("A", {{"question", "same"}, {"favori", true}});
  const FicheRef b1 = add_card("B", {{"question", "b"}, {"favori", true}});
  auto page = page_on(FAV_KEY);
  // The view lists a1, a2, b1, so this ticks a2 and b1. a1 has the same content as a2 and must
  // survive.
  tick(*page, {1, 2});
  page->delete_fiche();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, QStringLiteral("Supprimer 2 fiches\u00a0?"));
  EXPECT_EQ(*host.st->data.get("A"), FicheList{a1});
  EXPECT_TRUE(host.st->data.get("B")->empty());
  // Losing its last card does not remove a module.
  EXPECT_TRUE(host.st->data.contains("B"));
  EXPECT_EQ(toast_text(*page), QStringLiteral("🗑  2 fiches supprimées"));
  (void)a2;
  (void)b1;
}

TEST_F(Actions, DeclinedOrUnselectedDeletionChangesNothing) {
  add_card("A", {{"question", "1"}});
  auto page = make();  // no module chosen: the module test comes first
  page->delete_fiche();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Veuillez sélectionner un module."));
  page->on_module_select("A");
  tick(*page, {0});
  // Here the confirmation is answered with no, which must leave the card in place.
  answer_yes = false;
  page->delete_fiche();
  EXPECT_EQ(host.st->data.get("A")->size(), 1u);
}

TEST_F(Actions, FailedSaveShowsItsErrorAndNoSuccessToast) {
  add_card("A", {{"question", "1"}});
  add_card("A", {{"question", "2"}});
  auto page = page_on("A");
  // A folder where the cards file should be: the write fails.
  std::filesystem::remove(host.st->data_file());
  std::filesystem::create_directories(host.st->data_file());
  tick(*page, {0});
  page->delete_fiche();
  // The card is gone from memory although the save failed: the deletion is not rolled back.
  EXPECT_EQ(host.st->data.get("A")->size(), 1u);
  // The save error comes through the host's notices, not through the recorded boxes.
  ASSERT_FALSE(host.notices.empty());
  EXPECT_EQ(host.notices.back().title, "Erreur");
  EXPECT_EQ(toast_text(*page), QString());
}

TEST_F(Actions, RowMenuEntriesAndEnabledStates) {
  // Only card 1 is out of review; the others hold hors_srs as false, which counts the same as not
  // having it.
  for (int i = 0; i < 4; ++i) add_card("A", {{"question", std::to_string(i)}, {"hors_srs", i == 1}});
  auto page = page_on("A");
  // The middle of a row's cell in viewport coordinates, the ones row_menu expects.
  auto center = [&](int row) {
    return page->block().table->view->visualRect(page->block().table->view->model()->index(row, 2)).center();
  };
  tick(*page, {0, 1, 2});
  // A right click on a row already selected keeps all three ticked, so the entries speak of 3
  // cards.
  QMenu* on_selected = row_menu(*page, center(1));
  ASSERT_TRUE(on_selected);
  EXPECT_EQ(entries(on_selected),
            (std::vector<QString>{
                "👁  Ouvrir", "✏  Modifier", "---", "📋  Copier 3 fiches vers…",
                "➡️  Déplacer 3 fiches vers…", "---", "▶️  Remettre 3 fiches en révision FSRS",
                "⏸️  Retirer 3 fiches de la révision FSRS", "---", "🗑  Supprimer 3 fiches"}));
  // Editing takes exactly one card, so the entry is shown but disabled.
  EXPECT_FALSE(entry(on_selected, "✏")->isEnabled());
  EXPECT_EQ(page->block().table->selected_rows().size(), 3u);

  QMenu* on_other = row_menu(*page, center(3));
  ASSERT_TRUE(on_other);
  EXPECT_EQ(page->block().table->selected_rows().size(), 1u) << "an unselected row becomes the only one";
  EXPECT_TRUE(entry(on_other, "✏")->isEnabled());
  // Row 3 is in review, so only taking it out is offered.
  EXPECT_FALSE(entry(on_other, "▶️"));
  EXPECT_TRUE(entry(on_other, "⏸️"));

  // A point near the bottom of the viewport, below the four rows: no menu opens and the selection
  // is left as it was.
  EXPECT_EQ(row_menu(*page, QPoint(5, page->block().table->view->viewport()->height() - 2)), nullptr);
  EXPECT_EQ(page->block().table->selected_rows().size(), 1u);
}

TEST_F(Actions, EditBrowseAndQcmHandOverTheRightCards) {
  const FicheRef own = add_card("A", {{"question", "own"}});
  const FicheRef sub = add_card("A > S", {{"question", "sub"}, {"favori", true}});
  auto page = page_on("A");
  // Clears the selection, since editing refuses none as well as several.
  tick(*page, {});
  page->edit_fiche();
  EXPECT_EQ(boxes.back().text, QStringLiteral("Sélectionnez une seule fiche."));
  tick(*page, {0});
  // Makes the host report that the editor saved, after which the page refreshes its table and
  // tree.
  host.edit_result = true;
  // What the editor's save leaves: the card's text changed, and a module made meanwhile.
  (*own)["question"] = "own, revue";
  add_module("B");
  page->edit_fiche();
  ASSERT_EQ(host.edited.size(), 1u);
  EXPECT_EQ(host.edited[0], std::make_pair(own, std::string("A")));
  EXPECT_EQ(page->block().table->model->rows().front()->text, QStringLiteral("own, revue"))
      << "the table is filled again";
  EXPECT_FALSE(
      page->side().tree->findItems(QStringLiteral("B"), Qt::MatchEndsWith | Qt::MatchRecursive).isEmpty())
      << "the tree is rebuilt";

  tick(*page, {0});
  page->open_selected_fiche();
  EXPECT_EQ(host.asked.back(), "browse_from");
  // Opening hands over just the card of A itself, whereas the quiz below also takes the card of
  // the sub-module "A > S".
  EXPECT_EQ(host.handed.back(), FicheList{own});

  page->open_qcm();
  EXPECT_EQ(host.asked.back(), "quiz:A");
  EXPECT_EQ(host.handed.back(), (FicheList{own, sub}));

  page->on_module_select(FAV_KEY);
  page->open_qcm();
  EXPECT_EQ(host.asked.back(), "quiz:Favoris");
  // In the favourites view the quiz gets the starred cards only, under the name "Favoris".
  EXPECT_EQ(host.handed.back(), FicheList{sub});
  tick(*page, {0});
  page->edit_fiche();
  // The editor is given the module that holds the card, not the favourites view it was picked
  // from.
  EXPECT_EQ(host.edited.back(), std::make_pair(sub, std::string("A > S")));
}

TEST_F(Actions, KeywordLauncherStartsTheChosenSessionAndWarnsOnAnEmptyCollection) {
  add_module("Vide");
  auto page = page_on("Vide");
  int dialogs = 0;
  std::optional<KeywordChoice> answer;
  // Counts its calls and returns `answer`, captured by reference so that each step can set another
  // choice.
  page->run_keyword_dialog = [&](const std::string& module) {
    EXPECT_EQ(module, "Vide");
    ++dialogs;
    return answer;
  };
  page->open_keyword_review();
  EXPECT_EQ(boxes.back().text, QStringLiteral("Module vide."));
  // The warning must come before the dialog is opened.
  EXPECT_EQ(dialogs, 0);

  // "Vide" is still empty, but a card elsewhere is enough for the dialog to open: the emptiness
  // test covers the whole collection.
  const FicheRef other = add_card("Autre", {{"question", "x"}});
  // "srs" starts a review of the chosen cards under the keyword; "libre" below starts plain
  // browsing, and its absent keyword is recorded as "-".
  answer = KeywordChoice{"srs", {other}, std::string("x")};
  // The keyword window keeps the keyword it was given; the page's button shows it once closed.
  host.st->set_active_keyword("x");
  page->open_keyword_review();
  EXPECT_EQ(host.asked.back(), "srs_subset:x");
  EXPECT_EQ(host.handed.back(), FicheList{other});
  EXPECT_EQ(page->head().btn_keyword->text(), QStringLiteral("🔎  Mot-clé\u00a0: x"));
  answer = KeywordChoice{"libre", {other}, std::nullopt};
  page->open_keyword_review();
  EXPECT_EQ(host.asked.back(), "browse_subset:-");

  // The favourites view is not a module, so the launcher asks for one instead of opening the
  // dialog.
  page->on_module_select(FAV_KEY);
  page->open_keyword_review();
  EXPECT_EQ(boxes.back().text, QStringLiteral("Veuillez sélectionner un module."));
}

}  // namespace
}  // namespace korvane::testing
