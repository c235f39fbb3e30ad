/*
 * Checks what the controller does when asked to open something: which cards a review or browsing
 * session receives, which box explains a refusal, which page is refreshed afterwards, and which
 * editor or tool a request reaches. Apart from the plain date checks, each test builds the program
 * with make() and settle(), then arranges modules and config in its state. Results are read from
 * `browse` and `srs`, which describe the session opened, from `boxes` for messages and from
 * `calls` for the services reached. These records build up, so a test clears them before a step
 * whose result it wants to see alone.
 */
#include <fstream>

#include "core/cours/store.h"
#include "core/play/pet.h"
#include "fixture.h"
#include "ui/dashboard/fiche_model.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/review/browse_window.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

// The default date is long past, which makes the card due; tests pass a date in 2999 for a card
// that must not be.
Json card(const char* question, const char* due = "2000-01-01") {
  return {{"question", question}, {"due_date", due}};
}

using Reviews = ControllerTest;

TEST_F(Reviews, EachRefusalHasItsMessageAndOpensNothing) {
  KorvaneApp& a = make();
  settle();
  // The cases share one program and run in order, so each setup puts in place the selection its
  // launch relies on. A module name absent from the data, "Disparu", gets the same answer as no
  // selection at all.
  struct Case {
    std::function<void()> setup, launch;
    const char *title, *text;
  } cases[] = {
      {[&] { a.state->current_module.reset(); }, [&] { a.start_browse(); }, "Attention",
       "Veuillez d'abord sélectionner ou créer un module."},
      {[&] { a.state->current_module = "Disparu"; }, [&] { a.start_srs(); }, "Attention",
       "Veuillez d'abord sélectionner ou créer un module."},
      {[&] { a.state->current_module = FAV_KEY; }, [&] { a.start_browse(); }, "Attention",
       "Aucune fiche favorite."},
      {[&] { add_module("Vide", {}); }, [&] { a.start_browse(); }, "Attention", "Module vide."},
      {[&] { add_module("Plein", {card("a")}); }, [&] { a.start_browse(std::nullopt, FicheList{}); },
       "Attention", "Aucune fiche ne correspond."},
      {[&] { add_module("Plein", {card("a", "2999-01-01")}); },
       [&] { a.start_srs(FicheList{make_fiche(card("x", "2999-01-01"))}); }, "Exceptionnel\u00a0!",
       "🎉 Bravo Docteur\u00a0! Aucune fiche à réviser aujourd'hui dans cette sélection."},
  };
  // A list passed explicitly has its own messages: an empty one is answered by "Aucune fiche ne
  // correspond.", although the module "Plein" does hold a card, while a module without cards gives
  // "Module vide.".
  for (auto& c : cases) {
    boxes.clear();
    c.setup();
    c.launch();
    // Exactly one box: a refusal must not be followed by a second message. The test stops here
    // otherwise, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0].title, c.title);
    EXPECT_EQ(boxes[0].text, c.text);
  }
  // Checked once after all the cases: a session opened by any of them would have left its trace.
  EXPECT_FALSE(browse);
  EXPECT_FALSE(srs);
}

TEST_F(Reviews, NothingDueOpensTheAheadWindowOrSaysTheModuleIsOutOfReview) {
  KorvaneApp& a = make();
  settle();
  // Favourites with nothing due lead to the window for reviewing ahead, with no message box. An
  // explicit selection with nothing due gets the congratulation box of the test above instead.
  a.state->current_module = FAV_KEY;
  a.start_srs();
  EXPECT_TRUE(called(std::string("ahead:") + FAV_KEY + ":bravo"));
  EXPECT_TRUE(boxes.empty());

  add_module("Pause", {card("a")});
  // The module's only card is due, so the refusal can come only from its place in this list.
  a.state->config["srs_off"] = {{"modules", {"Pause"}}};
  a.start_srs();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Hors révision FSRS");
  EXPECT_FALSE(srs);
}

