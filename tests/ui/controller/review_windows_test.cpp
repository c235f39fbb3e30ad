// The review windows as the student meets them: opened by the controller's launchers over a real
// state, closed by each of their ways out, and the page the student lands on.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidgetItemIterator>

#include "../../support/event_loop.h"
#include "../../support/pictures.h"
#include "../../support/qstring_print.h"
#include "core/dashboard/browse.h"
#include "core/srs/srs.h"
#include "core/storage/jsonio.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/home/today_list.h"
#include "ui/review/cardview.h"
#include "ui/review/review_window.h"

namespace korvane {
namespace {

class ReviewWindows : public ControllerTest {
 protected:
  // The module "M", saved: one card due long ago, one due in two days (for the session ahead).
  void add_cards() {
    const std::string in_two = QDate::fromString(QString::fromStdString(app->state->today()), Qt::ISODate)
                                   .addDays(2)
                                   .toString(Qt::ISODate)
                                   .toStdString();
    add_module("M",
               {{{"question", "a"}, {"due_date", "2000-01-01"}}, {{"question", "b"}, {"due_date", in_two}}});
    app->state->save_data(app->window.get());
  }
};

struct Launcher {
  const char* name;
  std::function<void(KorvaneApp&)> open;
};

const Launcher LAUNCHERS[] = {
    {"exploration libre", [](KorvaneApp& a) { a.start_browse(); }},
    {"révision", [](KorvaneApp& a) { a.start_srs(); }},
    {"révision en avance", [](KorvaneApp& a) { a.start_srs_ahead("M", 3); }},
};

// The one review window open over the main window.
QPointer<ReviewWindow> open_review(KorvaneApp& a) {
  QPointer<ReviewWindow> found;
  for (ReviewWindow* w : a.window->findChildren<ReviewWindow*>())
    if (w->isVisible()) {
      EXPECT_FALSE(found) << "a single review window";
      found = w;
    }
  return found;
}

bool home_shown(KorvaneApp& a) {
  return a.home && a.window->stack->currentWidget() == a.home.data();
}

TEST_F(ReviewWindows, HomeButtonClosesTheWindowAndLandsOnTheHomePage) {
  KorvaneApp& a = make();
  settle();
  add_cards();
  for (const Launcher& l : LAUNCHERS) {
    SCOPED_TRACE(l.name);
    a.show_dashboard();
    ASSERT_FALSE(home_shown(a));
    l.open(a);
    QPointer<ReviewWindow> win = open_review(a);
    ASSERT_TRUE(win);
    QTest::mouseClick(win->home_btn, Qt::LeftButton);
    EXPECT_FALSE(win && win->isVisible());
    EXPECT_FALSE(home_shown(a)) << "the page switch waits for the event loop";
    // The window and the host it keeps are deleted before the page switch runs.
    settle();
    EXPECT_FALSE(win);
    EXPECT_TRUE(home_shown(a));
  }
}

TEST_F(ReviewWindows, EachWindowOpensAndClosesBackToThePageItCameFrom) {
  KorvaneApp& a = make();
  settle();
  add_cards();
  for (const bool from_dashboard : {false, true}) {
    for (const Launcher& l : LAUNCHERS) {
      SCOPED_TRACE(std::string(l.name) +
                   (from_dashboard ? " depuis le tableau de bord" : " depuis l'accueil"));
      if (from_dashboard)
        a.show_dashboard();
      else
        a.show_home();
      QWidget* page = a.window->stack->currentWidget();
      l.open(a);
      QPointer<ReviewWindow> win = open_review(a);
      ASSERT_TRUE(win);
      EXPECT_TRUE(win->isModal());
      EXPECT_TRUE(win->card->fiche);
      win->close();
      settle();
      EXPECT_FALSE(win);
      EXPECT_EQ(a.window->stack->currentWidget(), page);
    }
  }
  EXPECT_TRUE(a.window->findChildren<ReviewWindow*>().isEmpty());
}

// The reveal key's label is the default configuration's "Barre Espace (space)": every review window
// names the key as the card does, without the key's own name in brackets.
TEST_F(ReviewWindows, HintsNameTheRevealKeyWithoutItsBracketedName) {
  KorvaneApp& a = make();
  settle();
  add_cards();
  ASSERT_EQ(a.state->config.value("shortcut_name", Json("")), Json("Barre Espace (space)"));
  const std::pair<const char*, QString> hints[] = {
      {"exploration libre", "⌨️ Retourner la carte\u00a0: Barre Espace  |  Suivant\u00a0: Ctrl + N"},
      {"révision", "⌨️ Réponse / retourner\u00a0: Barre Espace  |"},
      {"révision en avance", "⌨️ Réponse / retourner\u00a0: Barre Espace  |"},
  };
  for (size_t i = 0; i < std::size(LAUNCHERS); ++i) {
    SCOPED_TRACE(LAUNCHERS[i].name);
    ASSERT_STREQ(LAUNCHERS[i].name, hints[i].first);
    LAUNCHERS[i].open(a);
    QPointer<ReviewWindow> win = open_review(a);
    ASSERT_TRUE(win);
    EXPECT_TRUE(win->hint->text().startsWith(hints[i].second)) << win->hint->text().toStdString();
    EXPECT_FALSE(win->hint->text().contains("(space)")) << win->hint->text().toStdString();
    for (QPushButton* b : win->findChildren<QPushButton*>())
      EXPECT_FALSE(b->toolTip().contains("(space)")) << b->toolTip().toStdString();
    for (QLabel* l : win->findChildren<QLabel*>())
      if (l->isVisible()) EXPECT_FALSE(l->text().contains("(space)")) << l->text().toStdString();
    win->close();
    settle();
  }
}

// At 1200 × 800, 1366 × 768 and full screen, a clinical case's picture, wide or tall, leaves its zoom
// buttons and its question in view without scrolling the page, before any zoom and zoomed in three
// times: the picture's frame takes the height the question leaves, and a zoomed picture scrolls in
// it.
TEST_F(ReviewWindows, AClinicalPictureLeavesItsQuestionAndZoomButtonsInViewZoomedOrNot) {
  KorvaneApp& a = make();
  settle();
  testing::write_picture(QString::fromStdString(IMAGES_DIR() + "/scanner.png"),
                         testing::two_colours(1600, 900));
  testing::write_picture(QString::fromStdString(IMAGES_DIR() + "/radio.png"),
                         testing::two_colours(800, 1400));
  add_module("M", {{{"type", "diagnostic"},
                    {"question", "Douleur thoracique brutale chez un fumeur : que montre le scanner ?"},
                    {"reponse", "Dissection aortique"},
                    {"image_paths", Json::array({"scanner.png"})},
                    {"due_date", "2000-01-01"}},
                   {{"type", "diagnostic"},
                    {"question", "Douleur thoracique brutale chez un fumeur : que montre la radio ?"},
                    {"reponse", "Pneumothorax"},
                    {"image_paths", Json::array({"radio.png"})},
                    {"due_date", "2000-01-01"}}});
  const QString render_dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
  for (const QSize size : {QSize(1200, 800), QSize(1366, 768), QSize(1920, 1080)})
    for (const int which : {0, 1}) {
      SCOPED_TRACE(std::to_string(size.width()) + (which ? " / radio" : " / scanner"));
      a.start_browse(which);
      QPointer<ReviewWindow> win = open_review(a);
      ASSERT_TRUE(win);
      win->resize(size);
      testing::let_timers_run(*win);
      std::vector<QPushButton*> zoom;
      for (QPushButton* b : win->findChildren<QPushButton*>())
        if (b->text().startsWith("🔍") && b->isVisible()) zoom.push_back(b);
      ASSERT_EQ(zoom.size(), 2u);
      QLabel* question = nullptr;
      for (QLabel* l : win->card->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains("Douleur thoracique")) question = l;
      ASSERT_TRUE(question);
      const auto* page = qobject_cast<const QScrollArea*>(win->card->parts().page);
      ASSERT_TRUE(page);
      // Inside the window and inside what the page shows, its scroll bar where it is.
      auto check_in_view = [&](const char* when) {
        const CardView::Parts parts = win->card->parts();
        ASSERT_TRUE(parts.pictures);
        const QRect window = win->rect(), shown = page->viewport()->rect();
        for (const QWidget* w :
             {static_cast<const QWidget*>(zoom[0]), static_cast<const QWidget*>(zoom[1]),
              static_cast<const QWidget*>(question), static_cast<const QWidget*>(parts.pictures)}) {
          EXPECT_TRUE(window.contains(QRect(w->mapTo(win.data(), QPoint()), w->size())))
              << when << " " << w->metaObject()->className();
          EXPECT_TRUE(shown.contains(QRect(w->mapTo(page->viewport(), QPoint()), w->size())))
              << when << " " << w->metaObject()->className() << " at "
              << w->mapTo(page->viewport(), QPoint()).y() << " + " << w->height() << " in " << shown.height();
        }
        EXPECT_EQ(page->verticalScrollBar()->value(), 0) << when;
        if (!render_dir.isEmpty())
          win->grab().save(QStringLiteral("%1/cas_%2_%3x%4_%5.png")
                               .arg(render_dir, QString::fromUtf8(when))
                               .arg(size.width())
                               .arg(size.height())
                               .arg(which));
      };
      check_in_view("non_zoomee");
      const int unzoomed = win->card->parts().pictures->height();

      QPushButton* zoom_in = zoom[0]->text() == "🔍+" ? zoom[0] : zoom[1];
      for (int i = 0; i < 3; ++i) QTest::mouseClick(zoom_in, Qt::LeftButton);
      testing::let_timers_run(*win);

      const CardView::Parts parts = win->card->parts();
      ASSERT_TRUE(parts.pictures && parts.images.size() == 1);
      EXPECT_GT(parts.images[0]->height(), parts.pictures->viewport()->height()) << "the picture was zoomed";
      EXPECT_GT(parts.pictures->horizontalScrollBar()->maximum(), 0);
      EXPECT_GT(parts.pictures->verticalScrollBar()->maximum(), 0);
      EXPECT_LE(parts.pictures->height(), std::max(unzoomed, int(0.65 * size.height())) + 30);
      check_in_view("zoomee");
      // The page itself is no wider than the window shows.
      EXPECT_LE(page->widget()->width(), page->viewport()->width());
      win->close();
      settle();
    }
}

// Grades leave the home page behind the window as it was: it counts once the window has closed,
// and then shows what the grades left.
TEST_F(ReviewWindows, HomeBehindASessionCountsWhenItShowsAgain) {
  KorvaneApp& a = make();
  settle();
  add_module("M", {due_card("a"), due_card("b"), due_card("c")});
  add_module("N", {due_card("d")}, false);
  a.show_home();
  a.home->refresh();
  settle();
  QLabel* title = a.home->today().today_title;
  ASSERT_EQ(title->text(), "Aujourd'hui  ·  4 fiches à réviser");
  a.start_srs();
  auto* win = qobject_cast<SrsWindow*>(open_review(a).data());
  ASSERT_TRUE(win);
  const int before = a.home->refreshes;
  for (int i = 0; i < 2; ++i) {
    win->show_answer();
    win->rate(srs::Grade::easy);
    settle();
  }
  EXPECT_EQ(a.home->refreshes, before) << "no count for a page behind the window";
  win->close();
  settle();
  EXPECT_EQ(title->text(), "Aujourd'hui  ·  2 fiches à réviser");
  EXPECT_FALSE(a.home->stale);
}

// The due count the sidebar shows beside a row of the tree (0 for none).
long long tree_badge(Dashboard& page, const std::string& key) {
  for (QTreeWidgetItemIterator it(page.side().tree); *it; ++it)
    if ((*it)->data(0, ROLE_KEY).toString().toStdString() == key)
      return (*it)->data(0, ROLE_BADGE).toLongLong();
  ADD_FAILURE() << "no row " << key;
  return -1;
}

// Grades leave the dashboard behind the window as it was; the window's closing counts again what
// the grades changed, and the page shows the counts of a count from nothing: the tree, the
// starred cards, the header and the table. The grades are saved, without a wait for the disk.
TEST_F(ReviewWindows, DashboardBehindASessionCountsWhenTheWindowCloses) {
  KorvaneApp& a = make();
  settle();
  Json starred = due_card("b");
  starred["favori"] = true;
  add_module("N", {due_card("d"), due_card("e")}, false);
  add_module("M", {due_card("a"), starred, due_card("c")});
  a.show_dashboard();
  settle();
  Dashboard& page = *a.dashboard;
  ASSERT_EQ(tree_badge(page, "M"), 3);
  ASSERT_EQ(tree_badge(page, FAV_KEY), 1);
  const QString line = page.head().stats_line->text();
  ASSERT_TRUE(line.contains("3 à réviser")) << line.toStdString();

  a.start_srs();
  auto* win = qobject_cast<SrsWindow*>(open_review(a).data());
  ASSERT_TRUE(win);
  for (int i = 0; i < 2; ++i) {
    win->show_answer();
    win->rate(srs::Grade::easy);
    settle();
  }
  EXPECT_TRUE(page.counts_owed());
  EXPECT_EQ(tree_badge(page, "M"), 3) << "no count for a page behind the window";
  EXPECT_EQ(page.head().stats_line->text(), line);

  win->close();
  settle();
  EXPECT_FALSE(page.counts_owed());
  EXPECT_FALSE(a.state->save_pending()) << "the grades handed to the writer";
  const std::string today = a.state->today();
  const TreeArguments fresh = tree_arguments(*a.state, today);
  EXPECT_EQ(tree_badge(page, "M"), 1);
  EXPECT_EQ(tree_badge(page, "N"), 2);
  EXPECT_EQ(tree_badge(page, FAV_KEY), fresh.favorites);
  EXPECT_TRUE(page.head().stats_line->text().contains("1 à réviser"))
      << page.head().stats_line->text().toStdString();
  int late = 0;
  for (const FicheRowRef& row : page.block().table->model->rows()) late += row->due_state == "late";
  EXPECT_EQ(late, 1);
  a.state->finish_writes();
  const auto [file, error] = load_collection(a.state->data_file());
  ASSERT_FALSE(error);
  int graded = 0;
  for (const FicheRef& card : *file.get("M")) graded += (*card)["due_date"] != "2000-01-01";
  EXPECT_EQ(graded, 2);

  // Owed counts are made when the page shows again.
  a.refresh_counts_live();
  ASSERT_TRUE(page.counts_owed());
  page.hide();
  page.show();
  EXPECT_FALSE(page.counts_owed());
}

}  // namespace
}  // namespace korvane
