/*
 * Walks through the guided tour and checks that steps are built when first shown, that list,
 * stack, label and buttons stay in step, and that some texts suit the current system. The last
 * test covers the automatic start: it depends on the stored `tour_done` flag and on the cards
 * present, and it leaves the flag set in every case tried. A modal runner closes those dialogs and
 * counts them.
 */
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "tools_fixture.h"
#include "ui/tools/tour.h"

namespace korvane::testing {
namespace {

// The pictures get a folder of their own, apart from the data folder, and it is empty unless a
// test saves a file there.
class Tour : public ToolsTest {
 protected:
  QTemporaryDir program_dir;
  QString pictures() const { return program_dir.path(); }
  std::vector<TourPage> pages() const { return tour_pages("disponible maintenant"); }
};

TEST_F(Tour, StepsAreBuiltWhenShownAndControlsFollow) {
  // One screenshot present (the file holds a PNG; the reader looks at the content); the others missing.
  QImage img(1200, 600, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  ASSERT_TRUE(img.save(pictures() + "/accueil_avatar.webp", "PNG"));
  TourWindow w(*host, pages(), pictures());
  std::unique_ptr<QDialog> owned(w.dialog());
  EXPECT_EQ(w.dialog()->size(), QSize(980, 700));
  EXPECT_EQ(w.contents->item(0)->text(), "🩺  1. Bienvenue");
  EXPECT_TRUE(w.built(0));
  EXPECT_FALSE(w.built(1));
  EXPECT_EQ(w.step_label->text(), "Étape 1 / 20");
  EXPECT_FALSE(w.prev_btn->isEnabled());
  // There is no step before the first, so -1 leaves the tour where it is.
  w.show(-1);
  EXPECT_EQ(w.stack->currentIndex(), 0);

  w.go_next();
  EXPECT_EQ(w.contents->currentRow(), 1);
  QLabel* shot = w.stack->currentWidget()->findChild<QLabel*>("TourShot");
  ASSERT_NE(shot, nullptr);
  // The saved picture is 1200 pixels wide and is shown at half that width.
  EXPECT_EQ(shot->pixmap().width(), 600);
  w.show(2);  // "tableau_de_bord" is missing: heading and body only
  EXPECT_EQ(w.stack->currentWidget()->findChild<QLabel*>("TourShot"), nullptr);

  w.contents->setCurrentRow(19);
  EXPECT_EQ(w.stack->currentIndex(), 19);
  EXPECT_EQ(w.step_label->text(), "Étape 20 / 20");
  EXPECT_EQ(w.next_btn->text(), "✅  Commencer");
  EXPECT_TRUE(w.skip_btn->isHidden());
  // Steps 0, 1, 2 and 19 have been visited, which makes 4 pages; jumping to the end did not build
  // those between.
  EXPECT_EQ(std::count_if(w.stack->children().begin(), w.stack->children().end(),
                          [](QObject* o) { return o->objectName() == "TourPage"; }),
            4);
  w.prev_btn->click();
  EXPECT_EQ(w.contents->currentRow(), 18);
  EXPECT_FALSE(w.skip_btn->isHidden());
  w.show(19);
  w.next_btn->click();
  EXPECT_EQ(w.dialog()->result(), QDialog::Accepted);
}

TEST_F(Tour, ThePictureStepGivesThisSystemsScreenshotKey) {
  TourWindow w(*host, pages(), pictures());
  std::unique_ptr<QDialog> owned(w.dialog());
  w.show(4);
  ASSERT_EQ(w.step_label->text(), "Étape 5 / 20");
  QString shown;
  for (QLabel* l : w.stack->currentWidget()->findChildren<QLabel*>()) shown += l->text();
  EXPECT_TRUE(shown.contains("une capture d'écran (<b>Impr. écran</b>)")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("Windows"));
}

TEST_F(Tour, TheBackupStepNamesTheSyncServicesOfThisSystem) {
  TourWindow w(*host, pages(), pictures());
  std::unique_ptr<QDialog> owned(w.dialog());
  QString shown;
  // A page has no labels until its step is shown, so each step is visited to gather the whole
  // text.
  for (int step = 0; step < w.contents->count(); ++step) {
    w.show(step);
    for (QLabel* l : w.stack->currentWidget()->findChildren<QLabel*>()) shown += l->text();
  }
  EXPECT_TRUE(shown.contains("envoyée sur Nextcloud, Dropbox ou un autre service de synchronisation par"))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains("Google Drive"));
  EXPECT_FALSE(shown.contains("OneDrive"));
}

TEST_F(Tour, DoneIsSavedAndTheStartShowsItOnce) {
  int opened = 0;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    ++opened;
    d.reject();  // Escape
    return 0;
  });
  struct Case {
    const char* what;
    std::function<void()> setup;
    int opens;
  } cases[] = {
      {"done already", [&] { st->config["tour_done"] = true; }, 0},
      {"no cards", [] {}, 1},
      {"pack cards only",
       [&] {
         // Cards whose module is listed in `pack_modules` do not count as the user's own, so the
         // tour still opens.
         st->data.set("Pack", make_fiche_list(FicheList{make_fiche(Json{{"question", "q"}})}));
         st->pack_modules["Pack"] = "pack.korvane";
       },
       1},
      {"own cards",
       [&] {
         st->data.set("Mine", make_fiche_list(FicheList{make_fiche(Json{{"question", "q"}})}));
       },
       0},
  };
  for (const auto& c : cases) {
    // Each case starts from no flag and no cards, and this blank state is saved before the setup
    // changes the one in memory.
    st->config.erase("tour_done");
    st->data.clear();
    st->pack_modules.clear();
    st->save_config();
    opened = 0;
    c.setup();
    tour_maybe_show(*host, pages(), pictures());
    EXPECT_EQ(opened, c.opens) << c.what;
    // The flag is set even where the tour stayed closed, as with own cards, so later starts skip
    // it as well.
    EXPECT_EQ(st->config.value("tour_done", false), true) << c.what;
  }
  // Whatever its flag, the tour opens on demand, and its closing is written to the file.
  tour_dialog(*host, pages(), pictures());
  // The last case reset the counter and opened nothing, so this 1 comes from tour_dialog() alone.
  EXPECT_EQ(opened, 1);
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  // A second state over the same folder reads the flag from the file, not from the memory of `st`.
  EXPECT_EQ(AppState(o).config.value("tour_done", false), true);
  // TearDown() does not restore the modal runner, and this one refers to the local `opened`, so it
  // must be replaced before the test returns.
  set_modal_runner(std::move(previous));
}

}  // namespace
}  // namespace korvane::testing