TEST_F(Reviews, ModuleWithoutOwnCardsStandsForItsSubModules) {
  KorvaneApp& a = make();
  settle();
  // " > " separates a module from its sub-module. One card is due and the other is not: browsing
  // from the parent takes both, reviewing takes only the first.
  add_module("Anatomie > Cœur", {card("c1"), card("c2", "2999-01-01")}, false);
  add_module("Anatomie", {});
  a.start_browse();
  ASSERT_TRUE(browse);
  EXPECT_EQ(browse->cards.size(), 2u);
  a.start_srs();
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->due.size(), 1u);
  // The session keeps the name of the parent that was chosen, although its cards come from the
  // sub-module, and the parent is also the one remembered as last module.
  EXPECT_EQ(srs->module, "Anatomie");
  EXPECT_EQ(a.state->config["last_module"], "Anatomie");
}

TEST_F(Reviews, BrowseStartCardKeywordAndTableFilter) {
  KorvaneApp& a = make();
  settle();
  // "b" appears twice, at positions 1 and 3, so that the keyword keeps two cards and the
  // favourites filter can then single out one of them.
  FicheListRef list = add_module("M", {card("a"), card("b"), card("c"), card("b")});

  a.start_browse(std::nullopt, std::nullopt, std::nullopt, (*list)[2]);
  EXPECT_EQ(browse->cards, *list) << "no narrowing: the module's own list";
  EXPECT_EQ(browse->pos, 2);
  a.start_browse(7, std::nullopt, std::nullopt, (*list)[1]);  // an index out of range leaves the start card
  EXPECT_EQ(browse->pos, 1);
  // Out of range with no start card to fall back on: the session opens on the first card.
  a.start_browse(-1);
  EXPECT_EQ(browse->pos, 0);

  a.state->set_active_keyword("b", "M");
  a.start_browse();
  EXPECT_EQ(browse->cards, (FicheList{(*list)[1], (*list)[3]}));
  EXPECT_EQ(browse->label, "🔎 b");
  EXPECT_TRUE(browse->keyword);
  // The keyword would hide the start card: dropped, whole module from that card.
  a.start_browse(std::nullopt, std::nullopt, std::nullopt, (*list)[2]);
  EXPECT_EQ(browse->cards.size(), 4u);
  // Dropped for this session only: the keyword stays active in the state, as the labels checked
  // further down show.
  EXPECT_FALSE(browse->keyword);
  EXPECT_FALSE(browse->label);

  // From the dashboard its table filter narrows further, with its label after the keyword.
  (*(*list)[3])["favori"] = true;
  (*(*list)[0])["favori"] = true;
  // Cards 0 and 3 are favourites and the keyword keeps 1 and 3, so only card 3 passes both.
  a.show_dashboard();
  a.dashboard->on_module_select("M");
  a.dashboard->block().set_fiche_filter("fav");
  a.start_browse();
  EXPECT_EQ(browse->cards, FicheList{(*list)[3]});
  EXPECT_EQ(browse->label, "🔎 b  ·  filtre\u00a0: favoris");
  ASSERT_TRUE(browse->table_ids);
  // A table filter that keeps none of the list is dropped.
  (*(*list)[3])["favori"] = false;
  // Refills the table after the change. Its only remaining favourite is card 0, which the keyword
  // excludes, so the two have nothing in common and the session falls back to the keyword's two
  // cards.
  a.dashboard->update_fiches_list();
  a.start_browse();
  EXPECT_EQ(browse->cards.size(), 2u);
  EXPECT_EQ(browse->label, "🔎 b");
  EXPECT_FALSE(browse->table_ids);
}

