// The dashboard's browsing over the shared fixture collection: the current module and its title,
// the table's filters, the header's figures, the sidebar menus and what their entries change.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>

#include "../../core/dashboard/collection_fixture.h"
#include "../../support/event_loop.h"
#include "core/dashboard/choosers.h"
#include "core/state/folder_keys.h"
#include "core/storage/constants.h"
#include "dashboard_fixture.h"
#include "fiche_table_fixture.h"
#include "gestures.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {
namespace {

// One menu entry reduced to what the tests compare. The defaulted comparison lets a whole menu be
// checked against a literal list in one EXPECT_EQ, and since enabled defaults to true, only a
// greyed entry has to spell out its second field.
struct Entry {
  QString text;
  bool enabled = true;
  bool operator==(const Entry&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so a failed menu comparison prints labels,
// with "(off)" on disabled ones, instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << '"' << e.text.toStdString() << '"' << (e.enabled ? "" : " (off)");
}

// Takes ownership: the menu is copied into plain values and then deleted, so the pointer, and
// every QAction got from it, is dead after the call. A test that wants to trigger an entry must
// open the menu again. The menu must not be null.
std::vector<Entry> entries(QMenu* menu) {
  std::vector<Entry> out;
  for (QAction* a : menu->actions())
    out.push_back({a->isSeparator() ? QStringLiteral("—") : a->text(), a->isEnabled()});
  delete menu;
  return out;
}

// Exact match on the label, first hit wins, nullptr when there is none. The menu stays with the
// caller, who deletes it after triggering.
QAction* action(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Fixture that runs a real Dashboard over the filled collection, with message boxes answered from
// a queue. Every box is recorded in boxes, so a test queues its answers with type() or yes()
// first, calls the page, then inspects boxes.back().
class Browsing : public DashboardTest {
 protected:
  std::vector<BoxRequest> boxes;
  std::deque<BoxAnswer> answers;
  Notifier previous;
  std::unique_ptr<Dashboard> page;

  void SetUp() override {
    // Installed before the page is built, so no box can escape the recording. One answer is
    // consumed per box, in order; with an empty queue a box gets a default BoxAnswer, which is why
    // tests that expect only a warning queue nothing.
    previous = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      if (answers.empty()) return BoxAnswer{};
      BoxAnswer a = answers.front();
      answers.pop_front();
      return a;
    });
    fill_collection(*host.st);
    page = make();
    page->refresh();
  }
  // The page goes first, while the recording notifier is still in place; that notifier captures
  // this fixture, so it must be replaced before the fixture dies. Clearing the modal runner keeps
  // one test's dialog script from reaching the next.
  void TearDown() override {
    page.reset();
    set_notifier(previous);
    set_modal_runner({});
  }
  // For prompts: carries the text and leaves the confirmation flag false. The text is passed on
  // untouched, spaces included, so trimming is left to the page.
  void type(const QString& text) { answers.push_back({false, text}); }
  void yes() { answers.push_back({true, std::nullopt}); }
  QString toast_text() {
    QLabel* t = current_toast(page.get());
    return t ? t->text() : QString();
  }
  // Reads the display time from the timer that is a child of the toast label; -1 means there is no
  // toast or it has no timer.
  int toast_ms() {
    QLabel* t = current_toast(page.get());
    QTimer* timer = t ? t->findChild<QTimer*>() : nullptr;
    return timer ? timer->interval() : -1;
  }
  // Reads the file back rather than the in-memory state, so a check through it shows that the
  // change was really saved.
  Json config_on_disk() {
    host.st->finish_writes();  // the configuration is written on a worker
    std::ifstream in(host.st->config_file());
    return Json::parse(in);
  }
  // Counts the rows left in the model after the filter and the search, not the cards of the
  // module.
  int shown() { return static_cast<int>(page->block().table->model->rows().size()); }
  // Index is the position in the button group: 0 is "all", 1 "due", 2 "new".
  QAbstractButton* filter(int i) { return page->block().filter_group->buttons().at(i); }
  // The menus the sidebar opens: its "⋯" button for the current module, and what the tree
  // reports of a right click on a section header, a folder or a course folder.
  QMenu* actions_menu() {
    // Cleared first, here and in the helpers below, so that a click which opens nothing yields
    // null rather than the menu of an earlier call. The caller owns the result and frees it,
    // directly or through entries().
    shown_menu = nullptr;
    page->side().more_btn->click();
    return shown_menu;
  }
  QMenu* header_menu(const QString& section) {
    shown_menu = nullptr;
    // Emitting the tree's signal stands in for the right click, so the test exercises the page's
    // handler without depending on row positions.
    emit page->side().tree->header_context_requested(section, QPoint());
    return shown_menu;
  }
  QMenu* folder_menu(const QString& folder) {
    shown_menu = nullptr;
    emit page->side().tree->folder_context_requested(folder, QPoint());
    return shown_menu;
  }
  QMenu* mfolder_menu(const QString& module, const QString& folder) {
    shown_menu = nullptr;
    emit page->side().tree->mfolder_context_requested(module, folder, QPoint());
    return shown_menu;
  }
  QMenu* filing_menu(const std::string& sub) {
    shown_menu = nullptr;
    page->file_submodule(sub);
    return shown_menu;
  }
  std::vector<QString> row_texts() {
    std::vector<QString> out;
    for (const FicheRowRef& r : page->block().table->model->rows()) out.push_back(r->text);
    return out;
  }
};

TEST_F(Browsing, ChoosingAModuleResetsTheViewAndTitlesThePage) {
  page->on_module_select("Anatomie");
  // Search and filter are combined: the row expected below has to be due and also match "foie".
  page->block().fiche_search->setText(QStringLiteral("foie"));
  filter(1)->click();
  EXPECT_EQ(host.shown.fiche_filter, "due");
  EXPECT_EQ(row_texts(), std::vector<QString>{"Le foie"});
  EXPECT_EQ(page->table_filter("Anatomie").label, "filtre\u00a0: à réviser, « foie »");

  // The same module again keeps everything.
  page->on_module_select("Anatomie");
  EXPECT_EQ(page->block().fiche_search->text(), "foie");
  EXPECT_EQ(host.shown.fiche_filter, "due");

  // Created only now, so the typing above is not counted. A count of zero after the switch means
  // the field was emptied without emitting textChanged.
  QSignalSpy typed(page->block().fiche_search, &QLineEdit::textChanged);
  page->on_module_select("Atlas");
  EXPECT_EQ(page->block().fiche_search->text(), "");
  EXPECT_EQ(host.shown.fiche_filter, "all");
  EXPECT_EQ(host.shown.fiche_query, "");
  EXPECT_TRUE(filter(0)->isChecked());
  EXPECT_FALSE(filter(1)->isChecked());
  EXPECT_EQ(typed.count(), 0) << "the search slot did not run";
  EXPECT_EQ(
      toast_text(),
      "🦴  Anatomie\u00a0: des changements arriveront prochainement sur l'ensemble du contenu d'anatomie.");
  EXPECT_EQ(toast_ms(), 6000);

  struct Case {
    std::string module;
    QString crumb, title;
  };
  // An empty module three levels deep, needed for the last case: the parents go to the crumb ("A
  // /   B") and only the leaf "C" becomes the title.
  host.st->data.set("A > B > C", make_fiche_list());
  for (const Case& c :
       std::vector<Case>{{FAV_KEY, "Toutes les fiches étoilées, tous modules confondus", "⭐ Favoris"},
                         {"", "Mes modules", "Bienvenue Docteur 👋"},
                         {"Cardio", "Mes modules   /   ", "Cardio"},
                         {"A > B > C", "Mes modules   /   A   /   B", "C"}}) {
    page->on_module_select(c.module);
    EXPECT_EQ(page->head().crumb->text(), c.crumb) << c.module;
    // Only the beginning is compared, because the title label holds rich text and a span follows
    // the name.
    EXPECT_TRUE(page->head().title->text().startsWith(c.title + QStringLiteral(" <span"))) << c.module;
  }
}

// A search over a view larger than one part goes through the cards between turns of the event
// loop: the table shows the search once it is done, a key typed meanwhile starts it again, a refill
// of the page's own (which follows every change of cards) ends it, and the next search reads the
// cards as they are now.
TEST_F(Browsing, SearchOverALargeViewLandsWhenDoneAndFollowsTheLastKey) {
  // Every third card reads "Cible i" and the others "Autre i", so the expected matches can be
  // computed from the number alone.
  FicheList many;
  for (int i = 0; i < 40000; ++i)
    many.push_back(make_fiche({{"question", (i % 3 == 0 ? "Cible " : "Autre ") + std::to_string(i)}}));
  host.st->data.set("Grand", make_fiche_list(many));
  page->on_module_select("Grand");
  FichesBlock& block = page->block();
  // Turns the event loop until the search has ended. Without those turns the search cannot
  // advance, which is what lets the checks between setText and done() see it still running.
  const auto done = [&] { return run_until(*page, [&] { return !block.searching(); }); };

  block.fiche_search->setText(QStringLiteral("cible"));
  EXPECT_TRUE(block.searching());
  EXPECT_EQ(block.table->model->rowCount(), 40000) << "the table keeps its rows meanwhile";
  block.fiche_search->setText(QStringLiteral("cible 1"));
  ASSERT_TRUE(done());
  std::vector<QString> expected;
  // "cible 1" matches whatever the letter case, and only where the number begins with 1. The
  // multiples 0, 3, 6 and 9 drop out, so the first match is 12, the card checked against
  // table_view below.
  for (int i = 0; i < 40000; i += 3)
    if (std::to_string(i)[0] == '1') expected.push_back("Cible " + QString::number(i));
  EXPECT_EQ(row_texts(), expected);
  ASSERT_EQ(host.shown.table_view.second.size(), expected.size());
  EXPECT_EQ(host.shown.table_view.second[0], many[12]);

  (*many[3])["question"] = "Ventricule";
  // The card was edited through its shared pointer, which tells the page nothing; the refill has
  // to be asked for before the new text can be found.
  page->update_fiches_list();
  block.fiche_search->setText(QStringLiteral("ventricule"));
  ASSERT_TRUE(done());
  EXPECT_EQ(row_texts(), std::vector<QString>{"Ventricule"});

  // Numbers beginning with 3999 are 3999 and 39990 to 39999. Of these 3999, 39990, 39993, 39996
  // and 39999 are multiples of 3 and so read "Cible", which leaves the six rows expected below.
  block.fiche_search->setText(QStringLiteral("autre 3999"));
  // Fatal on purpose: if the search had already ended, the click would not interrupt anything and
  // the next check would prove nothing.
  ASSERT_TRUE(block.searching());
  filter(2)->click();  // "Nouvelles": every card here is new
  // No event loop turn happens between the click and this check, so the refill itself must have
  // applied the query and left complete rows.
  EXPECT_FALSE(block.searching());
  EXPECT_EQ(row_texts(), (std::vector<QString>{"Autre 39991", "Autre 39992", "Autre 39994", "Autre 39995",
                                               "Autre 39997", "Autre 39998"}));
}

TEST_F(Browsing, HeaderFiguresFollowTheViewAndTheReviews) {
  page->on_module_select("Anatomie > Cœur");
  const QString red = host.th.role("danger");
  EXPECT_EQ(page->head().stats_line->text(),
            QStringLiteral("2 fiches  ·  <span style='color:") + red +
                QStringLiteral("; font-weight:600'>1 à réviser</span>  ·  1 nouvelle"));
  EXPECT_EQ(page->head().btn_srs->text(), "🧠  Réviser maintenant  (1)");
  page->block().set_fiche_filter("new");
  EXPECT_EQ(shown(), 1);
  EXPECT_TRUE(page->head().stats_line->text().startsWith("2 fiches")) << "the line counts the whole view";

  // A grade during a review: the counts follow, the table keeps its rows.
  (*(*host.st->data.get("Anatomie > Cœur"))[0])["due_date"] = "2026-02-01";
  // The only due card has just been given a later date directly in the data. Recounting takes the
  // "(1)" off the button, while the "new" filter still shows its one row.
  page->refresh_counts();
  EXPECT_EQ(page->head().btn_srs->text(), "🧠  Réviser maintenant");
  EXPECT_EQ(shown(), 1);

  host.st->set_active_keyword("ventricule gauche et droit", "Anatomie > Cœur");
  page->update_keyword_button();
  // The 26-character keyword is shortened to "ventricule gauche" plus an ellipsis; the accent
  // colour in the style marks the button as active.
  EXPECT_EQ(page->head().btn_keyword->text(), "🔎  Mot-clé\u00a0: ventricule gauche…");
  EXPECT_TRUE(page->head().btn_keyword->styleSheet().contains(host.th.role("accent")));

  // The keyword belongs to the module it was set for, so the home view returns to the neutral
  // label, and it has no figures to show.
  page->on_module_select("");
  EXPECT_EQ(page->head().stats_line->text(), "");
  EXPECT_EQ(page->head().btn_keyword->text(), "🔎  Par mot-clé");
}

TEST_F(Browsing, TheStarRedrawsOneRowAndTheFavouritesRow) {
  page->on_module_select(FAV_KEY);
  ASSERT_EQ(shown(), 3);
  // Taken before the press, so reading fav through it afterwards shows that the existing row was
  // updated, not swapped for another.
  const FicheRowRef row = page->block().table->model->rows()[0];
  press(*page->block().table->view, 0, C_STAR);
  EXPECT_FALSE(row->fav);
  EXPECT_EQ(shown(), 3) << "the unstarred card stays until the next fill";
  page->update_fiches_list();
  EXPECT_EQ(shown(), 2);
}

TEST_F(Browsing, ModuleMenus) {
  // Sets the current module directly, without going through a selection, since the menu is built
  // from that state. It returns what follows index 12, the review entry, and therefore suits only
  // modules that have one.
  const auto module_menu = [&](const std::string& module) {
    host.st->current_module = module.empty() ? std::nullopt : std::optional(module);
    std::vector<QString> out;
    for (const Entry& e : entries(actions_menu())) out.push_back(e.text);
    return std::vector<QString>(out.begin() + 13, out.end());  // after the review entry's place
  };
  // Entries common to every module: 10, a separator, "Réviser en avance", then the review entry.
  host.st->current_module = "Anatomie";
  const std::vector<Entry> full = entries(actions_menu());
  // Stops the test before the fixed indexes up to 12 are read from a shorter menu.
  ASSERT_GE(full.size(), 13u);
  EXPECT_EQ(full[0].text, "📁 Créer un nouveau module");
  EXPECT_EQ(full[8].text, "🌐 Traduire en français (fiches en anglais)…");
  EXPECT_EQ(full[11].text, "⏩ Réviser en avance…");
  EXPECT_EQ(full[12], (Entry{"⏸️ Retirer de la révision FSRS"}));

  const QString folder13 = "🗂️ Nouveau dossier dans ce module (ex. « Cours 1 »)";
  const QString dossiers = "🗂️ Nouveau dossier (partie DOSSIERS)";
  const QString modules = "🗂️ Nouveau dossier parmi les modules (partie MODULES)";
  // The tail depends on the module: Cœur, under a module with course folders, can be filed in one;
  // Valves gets no filing entry; Atlas, a top-level pack module, can be filed among the folders
  // but is not offered a new folder inside itself.
  EXPECT_EQ(module_menu("Anatomie > Cœur"),
            (std::vector<QString>{"—", folder13, "🗂️ Ranger dans un dossier de « Anatomie »…",
                                  dossiers, modules}));
  EXPECT_EQ(module_menu("Cardio > Valves"), (std::vector<QString>{"—", folder13, dossiers, modules}));
  EXPECT_EQ(module_menu("Atlas"),
            (std::vector<QString>{"—", "🗂️ Ranger dans un dossier...", dossiers, modules}));
  // No module and the favourites: no review entry, so the tail starts one entry earlier.
  host.st->current_module = FAV_KEY;
  std::vector<Entry> fav = entries(actions_menu());
  // 10 common entries, a separator and the early review make 12; the separator, the filing entry
  // and the two new-folder entries bring it to 16.
  EXPECT_EQ(fav.size(), 16u);
  EXPECT_EQ(fav[12].text, "—");
  EXPECT_EQ(fav[13].text, "🗂️ Ranger dans un dossier...");

  EXPECT_EQ(entries(header_menu("MODULES")),
            (std::vector<Entry>{{"🗂️ Nouveau dossier ici (parmi les modules)"},
                                {"📁 Créer un nouveau module"}}));
  EXPECT_EQ(entries(header_menu("DOSSIERS")), (std::vector<Entry>{{"🗂️ Nouveau dossier ici"}}));
  EXPECT_EQ(entries(mfolder_menu("Anatomie", "Cours 1")),
            (std::vector<Entry>{{"📁 Nouveau sous-module dans ce dossier"},
                                {"✏️ Renommer le dossier"},
                                {"⬆️ Monter"},
                                {"⬇️ Descendre"},
                                {"—"},
                                {"🗑️ Supprimer le dossier (les sous-modules restent)"},
                                {"—"},
                                {"🗂️ Nouveau dossier dans ce module"}}));
  // For a pack folder the first entry is a disabled caption, hence the explicit false, and none of
  // the editing entries follow.
  EXPECT_EQ(entries(folder_menu("Os")),
            (std::vector<Entry>{{"📦 Dossier d'un pack (lecture seule)", false},
                                {"—"},
                                {"⏸️ Retirer le dossier de la révision FSRS"}}));
  // Entry 7 moves the folder to the other part of the sidebar, so its label names the part where
  // the folder is not: "Révisions" is offered MODULES, "Plus tard" is offered DOSSIERS.
  const std::vector<Entry> mine = entries(folder_menu("Révisions"));
  EXPECT_EQ(mine[0].text, "⏸️ Retirer le dossier de la révision FSRS");
  EXPECT_EQ(mine[7].text, "↘️ Mettre dans la partie MODULES");
  EXPECT_EQ(entries(folder_menu("Plus tard"))[7].text, "↗️ Mettre dans la partie DOSSIERS");
}

TEST_F(Browsing, ReviewOffAndBackWithTheSpreadToast) {
  // Cardio starts out of review in the fixture, so its menu offers the way back first.
  host.st->current_module = "Cardio";
  QMenu* menu = actions_menu();
  action(menu, "▶️ Remettre en révision FSRS")->trigger();
  delete menu;
  EXPECT_EQ(config_on_disk()["srs_off"]["modules"], Json::array());
  EXPECT_EQ(toast_text(), "▶️ Remis en révision FSRS");
  EXPECT_EQ(toast_ms(), 2200);

  // 45 due cards back while the allowance is 20 a day: spread over 3 days.
  host.st->data.set("Cardio > Valves", cards(45));
  // The cards must leave review and come back, because the spreading happens on the return: 45
  // cards at 20 a day make 20, 20 and 5.
  menu = actions_menu();
  action(menu, "⏸️ Retirer de la révision FSRS")->trigger();
  delete menu;
  EXPECT_EQ(toast_ms(), 3000);
  // Only Cardio was taken out, yet the sub-module's row carries the mark too: the state reaches
  // down the branch.
  EXPECT_EQ(tree_row(*page->side().tree, "Cardio > Valves")->text(0).endsWith("⏸️"), true);
  menu = actions_menu();
  action(menu, "▶️ Remettre en révision FSRS")->trigger();
  delete menu;
  EXPECT_EQ(toast_text(),
            "▶️ Remis en révision · fiches dues étalées sur 3 jours (20 max. par jour)");
  EXPECT_EQ(toast_ms(), 3500);
}

TEST_F(Browsing, CourseFoldersWithTheirPromptsAndRefusals) {
  type(QStringLiteral("  Cours 2 "));
  page->add_module_folder("Anatomie");
  EXPECT_EQ(boxes.back().title, "Nouveau dossier");
  EXPECT_EQ(
      boxes.back().text,
      "Nom du dossier dans « Anatomie » (ex. Cours 1)\u00a0:\nIl regroupera des sous-modules de ce module.");
  // Index 1 because "Cours 1" is already there and new folders are appended; the name was saved
  // without the spaces that were typed.
  EXPECT_EQ(config_on_disk()["module_folders"]["Anatomie"][1]["name"], "Cours 2");
  type(QStringLiteral("Cours 1"));
  page->rename_module_folder("Anatomie", "Cours 2");
  // Two boxes opened, the prompt and then this refusal. Only the prompt had a queued answer; the
  // refusal took the default one.
  EXPECT_EQ(boxes.back().text, "Nom vide ou dossier déjà existant dans ce module.");

  // The filing menu marks the folder that holds the sub-module.
  const std::vector<Entry> filing = entries(filing_menu("Anatomie > Rein"));
  EXPECT_EQ(filing, (std::vector<Entry>{
                        {"●  🗂️  Cours 1"}, {"🗂️  Cours 2"}, {"—"}, {"↩  Hors dossier"}}));
  // Opened a second time because entries() deleted the first one. Action 1 is "Cours 2", the
  // second line of the list just checked.
  QMenu* menu = filing_menu("Anatomie > Rein");
  menu->actions()[1]->trigger();
  delete menu;
  EXPECT_EQ(host.st->folders().module_folder_of("Anatomie > Rein"), "Cours 2");
  // The receiving folder is unfolded so that the sub-module stays visible after the move.
  EXPECT_TRUE(page->side().tree->expanded_keys.contains(mfolder_key("Anatomie", "Cours 2")));

  yes();
  page->delete_module_folder("Anatomie", "Cours 2");
  EXPECT_TRUE(boxes.back().text.startsWith("Supprimer le dossier « Cours 2 »\u00a0?\n\n"));
  EXPECT_FALSE(host.st->folders().module_folder_of("Anatomie > Rein"));

  // Atlas comes from a pack, so the drop is turned into a question to the host, which the fixture
  // records in asked.
  emit page->side().tree->submodules_dropped({"Atlas > X"}, "Atlas", "F");
  EXPECT_EQ(host.asked.back(), "pack:Ce module");
}

TEST_F(Browsing, ModuleGuardsAndTheirMessages) {
  // The favourites and stale names are no module for every module-changing entry.
  for (const std::string& current : {std::string(FAV_KEY), std::string("Disparu")}) {
    host.st->current_module = current;
    // Emptied on each round so that the indexes below follow the order of the six calls: 0 is the
    // rename, 5 the sub-module.
    boxes.clear();
    page->rename_module();
    page->move_module();
    page->move_module_step(1);
    page->delete_module();
    page->module_stats();
    page->add_sub_module();
    ASSERT_EQ(boxes.size(), 6u) << current;
    for (const BoxRequest& b : boxes) EXPECT_EQ(b.title, "Attention");
    EXPECT_EQ(boxes[0].text, "Veuillez sélectionner un module à renommer.");
    EXPECT_EQ(boxes[5].text, "Veuillez d'abord sélectionner un module parent.");
  }

  // The favourites key is reserved: typed as a module name, it is refused as already taken.
  type(FAV_KEY);
  page->add_module();
  EXPECT_EQ(boxes.back().text, "Ce module existe déjà !");

  // A pack module below refuses the whole branch.
  host.st->data.set("Atlas > Os", cards(1));
  // The pack mark moves from Atlas to its child, so the refusal can only come from looking below
  // the module.
  host.st->pack_modules.erase("Atlas");
  host.st->pack_modules["Atlas > Os"] = "anatomie";
  host.st->current_module = "Atlas";
  page->rename_module();
  page->delete_module();
  EXPECT_EQ(host.asked, (std::vector<std::string>{"pack:Le module « Atlas »", "pack:Le module « Atlas »"}));
  EXPECT_TRUE(host.st->data.contains("Atlas"));
}

TEST_F(Browsing, RenameMoveAndDeleteThroughThePage) {
  host.st->current_module = "Anatomie > Cœur";
  // Only the leaf is typed and offered for editing; the page puts the parent path back, giving
  // "Anatomie > Myocarde".
  type(QStringLiteral("Myocarde"));
  page->rename_module();
  EXPECT_EQ(boxes.back().text, "Entrez le nouveau nom pour 'Cœur'\u00a0:");
  EXPECT_EQ(boxes.back().initial, "Cœur");
  EXPECT_EQ(host.st->current_module, "Anatomie > Myocarde");
  EXPECT_EQ(toast_text(), "✅ Module renommé en « Myocarde »");

  // The chooser: the present parent is highlighted; the test picks Cardio and confirms.
  set_modal_runner([](QDialog& d) {
    auto* list = d.findChild<QListWidget*>();
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "Anatomie");
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toString() == "Cardio") list->setCurrentRow(i);
    d.findChild<QPushButton*>()->click();
    return int(QDialog::Accepted);
  });
  page->move_module();
  // The selection follows the module to its new path, so the deletion below acts on the moved
  // module.
  EXPECT_EQ(host.st->current_module, "Cardio > Myocarde");
  EXPECT_TRUE(page->head().crumb->text().endsWith("Cardio"));

  yes();
  page->delete_module();
  EXPECT_EQ(boxes.back().text, "Voulez-vous supprimer le module 'Cardio > Myocarde'\u00a0?");
  EXPECT_FALSE(host.st->current_module);
  // 18 units cover the greeting up to its last space, stopping before the emoji.
  EXPECT_EQ(page->head().title->text().left(18), "Bienvenue Docteur ");
}

