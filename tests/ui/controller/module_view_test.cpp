/*
 * Opens module preview windows through the controller and drives them as a student would: the
 * sub-module box, the search, the links inside the document, the images box. The fixture replaces
 * the card editor and the screen area, so edits are recorded and window sizes do not depend on the
 * real screen. Tests find a window again in the shared list of open windows, by its module key.
 * Teardown closes what is left in that list before the controller goes.
 */
#include "ui/preview/module_view.h"

#include <QScrollBar>
#include <QUrl>

#include "../../support/event_loop.h"
#include "fixture.h"
#include "ui/controller/images_wiring.h"
#include "ui/images/image_manager.h"
#include "ui/kit/dialogs.h"

namespace korvane {
namespace {

class ModuleViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The editor is replaced by a function that records the card, changes its question in place
    // and returns save_edit, so an edit needs no dialog.
    services.edit_fiche_dialog = [this](KorvaneApp&, const FicheRef& f, QWidget*) {
      edited.push_back(f);
      (*f)["question"] = "modifiée";
      return save_edit;
    };
    make();
    // The function reads `area` at each call, so a test can change the screen between two
    // openings. It captures the fixture, hence the previous one is put back in TearDown.
    previous_area_ = set_screen_area([this](const QWidget*) { return area; });
  }
  void TearDown() override {
    for (const auto& w : _open_windows())
      if (w) w->close();
    settle();
    set_screen_area(previous_area_);
    ControllerTest::TearDown();
  }
  // Returns the window whose key is exactly `module`, whether just made or already open, and null
  // when there is none.
  ModuleView* open(const std::string& module) {
    open_module_view(*app, module);
    for (const auto& w : _open_windows())
      if (w && w->module == module) return w;
    return nullptr;
  }
  // The window's own delay timer of the search: its child of SEARCH_DELAY_MS.
  static QTimer* search_timer(ModuleView& w) {
    // Only direct children are searched, which leaves out timers belonging to the widgets inside
    // the window; the interval then tells the search's timer from the others.
    for (QTimer* t : w.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
      if (t->interval() == SEARCH_DELAY_MS) return t;
    return nullptr;
  }
  // A click on a link of the document, as the browser reports it.
  static void follow(ModuleView& w, const QString& link) { emit w.view->anchorClicked(QUrl(link)); }
  static std::vector<Json> numbered(int n, const std::string& word = "carte") {
    std::vector<Json> out;
    for (int i = 0; i < n; ++i) out.push_back({{"question", word + " " + std::to_string(i)}});
    return out;
  }

  std::vector<FicheRef> edited;
  bool save_edit = true;
  QRect area{0, 0, 1280, 720};
  ScreenArea previous_area_;
};

TEST_F(ModuleViewTest, OneWindowPerModuleDroppedOnClose) {
  add_module("Anatomie", numbered(2));
  add_module("Anatomie > Cœur", numbered(1));
  open_module_view(*app, "Inconnu");
  EXPECT_TRUE(_open_windows().empty());
  ModuleView* w = open("Anatomie");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Aperçu — Anatomie");
  EXPECT_EQ(w->size(), QSize(900, 660));
  EXPECT_TRUE(search_timer(*w)) << "the search's timer goes with its window";
  open_module_view(*app, "Anatomie");
  EXPECT_EQ(_open_windows().size(), 1u);
  ModuleView* heart = open("Anatomie > Cœur");
  EXPECT_EQ(heart->windowTitle(), "Aperçu — Cœur");
  EXPECT_EQ(_open_windows().size(), 2u);
  QPointer<ModuleView> gone = w;
  w->close();
  settle();
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(_open_windows().size(), 1u);
  // On a screen 720 high the window was 660 high; on one 1080 high it is 880, so the height does
  // not grow by as much as the screen.
  area = QRect(0, 0, 1920, 1080);
  EXPECT_EQ(open("Anatomie")->size(), QSize(900, 880));
  // Deleted without closing, as its parent window takes it along: no longer counted as open.
  delete heart;
  // The window of "Anatomie" opened again is the one left in the list once `heart` is gone.
  delete _open_windows().back().data();
  EXPECT_TRUE(_open_windows().empty());
}

TEST_F(ModuleViewTest, SubModulesFavouritesAndCounts) {
  add_module("Anatomie", numbered(2));
  add_module("Anatomie > Cœur", {{{"question", "valve"}, {"favori", true}}});
  add_module("Anatomie > Cœur > Valves", {{{"question", "mitrale"}}});
  // The name starts with "Anatomie" but lacks the " > " separator, so it is no sub-module: 2 + 1 +
  // 1 cards make 4, not 5.
  add_module("Anatomiex", {{{"question", "autre"}, {"favori", true}}});
  ModuleView* w = open("Anatomie");
  EXPECT_FALSE(w->subs->isHidden());
  ASSERT_EQ(w->items.size(), 4u);
  EXPECT_EQ(w->items[3].first, "Anatomie > Cœur > Valves");
  EXPECT_EQ(w->count->text(), "4 fiches");
  w->subs->setChecked(false);
  EXPECT_EQ(w->items.size(), 2u);

  ModuleView* fav = open(FAV_KEY);
  EXPECT_EQ(fav->windowTitle(), QString("Aperçu — ") + FAV_KEY);
  EXPECT_TRUE(fav->subs->isHidden());
  ASSERT_EQ(fav->items.size(), 2u);
  EXPECT_EQ(fav->items[0].first, "Anatomie > Cœur");
  EXPECT_TRUE(fav->view->toHtml().contains("Cœur"));  // every card shows its module

  // The search waits for the typing to settle: one reload, run by the window's own timer.
  const int reloads = w->reloads;
  // No events are processed between the three texts, so the reload count can only stay put if
  // typing merely restarts the wait.
  for (const char* text : {"c", "ca", "car"}) w->search->setText(text);
  EXPECT_EQ(w->reloads, reloads);
  QTimer* timer = search_timer(*w);
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 250);
  korvane::testing::fire_timers(*timer);
  EXPECT_EQ(w->reloads, reloads + 1);
  // Sub-modules were unticked above, so only "carte 0" and "carte 1" are searched, and both
  // contain "car".
  EXPECT_EQ(w->count->text(), "2 fiches trouvées");
}