// An entry of the cards file that is no JSON object is kept, so that the file is written back as it
// was read, but no review ever offers it: both sessions go over the cards on either side of it.
TEST_F(Reviews, AnEntryThatIsNoCardIsPassedOverAndWrittenBackInItsPlace) {
  // Written before the program is built, so that the cards are loaded from disk. The middle entry
  // is an array, valid JSON but no card.
  std::ofstream(DATA_FILE(), std::ios::binary)
      << R"({"M":[{"question":"a","due_date":"2000-01-01"},[1,2],{"question":"c","due_date":"2000-01-01"}]})";
  KorvaneApp& a = make();
  settle();
  const FicheListRef list = a.state->data.get("M");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // The same references as in the module's list, without the entry at index 1; both sessions are
  // compared with this list.
  const FicheList real{(*list)[0], (*list)[2]};
  a.state->current_module = "M";

  a.start_srs();
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->due, real);
  auto srs_windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(srs_windows.size(), 1);
  SrsWindow* session = srs_windows[0];
  int summaries = 0;
  // Replaced on the session's own program before the first grade, because the last grade is what
  // brings up the summary.
  session->app.services.session_summary = [&](ReviewHost&, QWidget*, const SessionStats&) { ++summaries; };
  // The answer is shown before each grade, as in a real review. Two "easy" grades are enough to
  // end the session, so each card comes up once.
  for (const FicheRef& graded : real) {
    ASSERT_EQ(session->current_fiche(), graded);
    session->show_answer();
    session->rate(srs::Grade::easy);
  }
  EXPECT_EQ(summaries, 1) << "the session ended after its two cards";
  // The grades have to land on the cards of the module itself, not on copies held by the session.
  for (const FicheRef& graded : real) EXPECT_TRUE(graded->contains("revlog")) << graded->dump();
  settle();

  a.start_browse();
  ASSERT_TRUE(browse);
  EXPECT_EQ(browse->cards, real);
  auto browse_windows = a.window->findChildren<BrowseWindow*>();
  ASSERT_EQ(browse_windows.size(), 1);
  BrowseWindow* free = browse_windows[0];
  // Two real cards and two steps forward give a, c, a: browsing wraps round at the end and never
  // stops on the array.
  std::vector<FicheRef> shown{free->card->fiche};
  for (int i = 0; i < 2; ++i) {
    free->next_card();
    shown.push_back(free->card->fiche);
  }
  EXPECT_EQ(shown, (std::vector<FicheRef>{real[0], real[1], real[0]}));

  // Reads the file afresh at each call, since both the save and the deletion below rewrite it.
  auto file = [] {
    std::ifstream in(DATA_FILE(), std::ios::binary);
    return Json::parse(in);
  };
  ASSERT_TRUE(a.state->save_data());
  Json saved = file();
  ASSERT_EQ(saved["M"].size(), 3u);
  EXPECT_EQ(saved["M"][0]["question"], "a");
  EXPECT_EQ(saved["M"][1], Json::parse("[1,2]"));
  EXPECT_EQ(saved["M"][2]["question"], "c");

  // Deleting by identity still finds the real card; the entry beside it stays where it was.
  free->next_card();
  ASSERT_EQ(free->current_fiche(), real[1]);
  // The card is second in the session but third in the file, so deleting by session position would
  // remove the array instead. The file is read right after, with no save asked for: the deletion
  // writes it by itself.
  free->delete_current();
  saved = file();
  ASSERT_EQ(saved["M"].size(), 2u);
  EXPECT_EQ(saved["M"][0]["question"], "a");
  EXPECT_EQ(saved["M"][1], Json::parse("[1,2]"));
  // The session moves on to the card that is left rather than staying on the deleted one.
  EXPECT_EQ(free->current_fiche(), real[0]);
  free->reject();
}

TEST_F(Reviews, AheadSessionAndTheCloseHook) {
  int paused = 0, resumed = 0, praised = 0;
  // One hook serves both directions, so its flag decides which counter goes up.
  services.chibi_pause_main = [&](KorvaneApp&, bool p) { (p ? paused : resumed)++; };
  services.chibi_after_review = [&](KorvaneApp&, QDialog*) { ++praised; };
  KorvaneApp& a = make();
  settle();
  add_module("M", {card("a", "2999-01-01")}, false);
  add_module("Autre", {card("z", "2999-01-01")});
  // Due in two days: a look ahead of one day finds nothing and opens no window, one of three days
  // finds the card.
  QDate in_two = QDate::currentDate().addDays(2);
  (*a.state->data.get("M"))[0]->operator[]("due_date") = in_two.toString(Qt::ISODate).toStdString();
  a.start_srs_ahead("M", 1);
  EXPECT_FALSE(srs);
  a.start_srs_ahead("M", 3);
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->label, "⏩ en avance (3 j)");
  // "Autre" was added last and was the current module; opening the session switches to the one it
  // was asked for.
  EXPECT_EQ(a.state->current_module, "M");

  auto windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->isVisible());
  int before = a.home->refreshes;
  // Closing the window is what triggers the hook: the page is refreshed once, the companion
  // resumes and the praise is given.
  windows[0]->accept();
  EXPECT_EQ(a.home->refreshes, before + 1);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(praised, 1);
  EXPECT_EQ(paused, 0);  // the stand-in window brings no companion of its own
}