TEST_F(Browsing, FoldersOfModules) {
  type(QStringLiteral(" Sous "));
  page->add_folder(std::string("Révisions"));
  EXPECT_EQ(boxes.back().text,
            "Nom du dossier dans « Révisions » (il regroupera des modules ou des dossiers)\u00a0:");
  EXPECT_EQ(host.st->folders().folder_parent("Sous"), "Révisions");
  EXPECT_TRUE(page->side().tree->expanded_keys.contains(folder_key("Révisions")));

  type(QStringLiteral("Plus tard"));
  page->rename_folder("Sous");
  EXPECT_EQ(boxes.back().text, "Nom vide ou dossier déjà existant.");

  // The drops the tree reports.
  ModuleTree& tree = *page->side().tree;
  // "Sous" lies inside "Révisions", so this drop would make a folder its own descendant; the page
  // answers with a box.
  emit tree.folder_dropped("Révisions", "Sous");
  EXPECT_EQ(boxes.back().title, "Dossier");
  emit tree.modules_dropped({"Cardio"}, "Os");
  EXPECT_EQ(host.asked.back(), "pack:Le dossier « Os »");
  // An empty target means the top level. Here the dragged folder itself belongs to the pack,
  // whereas in the drop before it was the target.
  emit tree.folder_dropped("Boucle B", "");
  EXPECT_EQ(host.asked.back(), "pack:Ce dossier de pack");

  // A mixed drop is not refused as a whole: Cardio is filed while Atlas stays where it was.
  emit tree.modules_dropped({"Cardio", "Atlas"}, "Sous");
  EXPECT_EQ(host.st->folders().folder_of("Cardio"), "Sous");
  EXPECT_FALSE(host.st->folders().folder_of("Atlas")) << "pack modules are left out";

  // Marked beforehand so that the empty list read from disk at the end shows the deletion removed
  // something. Marks are kept by folder name, so one left behind would still refer to "Sous".
  host.st->due_rules().set_srs_off("folders", "Sous", true);
  yes();
  page->delete_folder("Sous");
  EXPECT_EQ(host.st->folders().folder_of("Cardio"), "Révisions") << "its modules go to the folder above";
  EXPECT_EQ(config_on_disk()["srs_off"]["folders"], Json::array()) << "its mark goes with it";
}

}  // namespace
}  // namespace korvane::testing