TEST_F(ModuleViewTest, PagingAndTheImagesSetting) {
  // One card more than the first page of 400 leaves exactly one behind the "more" link.
  add_module("Gros", numbered(401));
  ModuleView* w = open("Gros");
  EXPECT_EQ(w->shown, 400u);
  EXPECT_TRUE(w->view->toHtml().contains("Afficher la suite (1 fiche)"));
  follow(*w, "more");
  EXPECT_EQ(w->shown, 401u);
  // Showing images starts the list again with a smaller page, 30 cards instead of the 401 reached.
  w->images_cb->setChecked(true);
  EXPECT_EQ(w->shown, 30u);
  EXPECT_TRUE(app->state->config["module_view_images"].get<bool>());
  w->close();
  settle();
  EXPECT_TRUE(open("Gros")->images_cb->isChecked());
}

TEST_F(ModuleViewTest, EditLinksAndADeletedCard) {
  FicheListRef list = add_module("Anatomie", numbered(3));
  ModuleView* w = open("Anatomie");
  int refreshes = app->home ? app->home->refreshes : 0;
  follow(*w, "edit:1");
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], (*list)[1]);
  EXPECT_TRUE(w->view->toHtml().contains("modifiée"));
  EXPECT_EQ(w->items.size(), 3u);
  if (app->home) {
    EXPECT_GT(app->home->refreshes, refreshes);
  }
  // Index 9 is past the three cards and the other link is no edit link: neither reaches the
  // editor.
  follow(*w, "edit:9");
  follow(*w, "https://exemple.fr");
  EXPECT_EQ(edited.size(), 1u);

  // Deleted elsewhere since the last reload: no edit of the retained record; the list is rebuilt.
  list->erase(list->begin());
  follow(*w, "edit:0");
  EXPECT_EQ(edited.size(), 1u);
  EXPECT_EQ(last_box_text(), CARD_GONE);
  EXPECT_EQ(w->items.size(), 2u);
  EXPECT_EQ(w->count->text(), "2 fiches");
}

TEST_F(ModuleViewTest, ImageManagerThroughTheController) {
  const auto previous = set_modal_runner([](QDialog& d) {
    d.show();
    EXPECT_NE(dynamic_cast<ImageManager*>(&d), nullptr);
    d.reject();
    return d.result();
  });
  EXPECT_EQ(image_manager(*app, "Images de la question", {}), QStringList());
  set_modal_runner(previous);
}

}  // namespace
}  // namespace korvane