TEST_F(Reviews, RefreshGoesToThePageShown) {
  KorvaneApp& a = make();
  settle();
  add_module("M", {card("a")});
  // The home page is the one shown at first, so the refresh goes there; after show_dashboard() the
  // same call has to update the dashboard instead.
  int before = a.home->refreshes;
  a.refresh_current("M");
  EXPECT_EQ(a.home->refreshes, before + 1);
  a.show_dashboard();
  Dashboard& page = *a.dashboard;
  // Both helpers look the widgets up at each call, because a refresh may rebuild what they read.
  auto table_rows = [&] { return page.block().table->model->rows().size(); };
  // Matched on the end of the text, as an item may show something before the name, and recursively
  // to reach nested modules.
  auto in_tree = [&](const char* name) {
    return !page.side()
                .tree->findItems(QString::fromUtf8(name), Qt::MatchEndsWith | Qt::MatchRecursive)
                .isEmpty();
  };
  ASSERT_EQ(table_rows(), 1u);
  // Changed behind the page's back, as a closing window leaves things: the page shows it once told.
  a.state->data.get("M")->push_back(make_fiche(card("b")));
  add_module("N", {}, false);
  a.state->set_active_keyword("foie");
  a.refresh_current();
  EXPECT_EQ(table_rows(), 2u) << "the table is filled again";
  EXPECT_TRUE(in_tree("N")) << "the tree is rebuilt";
  EXPECT_EQ(page.head().btn_keyword->text(), QStringLiteral("🔎  Mot-clé\u00a0: foie"));

  // The live counts, asked from a window over the page, are owed until the page shows again, and
  // leave the table as it stands.
  a.state->data.get("M")->push_back(make_fiche(card("c")));
  add_module("O", {}, false);
  a.refresh_counts_live();
  EXPECT_FALSE(in_tree("O"));
  EXPECT_TRUE(page.counts_owed());
  // Hiding and showing the page is what settles the debt: the tree then contains "O".
  page.hide();
  page.show();
  EXPECT_TRUE(in_tree("O"));
  // Still two rows although the module now holds three cards, since only the counts were asked
  // for.
  EXPECT_EQ(table_rows(), 2u);
}

using Tools = ControllerTest;

// The opening day itself counts as released and the day before does not. A pet date that is
// missing, null or not a date falls back to 2026-12-15, and an unknown coat such as "violet" does
// not make an adopted cat.
TEST_F(Tools, OpeningDates) {
  EXPECT_FALSE(cours::released("2026-11-30"));
  EXPECT_TRUE(cours::released("2026-12-01"));
  EXPECT_EQ(cours::release_label(), "1er décembre");
  EXPECT_EQ(pet::day_label("2026-12-15"), "15 décembre");
  EXPECT_EQ(pet::release_date(Json::object()), "2026-12-15");
  EXPECT_EQ(pet::release_date(Json{{"pet_release", "2027-02-01"}}), "2027-02-01");
  EXPECT_EQ(pet::release_date(Json{{"pet_release", "bientôt"}}), "2026-12-15");
  EXPECT_EQ(pet::release_date(Json{{"pet_release", nullptr}}), "2026-12-15");
  EXPECT_TRUE(pet::released(Json::object(), "2026-12-15"));
  EXPECT_FALSE(pet::released(Json::object(), "2026-12-14"));
  EXPECT_TRUE(pet::adopted(Json{{"pet", {{"name", "Mochi"}, {"coat", "tigre"}}}}));
  EXPECT_FALSE(pet::adopted(Json{{"pet", {{"name", ""}, {"coat", "tigre"}}}}));
  EXPECT_FALSE(pet::adopted(Json{{"pet", {{"name", "Mochi"}, {"coat", "violet"}}}}));
}

TEST_F(Tools, PetAndGameFollowTheirGates) {
  KorvaneApp& a = make();
  settle();
  // A date far in the future keeps both entries closed whatever day the test runs.
  a.state->config["pet_release"] = "2999-01-01";
  a.open("minijeu");
  a.open("pet");
  // The first three calls come from the program's start, as the list has not been cleared yet. The
  // game and the pet each lead to the same teaser.
  EXPECT_EQ(calls, (std::vector<std::string>{"offer_cloud_restore", "tour", "chibi_tick", "pet_teaser",
                                             "pet_teaser"}));
  EXPECT_TRUE(boxes.empty());

  calls.clear();
  // Past the date but with no cat adopted, the game explains itself and opens the pet window
  // instead.
  a.state->config["pet_release"] = "2000-01-01";
  a.open("minijeu");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Jeu du chat");
  EXPECT_EQ(boxes[0].text, "Le jeu se joue avec votre chat\u00a0: adoptez-le d'abord\u00a0! 🐱");
  EXPECT_EQ(calls, std::vector<std::string>{"pet"});

  calls.clear();
  // Released and adopted: the game opens directly.
  a.state->config["pet"] = {{"name", "Mochi"}, {"coat", "roux"}};
  a.open("minijeu");
  EXPECT_EQ(calls, std::vector<std::string>{"game"});
}

TEST_F(Tools, CoursShortcutsProfileAndPlainWindows) {
  KorvaneApp& a = make();
  settle();
  calls.clear();
  a.open("cours");
  // This date is not under the test's control, so both outcomes are accepted: the window from the
  // opening day on, the announcement before it.
  if (cours::released(a.state->today())) {
    EXPECT_EQ(calls, std::vector<std::string>{"cours"});
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("📒 Mes cours arrive le 1er décembre ✨\n\n"));
  }

  // A QPointer turns null when its page is destroyed, so the comparison after a rebuild cannot be
  // fooled by a new page placed at the old address.
  QPointer<HomePage> home = a.home;
  a.open("shortcuts");
  settle();
  EXPECT_EQ(a.home, home) << "closed without saving: no rebuild";
  shortcuts_saved = true;
  // Returning true means that shortcuts were saved. This rebuilds the pages, and the dashboard
  // must still be the one shown afterwards.
  a.services.shortcuts_dialog = [](KorvaneApp&) { return true; };
  a.show_dashboard();
  a.open("shortcuts");
  settle();
  EXPECT_NE(a.home, home);
  EXPECT_TRUE(a.dashboard_shown()) << "the page that was shown stays";

  int before = a.home->refreshes;
  a.open("profile");
  EXPECT_EQ(a.home->refreshes, before + 1);

  calls.clear();
  a.open("about");
  a.open("todo");
  a.open("chrono");
  a.open("jardin");
  a.open("ai");
  a.open("import");
  EXPECT_EQ(calls, (std::vector<std::string>{"about", "todo", "chrono", "jardin", "ai", "import"}));
}

class CountingSky : public PageBackground {
 public:
  void refresh_pet() override { ++pets; }
  // Declares that this background supports the economy mode, so that apply_eco() can be expected.
  bool has_apply_eco() const override { return true; }
  void apply_eco() override { ++ecos; }
  int pets = 0, ecos = 0;
};

TEST_F(Tools, CatAndEconomyReachThePageBackgrounds) {
  KorvaneApp& a = make();
  settle();
  CountingSky sky;
  // The page now points to a local object of the test, while the dashboard is given no background
  // at all: the controller has to pass over the null one.
  a.home->sky = &sky;
  a.dashboard->block().sky = nullptr;
  a.refresh_pet();
  EXPECT_EQ(sky.pets, 1);
  a.set_sky_eco(true);
  EXPECT_EQ(sky.ecos, 1);
  EXPECT_EQ(a.state->config["sky_mode"], "eco");
  // The page outlives the local background, so the pointer is taken back before the function ends.
  a.home->sky = nullptr;
}

using Editing = ControllerTest;

TEST_F(Editing, PackCardsAreRefusedAndEachKindGoesToItsEditor) {
  std::vector<std::string> opened;
  services.edit_fiche_dialog = [&](KorvaneApp&, const FicheRef&, QWidget*) {
    opened.push_back("dialog");
    return true;
  };
  services.edit_occlusion_flow = [&](KorvaneApp&, const FicheRef&, const std::string& module, QWidget*) {
    opened.push_back("occlusion:" + module);
    return true;
  };
  KorvaneApp& a = make();
  settle();
  FicheListRef list = add_module("Os", {{{"type", "image_occlusion"}}, {{"type", "cloze"}}});
  // An occlusion card, like the one in "Os", but marked as coming from a pack: the mark must win
  // over the type, and no editor may open.
  FicheRef pack = make_fiche({{"type", "image_occlusion"}, {"_pack", "atlas"}});
  EXPECT_FALSE(a.edit_fiche(pack));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Pack");
  EXPECT_TRUE(
      boxes[0].text.startsWith("Cette fiche fait partie d'un pack Sollvanta\u00a0: lecture seule.\n\n"));
  EXPECT_TRUE(opened.empty());

  // Favourites are no module of their own and "Renommé" does not exist, yet the editor receives
  // "Os", the module that holds the card.
  EXPECT_TRUE(a.edit_fiche((*list)[0], nullptr, std::string(FAV_KEY)));
  EXPECT_TRUE(a.edit_fiche((*list)[0], nullptr, std::string("Renommé")));
  a.state->current_module = "Os";
  // This card is in no module's list, so the current module is used.
  EXPECT_TRUE(a.edit_fiche(make_fiche({{"type", "image_occlusion"}})));
  EXPECT_TRUE(a.edit_fiche((*list)[1], nullptr, std::string("Os")));
  EXPECT_EQ(opened, (std::vector<std::string>{"occlusion:Os", "occlusion:Os", "occlusion:Os", "dialog"}));

  boxes.clear();
  // Given no parent, the box must be attached to the main window.
  a.pack_readonly(nullptr, "Ce module");
  EXPECT_TRUE(boxes[0].text.startsWith("Ce module fait partie d'un pack"));
  EXPECT_EQ(boxes[0].parent, a.window.get());
}

TEST_F(Editing, NewOcclusionSetsGoToAStudentModule) {
  int flows = 0;
  // Read by the stub at each call: false stands for a flow the user left without creating
  // anything.
  bool created = false;
  services.create_occlusion_flow = [&](KorvaneApp&, const std::string&, QWidget*) {
    ++flows;
    return created;
  };
  KorvaneApp& a = make();
  settle();
  a.create_occlusion();  // no module: only the module warning
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Veuillez d'abord sélectionner ou créer un module.");
  boxes.clear();
  // Favourites gather cards from elsewhere, so a new set cannot be stored there and the user is
  // asked for a real module.
  a.state->current_module = FAV_KEY;
  a.create_occlusion();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "Choisissez d'abord un de vos modules pour ranger la nouvelle fiche (les modules des packs sont en "
      "lecture seule).");
  // Both refusals come before the flow is started.
  EXPECT_EQ(flows, 0);

  add_module("Os", {});
  int before = a.home->refreshes;
  a.create_occlusion();
  // Nothing was created, so the page is left alone; the next call creates a set and refreshes it
  // once.
  EXPECT_EQ(a.home->refreshes, before);
  created = true;
  a.create_occlusion();
  EXPECT_EQ(a.home->refreshes, before + 1);
  EXPECT_EQ(flows, 2);
}

}  // namespace
}  // namespace korvane
