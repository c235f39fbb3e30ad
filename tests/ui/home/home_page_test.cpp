/*
 * Builds the home page over the fixture's state and checks what its cards, lists and buttons show
 * and which signals and host calls they cause; the last tests take the small painted pieces alone
 * and look at their pixels. The today list is read by grid position through cell and row_text.
 * Work the page puts off sits in named timers, which run_later fires at once. The page does not
 * watch the state, so a test that changes it calls refresh before looking again.
 */
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "../../support/drawn_by_qt.h"
#include "../../support/page_seams.h"
#include "core/storage/constants.h"
#include "home_fixture.h"
#include "ui/home/pieces.h"
#include "ui/kit/anim.h"
#include "ui/kit/modal.h"
#include "ui/kit/widgets.h"
#include "welcome_tile.h"

namespace korvane::testing {
namespace {

// The widget shown in a cell of the today list.
QWidget* cell(HomePage& page, int row, int col) {
  // The list keeps the rows it has made and hides those it no longer needs, so a hidden widget
  // counts as no cell and the search goes on. isHidden is used rather than isVisible because it
  // also answers for a page that was never shown.
  for (int i = 0; i < page.today().rows->count(); ++i) {
    int r, c, rs, cs;
    page.today().rows->getItemPosition(i, &r, &c, &rs, &cs);
    QWidget* w = page.today().rows->itemAt(i)->widget();
    if (r == row && c == col && w && !w->isHidden()) return w;
  }
  return nullptr;
}

// Gives the text of a label or a button, and an empty string when the cell shows nothing, which is
// how the tests recognise the end of the list.
QString row_text(HomePage& page, int row, int col) {
  QWidget* w = cell(page, row, col);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
  return {};
}

// Runs a named deferred call of the page now.
void run_later(QObject* page, const QString& name) {
  // The timer is restarted at zero delay, then events are processed until the page no longer has
  // that timer, for at most 20 rounds. processEvents leaves deferred deletions waiting, so they
  // are sent by hand; otherwise a timer released with deleteLater would still be found. The old
  // pointer is only compared in the loop, not followed.
  auto* timer = page->findChild<QTimer*>(name);
  ASSERT_NE(timer, nullptr) << name.toStdString();
  timer->start(0);
  for (int i = 0; i < 20 && page->findChild<QTimer*>(name) == timer; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(HomeTest, CardsShownForEachKindOfCollection) {
  struct Case {
    const char* what;
    std::function<void(HomeTestHost&)> fill;
    // Whether the welcome, today and continue cards are expected. Only cards of the user's own end
    // the welcome: a pack with 3 cards or an own module with none keeps it, next to the other two.
    bool welcome, today, cont;
  } cases[] = {
      {"empty", [](HomeTestHost&) {}, true, false, false},
      {"packs only",
       [](HomeTestHost& h) {
         h.add("Pack > Cardio", 3);
         h.st->pack_modules["Pack > Cardio"] = "p";
       },
       true, true, true},
      {"own modules without cards", [](HomeTestHost& h) { h.add("Mien", 0); }, true, true, true},
      {"own cards", [](HomeTestHost& h) { h.add("Mien", 2); }, false, true, true},
  };
  for (const Case& c : cases) {
    // All the cases share one host, so the modules, the pack marks and the current module are
    // cleared before each.
    host.st->data = ModuleCollection();
    host.st->pack_modules.clear();
    host.st->current_module.reset();
    c.fill(host);
    auto page = make();
    EXPECT_EQ(!page->welcome->isHidden(), c.welcome) << c.what;
    EXPECT_EQ(!page->today().today_card->isHidden(), c.today) << c.what;
    EXPECT_EQ(!page->resume().cont_card->isHidden(), c.cont) << c.what;
    EXPECT_TRUE(page->exam().exam_card->isHidden()) << "no exam: " << c.what;
  }
}

TEST_F(HomeTest, EmptyCollectionShowsTheAllDoneRow) {
  auto page = make();
  EXPECT_EQ(page->today().today_title->text(), QStringLiteral("Aujourd'hui"));
  EXPECT_EQ(row_text(*page, 0, 0), QStringLiteral("🎉  Tout est révisé pour aujourd'hui."));
  EXPECT_EQ(row_text(*page, 0, 2), QStringLiteral("⏩  Réviser en avance"));
  EXPECT_EQ(page->streak().forecast->text(), QStringLiteral("Demain\u00a0: 0  ·  Cette semaine\u00a0: 0"));
  // The all-done row fills the first line of the list but is no module, so the count stays at
  // zero.
  EXPECT_EQ(page->today().due_modules(), 0);
  EXPECT_EQ(page->today().metrics()->total, page->today().rows_area->maximumHeight());
  EXPECT_EQ(page->resume().mod_name->text(), QStringLiteral("Aucun module"));
  EXPECT_EQ(page->resume().btn_srs->text(), QStringLiteral("🧠  Réviser"));
  EXPECT_EQ(page->date_label->text(), QStringLiteral("Jeudi 15 janvier"));
  EXPECT_EQ(page->hello_label->text(), QStringLiteral("Bonjour Docteur 👋"));
  EXPECT_EQ(page->streak().streak_text->text(), QStringLiteral("0 jour d'affilée"));
  EXPECT_TRUE(page->streak().gel_text->isHidden());
}

TEST_F(HomeTest, TodayRowsAreOrderedAndReviewThroughTheCurrentModule) {
  host.add("Anatomie", 1);
  host.add("Anatomie > Cœur", 3);
  host.add("Pack", 2);
  host.st->pack_modules["Pack"] = "p";
  auto page = make();
  // The title adds up 3 + 2 + 1. Rows go by falling count, and each counts its own cards alone:
  // with those of Cœur, Anatomie would have 4 and come first instead of last.
  EXPECT_EQ(page->today().today_title->text(), QStringLiteral("Aujourd'hui  ·  6 fiches à réviser"));
  EXPECT_EQ(row_text(*page, 0, 0), QStringLiteral("📚  Cœur"));
  EXPECT_EQ(row_text(*page, 0, 1), QStringLiteral("3"));
  EXPECT_EQ(row_text(*page, 1, 0), QStringLiteral("📦  Pack"));
  EXPECT_EQ(row_text(*page, 2, 0), QStringLiteral("📚  Anatomie"));
  // The row shows the last part of the name only, so the full path has to be in the tooltip.
  EXPECT_EQ(cell(*page, 0, 0)->toolTip(), QStringLiteral("Anatomie › Cœur"));

  QSignalSpy srs(page.get(), &HomePage::launch_srs);
  QSignalSpy changed(page.get(), &HomePage::module_changed);
  // One click makes the row's module current, announces the change and launches the session, each
  // once.
  qobject_cast<QPushButton*>(cell(*page, 1, 2))->click();
  EXPECT_EQ(srs.count(), 1);
  EXPECT_EQ(host.st->current_module, std::optional<std::string>("Pack"));
  EXPECT_EQ(changed.count(), 1);
}

// Hundreds of modules due must neither hold up the page nor keep hundreds of rows of widgets: the
// first rows are made at once, the others as the list is scrolled towards them. The scroll bar
// tells the whole list from the start, and in the end the list is the whole list, in its order.
TEST_F(HomeTest, ALongTodayListIsMadeAsItIsScrolled) {
  const int n = 30;
  auto name = [](int i) { return QStringLiteral("Module %1").arg(i, 2, 10, QLatin1Char('0')); };
  // Module 00 gets 30 cards and Module 29 gets 1, so the order by count is also the order by
  // number and the rows can be checked by index.
  for (int i = 0; i < n; ++i) host.add(name(i).toStdString(), n - i);
  auto page = make();
  auto built = [&page] { return static_cast<int>(page->today().rows_made()); };
  EXPECT_EQ(built(), static_cast<int>(TodayList::FIRST_ROWS));
  EXPECT_EQ(page->today().due_modules(), n);

  page->resize(1200, 900);
  page->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(built(), static_cast<int>(TodayList::FIRST_ROWS)) << "rows out of view wait";
  const home::RowsMetrics m = *page->today().metrics();
  // The total covers all 30 rows and the 29 gaps between them while only the first rows exist,
  // which is why the scroll bar does not jump as more are made.
  EXPECT_EQ(m.total, n * m.row_h + (n - 1) * m.sp);
  RowsArea* area = page->today().rows_area;
  EXPECT_EQ(area->maximumHeight(), home::rows_max(n, m));
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), area->widget()->height() - area->viewport()->height());
  EXPECT_GE(area->widget()->height(), m.total) << "the scroll bar tells the whole list";

  // Row by row, as a wheel would go: each row reached is made before it comes into view.
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + m.row_h);
    QCoreApplication::processEvents();
    // The number of rows that begin above the bottom of the view. If a row and its gap took 46
    // pixels and the bottom lay at 460, it would be 460 / 46 + 1 = 11. It is capped at n because
    // the last step may reach past the list.
    const int in_view = (bar->value() + area->viewport()->height()) / (m.row_h + m.sp) + 1;
    ASSERT_GE(built(), std::min(n, in_view)) << bar->value();
  }
  ASSERT_EQ(built(), n);
  EXPECT_GE(area->widget()->height(), m.total);
  for (int r = 0; r < n; ++r) {
    EXPECT_EQ(row_text(*page, r, 0), QStringLiteral("📚  ") + name(r)) << r;
    EXPECT_EQ(row_text(*page, r, 1), QString::number(n - r)) << r;
  }
  // The last row lies where the list's bottom is.
  QWidget* last = cell(*page, n - 1, 2);
  // QRect's bottom is the last pixel inside, hence the + 1. The tolerance is one gap and one
  // pixel.
  EXPECT_NEAR(last->geometry().bottom() + 1, m.total, m.sp + 1);
  qobject_cast<QPushButton*>(last)->click();
  EXPECT_EQ(host.st->current_module, std::optional<std::string>(name(n - 1).toStdString()));

  // A refresh after a shorter count: the rows made stay, those past the list are hidden.
  for (int i = 12; i < n; ++i) host.st->data.erase(name(i).toStdString());
  page->refresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(row_text(*page, 11, 0), QStringLiteral("📚  ") + name(11));
  EXPECT_EQ(row_text(*page, 12, 0), QString());
  EXPECT_EQ(page->today().due_modules(), 12);
}

TEST_F(HomeTest, TodayListFollowsTheCollectionFromRefreshToRefresh) {
  host.add("A", 3);
  host.add("B", 2);
  host.add("C", 1);
  auto page = make();
  auto shown = [&page] {
    QStringList out;
    // Always reads four rows, so a row left visible past the end of the list shows up in the
    // comparison.
    for (int r = 0; r < 4; ++r) out << row_text(*page, r, 0) + '/' + row_text(*page, r, 1);
    return out.join('|');
  };
  EXPECT_EQ(shown(), QStringLiteral("📚  A/3|📚  B/2|📚  C/1|/"));
  // A module left without cards and a module removed outright must both leave the list.
  host.st->data.set("B", make_fiche_list());
  host.st->data.erase("C");
  page->refresh();
  EXPECT_EQ(shown(), QStringLiteral("📚  A/3|/|/|/"));
  EXPECT_EQ(page->today().due_modules(), 1);
  host.st->data.erase("A");
  page->refresh();
  EXPECT_EQ(shown(), QStringLiteral("🎉  Tout est révisé pour aujourd'hui./|/|/|/"));
  EXPECT_EQ(row_text(*page, 0, 2), QStringLiteral("⏩  Réviser en avance"));
  host.add("D", 4);
  host.add("E", 5);
  page->refresh();
  EXPECT_EQ(shown(), QStringLiteral("📚  E/5|📚  D/4|/|/"));
  QSignalSpy srs(page.get(), &HomePage::launch_srs);
  // This row's button served B at first. Rows are reused, so the button has to look up the module
  // of its row at the click and not the one it was made for.
  qobject_cast<QPushButton*>(cell(*page, 1, 2))->click();
  EXPECT_EQ(host.st->current_module, std::optional<std::string>("D"))
      << "a kept button reviews its new module";
}

TEST_F(HomeTest, ClearEmptiesALayoutAndLetsItsWidgetsGo) {
  QWidget box;
  auto* lay = new QVBoxLayout(&box);
  // Clearing an empty layout is allowed and changes nothing.
  TestSeam<HomePage>::_clear(lay);
  EXPECT_EQ(lay->count(), 0);
  QPointer<QLabel> a = new QLabel(QStringLiteral("a")), b = new QLabel(QStringLiteral("b"));
  lay->addWidget(a);
  // A stretch is a layout item without a widget, so the clearing must cope with a null widget and
  // still remove the item.
  lay->addStretch(1);
  lay->addWidget(b);
  TestSeam<HomePage>::_clear(lay);
  EXPECT_EQ(lay->count(), 0);
  // The widgets leave their parent at once but live until deferred deletions are handled. No event
  // loop runs here, so those are sent by hand below.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(HomeTest, ReviewOfAVanishedModuleOnlyRefreshes) {
  host.add("Anatomie", 2);
  host.add("Physio", 1);
  auto page = make();
  QPushButton* physio = qobject_cast<QPushButton*>(cell(*page, 1, 2));
  // Removed without a refresh, so the button still stands for a module that no longer exists, as
  // when the data changes under an open page.
  host.st->data.erase("Physio");
  const int before = page->refreshes;
  QSignalSpy srs(page.get(), &HomePage::launch_srs);
  physio->click();
  EXPECT_EQ(srs.count(), 0) << "no session on another module";
  EXPECT_EQ(page->refreshes, before + 1);
  // The click must not leave the vanished module as the current one.
  EXPECT_EQ(host.st->current_module, std::optional<std::string>("Anatomie"));
}

TEST_F(HomeTest, ContinueCardCountsWhatTheSessionTakes) {
  host.add("Parent", 0);
  host.add("Parent > Fils", 4);
  host.st->config["last_module"] = "Parent";
  auto page = make();
  EXPECT_EQ(page->resume().mod_name->text(), QStringLiteral("Parent"));
  // The parent has no card of its own; the 4 are those of its child, because a session on a module
  // takes its submodules too. The rows of the today list count each module apart.
  EXPECT_EQ(page->resume().btn_srs->text(), QStringLiteral("🧠  Réviser (4)"));
}

TEST_F(HomeTest, CompactModeFlipsAtTheThreshold) {
  for (int i = 0; i < 6; ++i) host.add("M" + std::to_string(i), 1);
  auto page = make();
  // Shown first, because a hidden widget gets its resize event only when it is next shown, and the
  // checks below read the layout right after resize.
  page->show();
  struct Step {
    int h;
    bool compact;
    int quick_h, dash_min, spacing;
  } steps[] = {
      {900, false, 42, 46, 16}, {779, true, 36, 40, 8}, {780, false, 42, 46, 16}, {700, true, 36, 40, 8}};
  for (const Step& s : steps) {
    page->resize(1100, s.h);
    EXPECT_EQ(page->shown().compact, s.compact) << s.h;
    EXPECT_EQ(page->shown().quick[0]->height(), s.quick_h) << s.h;
    EXPECT_EQ(page->shown().dashboard->minimumHeight(), s.dash_min) << s.h;
    EXPECT_EQ(page->shown().gap, s.spacing) << s.h;
    const home::RowsMetrics m = *page->today().metrics();
    // Compact mode guarantees one row in view, the normal mode two rows and the gap between them.
    EXPECT_EQ(page->today().rows_area->minimumHeight(), s.compact ? m.row_h : 2 * m.row_h + m.sp) << s.h;
  }
  // Read after the last step, which is compact: the outer margins do not shrink with the rest.
  EXPECT_EQ(page->shown().margins, QMargins(48, 12, 40, 12));
}

TEST_F(HomeTest, MoreHintFollowsTheScrollRange) {
  for (int i = 0; i < 8; ++i) host.add("M" + std::to_string(i), 1);
  auto page = make();
  ASSERT_EQ(page->today().due_modules(), 8);
  // The range is set by hand, so the hint can be tested without depending on real row heights. The
  // page is not shown, so no layout pass puts another range in its place.
  page->today().rows_area->verticalScrollBar()->setRange(0, 40);
  EXPECT_FALSE(page->today().more_hint->isHidden());
  EXPECT_EQ(page->today().more_hint->text(), QStringLiteral("↓  Faites défiler pour voir les 8 modules"));
  page->today().rows_area->verticalScrollBar()->setRange(0, 0);
  // The text is emptied as well as hidden, so no old count stays in the label.
  EXPECT_TRUE(page->today().more_hint->isHidden());
  EXPECT_EQ(page->today().more_hint->text(), QString());
}

TEST_F(HomeTest, MusicButtonFollowsThePlayerAndTellsTheDashboard) {
  auto page = make();
  EXPECT_EQ(page->music_btn->text(), QStringLiteral("🎵"));
  EXPECT_EQ(page->music_btn->toolTip(), QStringLiteral("Couper la musique"));
  EXPECT_TRUE(page->music_btn->styleSheet().contains(host.th->role("accent")));
  page->music_btn->click();
  EXPECT_FALSE(host.music_is_on);
  EXPECT_EQ(page->music_btn->text(), QStringLiteral("🔇"));
  EXPECT_EQ(page->music_btn->toolTip(), QStringLiteral("Musique (choix de la mélodie\u00a0: Menu & outils)"));
  EXPECT_TRUE(page->music_btn->styleSheet().contains(QStringLiteral("solid ") + host.th->role("border")));
  // One click, one call: the dashboard has its own music button to bring in line.
  EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), "dashboard_music"), 1);
  page->music_btn->click();
  EXPECT_EQ(page->music_btn->text(), QStringLiteral("🎵"));
}

TEST_F(HomeTest, FlameBeatsOnlyWhileShown) {
  host.st->config["animations"] = true;
  auto page = make();
  page->show();
  // Other parts of the page may be animated too, so the flame is counted against this base and not
  // against zero.
  const size_t idle = running_count();
  // This show is the streak's own refresh with its values, not QWidget's show.
  page->streak().show(1, 0, QString());
  QPointer<const QVariantAnimation> beat = page->streak().flame_beat();
  ASSERT_TRUE(beat);
  EXPECT_TRUE(is_running(beat));
  EXPECT_EQ(running_count(), idle + 1);
  page->streak().show(1, 0, QString());  // a second refresh restarts, never stacks
  EXPECT_EQ(running_count(), idle + 1);
  // Hiding the page must end the animation itself and not merely its painting, or it would go on
  // waking the program for nothing visible.
  page->hide();
  EXPECT_FALSE(page->streak().flame_beat());
  EXPECT_EQ(running_count(), idle);
  page->streak().show(1, 0, QString());  // refreshed while hidden: at rest
  EXPECT_FALSE(page->streak().flame_beat());
  EXPECT_EQ(page->streak().flame->font().pixelSize(), 20);

  // With the setting off, showing the page again must not bring the beat back.
  host.st->config["animations"] = false;
  page->show();
  page->streak().show(1, 0, QString());
  EXPECT_FALSE(page->streak().flame_beat());
  EXPECT_EQ(running_count(), idle);
}

TEST_F(HomeTest, BackdropCoversTheTenPanels) {
  auto page = make();
  ASSERT_TRUE(page->sky && page->sky->covers);
  const std::vector<QWidget*> covers = page->sky->covers();
  // Five cards come first, then the four quick buttons at 5 to 8 and the dashboard button at 9.
  // The order matters to the checks below, which go by index.
  ASSERT_EQ(covers.size(), 10u);
  EXPECT_EQ(covers[0], page->streak().card());
  EXPECT_EQ(covers[1], page->welcome);
  EXPECT_EQ(covers[4], page->exam().exam_card);
  EXPECT_EQ(covers[5], page->shown().quick[0]);
  EXPECT_EQ(covers[9], page->shown().dashboard);
  EXPECT_EQ(page->shown().quick.size(), 4u);
}

// The quick buttons lie over the backdrop, which repaints their rounded corners at each frame
// whose region crosses them: they lay their kept look instead of walking the style sheet again.
TEST_F(HomeTest, QuickButtonsLayTheirKeptLookUnderTheBackdropsRepaints) {
  auto page = make();
  page->resize(1200, 800);
  page->show();
  // Repaints do nothing on a window that is not exposed yet, and the counts below would then prove
  // nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  ASSERT_TRUE(page->sky);
  for (const QPushButton* b : page->shown().quick) {
    const auto* kept = qobject_cast<const KeptButton*>(b);
    ASSERT_TRUE(kept) << b->text().toStdString();
    // Takes the button's top left corner into the backdrop's coordinates, since repaint expects a
    // region of the widget it is called on.
    const QRect corner(page->sky->mapFromGlobal(b->mapToGlobal(QPoint(0, 0))), QSize(12, 12));
    page->sky->repaint(corner);
    // Counted after a first repaint, which may still have to make the look. The three repaints
    // that follow must add none.
    const int made = kept->looks_made;
    EXPECT_GT(made, 0);
    for (int i = 0; i < 3; ++i) page->sky->repaint(corner);
    EXPECT_EQ(kept->looks_made, made) << b->text().toStdString();
  }
}

TEST_F(HomeTest, ExamCardShowsTheNearestExamWithModules) {
  // The parent's only card falls due in March, so nothing of it is due today and the button has to
  // offer the child with 5 due cards.
  host.add("Anatomie", 1, {{"due_date", "2026-03-01"}});
  host.add("Anatomie > Cœur", 5);
  neighbours.exams = [](AppState&) {
    // The nearer exam has no modules and is passed over. The next is on the 27th, 12 days after
    // the clock's 15 January.
    return std::vector<home::Exam>{{"Vide", "2026-01-20", {}},
                                   {"<b>Partiel</b>", "2026-01-27", {"Anatomie"}}};
  };
  // The 33 comes back as the bar's value and the percentage, and the 1 as the cards per day.
  neighbours.readiness = [](AppState&, const home::Exam&) { return home::Readiness{12, 6, 33, 1}; };
  auto page = make();
  EXPECT_FALSE(page->exam().exam_card->isHidden());
  EXPECT_EQ(page->exam().exam_title->text(), QStringLiteral("<b>Partiel</b>  ·  dans 12 jours"));
  EXPECT_EQ(page->exam().exam_title->textFormat(), Qt::PlainText);
  EXPECT_EQ(page->exam().exam_bar->value(), 33);
  EXPECT_EQ(page->exam().exam_pct->text(), QStringLiteral("prêt à 33\u00a0%"));
  EXPECT_EQ(page->exam().exam_hint->text(), QStringLiteral("≈ 1 fiche par jour pour être prêt le jour J"));
  EXPECT_EQ(page->exam().exam_btn->text(), QStringLiteral("🧠  Réviser Cœur"));
  QSignalSpy srs(page.get(), &HomePage::launch_srs);
  page->exam().exam_btn->click();
  EXPECT_EQ(srs.count(), 1);
  EXPECT_EQ(host.st->current_module, std::optional<std::string>("Anatomie > Cœur"));

  // An exam whose modules are gone keeps its card, but there is nothing to review, so the button
  // is hidden and no module is given.
  neighbours.exams = [](AppState&) { return std::vector<home::Exam>{{"Perdu", "2026-01-27", {"Disparu"}}}; };
  auto lost = make();
  EXPECT_FALSE(lost->exam().exam_card->isHidden());
  EXPECT_TRUE(lost->exam().exam_btn->isHidden());
  EXPECT_EQ(lost->exam().module(), std::nullopt);
}

// The greeting is fitted to the page it is shown on: a name given while the page was hidden is
// fitted once the page shows again, and a short one takes the full size back.
TEST_F(HomeTest, GreetingFitsThePageItIsShownOn) {
  QString name = QStringLiteral("Léa");
  // The name is captured by reference, so each refresh reads the current value and the test can
  // rename the user without a new page.
  neighbours.display_name = [&name](AppState&) { return name; };
  auto page = make();
  page->resize(1100, 900);
  page->show();
  auto settled = [] {
    // Several rounds, because one event can post another, such as a layout request that leads to a
    // resize.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  settled();
  EXPECT_EQ(page->hello_label->font().pixelSize(), HomePage::HELLO_PT);

  page->hide();
  name = QStringLiteral("Marie-Charlotte-Apolline de la Tour d'Auvergne-Lauraguais");
  page->refresh();
  page->show();
  settled();
  EXPECT_LT(page->hello_label->font().pixelSize(), HomePage::HELLO_PT);

  name = QStringLiteral("Léa");
  // The page is visible and has its width, so the fitting happens within refresh and no events
  // need to be processed.
  page->refresh();
  EXPECT_EQ(page->hello_label->font().pixelSize(), HomePage::HELLO_PT);
}

TEST_F(HomeTest, TextsFromDataStayPlain) {
  // A QLabel left on its default format would render such tags as rich text, so each label showing
  // data must be set to plain text.
  host.add("<i>Mod</i>", 1);
  neighbours.display_name = [](AppState&) { return QStringLiteral("<b>Zoé</b>"); };
  neighbours.message_for = [](AppState&, int due) { return QStringLiteral("<u>%1 à voir</u>").arg(due); };
  auto page = make();
  EXPECT_EQ(page->hello_label->text(), QStringLiteral("Bonjour <b>Zoé</b> 👋"));
  EXPECT_EQ(page->hello_label->textFormat(), Qt::PlainText);
  EXPECT_EQ(page->cat_line->text(), QStringLiteral("<u>1 à voir</u>"));
  EXPECT_EQ(page->cat_line->textFormat(), Qt::PlainText);
  EXPECT_FALSE(page->cat_line->isHidden());
  auto* row = qobject_cast<QLabel*>(cell(*page, 0, 0));
  EXPECT_EQ(row->textFormat(), Qt::PlainText);
  EXPECT_EQ(page->resume().mod_name->textFormat(), Qt::PlainText);

  // A failing neighbour may cost its own line only. The streak text, checked below, shows that the
  // rest of the refresh was carried out.
  neighbours.message_for = [](AppState&, int) -> QString { throw std::runtime_error("chat absent"); };
  auto quiet = make();
  EXPECT_TRUE(quiet->cat_line->isHidden());
  EXPECT_EQ(quiet->cat_line->text(), QString());
  EXPECT_EQ(quiet->streak().streak_text->text(), QStringLiteral("0 jour d'affilée")) << "the refresh went on";
}

TEST_F(HomeTest, FreezeToastWinsOverBadgesAndIsBoundToThePage) {
  std::vector<std::string> announced;
  // Two freezes used and a new badge arrive in the same refresh. Only the toast for the freezes
  // may appear, so the list of announced badges stays empty. The 1 given by gels is a separate
  // figure, shown beside the streak.
  neighbours.update_gels = [](AppState&, QWidget*) { return 2; };
  neighbours.sync_badges = [](AppState&, QWidget*) { return std::vector<std::string>{"b1"}; };
  neighbours.gels = [](AppState&) { return 1; };
  neighbours.announce = [&announced](const std::vector<std::string>& ids, QWidget*) { announced = ids; };
  QWidget window;
  // Owned by the window, which deletes it at the end of the test. The toast is looked up on that
  // window, not on the page.
  auto* page = new HomePage(host, neighbours, &window);
  EXPECT_EQ(page->streak().gel_text->text(), QStringLiteral("❄️ 1"));
  EXPECT_FALSE(page->streak().gel_text->isHidden());
  run_later(page, QStringLiteral("announce"));
  ASSERT_NE(current_toast(&window), nullptr);
  EXPECT_EQ(current_toast(&window)->text(),
            QStringLiteral("❄️  2 gels de série utilisés\u00a0: votre série continue\u00a0!"));
  EXPECT_TRUE(announced.empty());

  // With no freeze used, the badge takes its turn.
  neighbours.update_gels = [](AppState&, QWidget*) { return 0; };
  auto badges = make();
  run_later(badges.get(), QStringLiteral("announce"));
  EXPECT_EQ(announced, std::vector<std::string>{"b1"});

  badges->refresh();
  QPointer<QTimer> pending = badges->findChild<QTimer*>(QStringLiteral("announce"));
  ASSERT_TRUE(pending);
  // The page is destroyed while its announcement still waits. The timer has to go with it, or it
  // would fire into a page that no longer exists.
  badges.reset();
  EXPECT_FALSE(pending) << "the announcement goes with the page";
}

TEST_F(HomeTest, FirstModuleAsksTheDashboardWhenItsTimerFires) {
  auto page = make();
  HoverFrame* first = welcome_tile(*page, QStringLiteral("Créer mon premier module"));
  ASSERT_TRUE(first);
  QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
  // The dashboard is shown at the click, and the dialog for a new module is asked for only when
  // the timer fires.
  EXPECT_EQ(host.asked, std::vector<std::string>{"dashboard"});
  run_later(page.get(), QStringLiteral("first_module"));
  EXPECT_EQ(host.asked, (std::vector<std::string>{"dashboard", "add_module"}));
}

TEST_F(HomeTest, ModuleMenuCarriesSuffixesAndTheFavouritesHead) {
  host.add("Cardio", 3);
  host.add("Pause", 2);
  // Reviews are switched off for this module, so its entry carries the pause sign instead of a
  // number of cards to review.
  host.st->config["srs_off"] = {{"modules", {"Pause"}}};
  auto page = make();
  // What the button choosing the module offers; the entry starting with `choose`, when given, is
  // chosen.
  auto texts = [&page](const QString& choose = {}) {
    QStringList out;
    // Takes the place of the menu's own loop, which would wait for a user. It notes the entries
    // without the separators, triggers the first match and returns it as a real menu would.
    const MenuRunner previous = set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
      QAction* chosen = nullptr;
      for (QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        out << a->text();
        if (!choose.isEmpty() && !chosen && a->text().startsWith(choose)) chosen = a;
      }
      if (chosen) chosen->trigger();
      return chosen;
    });
    page->resume().mod_btn->click();
    set_menu_runner(previous);
    return out;
  };
  QStringList plain = texts();
  EXPECT_FALSE(plain.join('|').contains(QStringLiteral("Favoris")));
  EXPECT_TRUE(plain.join('|').contains(QStringLiteral("Cardio  (3 · 3 à réviser)")))
      << plain.join('|').toStdString();
  EXPECT_TRUE(plain.join('|').contains(QStringLiteral("Pause  ⏸️")));
  (*host.st->data.get("Cardio"))[0]->operator[]("favori") = true;
  // No refresh came between the two menus, so the entries are put together at each click, and one
  // favourite card is enough to bring the head to the first place.
  EXPECT_TRUE(texts().value(0).contains(QStringLiteral("⭐  Favoris")));

  QSignalSpy changed(page.get(), &HomePage::module_changed);
  texts(QStringLiteral("⭐  Favoris"));
  EXPECT_EQ(page->resume().mod_name->text(), QStringLiteral("⭐  Favoris"));
  // The favourites are a selection and not a module, so they must not be stored as the module to
  // reopen.
  EXPECT_FALSE(host.st->config.contains("last_module") && host.st->config["last_module"] == FAV_KEY);
  // An unknown name is refused without a signal: the one change counted below is that of the
  // favourites.
  EXPECT_FALSE(seam(*page)._on_module("Nulle part"));
  EXPECT_EQ(changed.count(), 1);
}

// ---------------------------------------------------------------- pieces

TEST(HoverFrameTest, LookFollowsThePointerAndLeftReleasesClick) {
  struct Case {
    bool clickable;
    Qt::MouseButton button;
    QPoint at;
    int clicks;
  } cases[] = {
      {true, Qt::LeftButton, {10, 10}, 1},   {true, Qt::RightButton, {10, 10}, 0},
      {true, Qt::MiddleButton, {10, 10}, 0}, {true, Qt::LeftButton, {500, 10}, 0},
      {false, Qt::LeftButton, {10, 10}, 0},
  };
  for (const Case& c : cases) {
    const QString normal = QStringLiteral("QFrame#T { background: red; }"),
                  hover = QStringLiteral("QFrame#T { background: blue; }");
    HoverFrame f(normal, hover, c.clickable, QStringLiteral("T"));
    f.resize(100, 40);
    EXPECT_EQ(f.cursor().shape(), c.clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QSignalSpy clicked(&f, &HoverFrame::clicked);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&f, &enter);
    EXPECT_EQ(f.styleSheet(), hover);
    // No press is sent before, since the click is decided on the release alone.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.at), QPointF(c.at), c.button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &release);
    EXPECT_EQ(clicked.count(), c.clicks);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f, &leave);
    EXPECT_EQ(f.styleSheet(), normal);
  }
  HoverFrame nameless(QStringLiteral("a"), QStringLiteral("b"));
  EXPECT_TRUE(nameless.objectName().isEmpty());
}

// A tile over a ground repainted under it, as at each step of the companion floating over it,
// lays its kept look: the same pixels as its style sheet drawn anew, made again only when the
// pointer changes its look.
TEST(HoverFrameTest, KeepsItsLookUntilThePointerChangesIt) {
  QWidget page;
  page.resize(420, 200);
  auto* under = new QWidget(&page);
  under->setGeometry(page.rect());
  under->setStyleSheet(QStringLiteral("background: #3366AA;"));
  const QString normal = QStringLiteral(
      "QFrame#Tile { background: rgba(255, 255, 255, 200); border: 1px solid #B0C4D8; border-radius: 14px; "
      "}");
  const QString hover =
      QStringLiteral("QFrame#Tile { background: #E0F2FE; border: 1px solid #0EA5E9; border-radius: 14px; }");
  auto* plain = new QFrame(&page);
  plain->setObjectName(QStringLiteral("Tile"));
  plain->setStyleSheet(normal);
  plain->setGeometry(10, 20, 190, 150);
  auto* tile = new HoverFrame(normal, hover, true, QStringLiteral("Tile"), &page);
  // The tile sits at 220 and the plain frame at 10, so each lies 10 pixels into its half of the
  // 420 wide page and the two halves can be compared pixel by pixel.
  tile->setGeometry(220, 20, 190, 150);
  const int made = testing::expect_look_kept(page, *under, *tile);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(tile, &enter);
  // The plain frame gets the hover sheet by hand and serves as the reference for what the tile
  // should now look like.
  plain->setStyleSheet(hover);
  EXPECT_LE(testing::halves_gap(page), 2) << "the hover look on both";
  // The new look has to be drawn once, so the counter must have moved.
  EXPECT_GT(tile->looks_made, made);
}

TEST(CatBubbleTest, BubbleDrawsRightOfTheTailAndMiniBubblesInIt) {
  for (bool dark : {false, true}) {
    CatBubble b(QStringLiteral("#334155"), dark);
    b.setText(QStringLiteral("Miaou"));
    EXPECT_EQ(b.contentsMargins(), QMargins(30, 6, 16, 7));
    b.resize(200, 30);
    QImage img(200, 30, QImage::Format_ARGB32);
    img.fill(QColor("#0F172A"));
    // Only the children flag is passed, without the window background, so pixels the bubble does
    // not paint keep the colour the image was filled with.
    b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor bg("#0F172A");
    // Judged by lightness and not by exact colour, since the film is translucent and its result
    // depends on what lies under it.
    auto lifted = [&](int x, int y) { return QColor(img.pixel(x, y)).lightness() > bg.lightness(); };
    EXPECT_FALSE(lifted(14, 4)) << "the tail strip above the mini-bubbles stays clear";
    EXPECT_TRUE(lifted(100, 15)) << "the film veils the inside";
    EXPECT_TRUE(lifted(12, 23)) << "the first mini-bubble";
    // The upper glint is brighter than the film beside it, and weaker in the dark theme.
    const int glint = QColor(img.pixel(29, 5)).lightness(), film = QColor(img.pixel(100, 15)).lightness();
    EXPECT_GT(glint, film);
  }
  CatBubble light(QStringLiteral("#000"), false), dark(QStringLiteral("#000"), true);
  // The film starts at an opacity of 0.24 in the light theme and 0.06 in the dark one; the margin
  // takes up the rounding of stored colours.
  EXPECT_NEAR(seam(light)._film(QRectF(0, 0, 10, 10)).stops().first().second.alphaF(), 0.24, 0.002);
  EXPECT_NEAR(seam(dark)._film(QRectF(0, 0, 10, 10)).stops().first().second.alphaF(), 0.06, 0.002);
  const auto iris = seam(light)._iris(0, 100, 0.45).stops();
  ASSERT_EQ(iris.size(), 5);
  EXPECT_EQ(iris[2].first, 0.5);
  EXPECT_EQ(iris[2].second.name(), QStringLiteral("#7dd3fc"));
}

TEST(WeekDotsTest, DotsByRenderedPixels) {
  WeekDots dots(QColor("#F97316"), QColor("#CBD5E1"));
  EXPECT_EQ(dots.size(), QSize(140, 18));
  auto render = [&dots] {
    QImage img(140, 18, QImage::Format_ARGB32);
    img.fill(Qt::white);
    dots.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
  };
  // Dots stand 20 pixels apart, so the first has its centre at x = 9 and the seventh at 20 * 6 + 9
  // = 129.
  auto centre = [](const QImage& img, int i) { return QColor(img.pixel(20 * i + 9, 9)); };
  QImage fresh = render();
  EXPECT_EQ(centre(fresh, 0).name(), QStringLiteral("#cbd5e1"));
  EXPECT_EQ(centre(fresh, 6), QColor(Qt::white)) << "today is a ring, empty inside";
  EXPECT_EQ(QColor(fresh.pixel(20 * 6 + 3, 9)).name(), QStringLiteral("#f97316")) << "the ring's edge";

  // Eight values are given, so the first true is dropped and dot 0 is the false after it. Dot 1 is
  // then the first "gel" and dot 6 the last one.
  dots.set_days(
      {true, false, QStringLiteral("gel"), QStringLiteral("Gel"), false, false, true, QStringLiteral("gel")});
  ASSERT_EQ(dots.days.size(), 7u) << "the last seven are kept";
  QImage week = render();
  EXPECT_EQ(centre(week, 0).name(), QStringLiteral("#cbd5e1"));
  EXPECT_EQ(centre(week, 1).name(), QStringLiteral("#60a5fa"));
  // Any text other than the exact "gel" is drawn like a day done, not as a freeze.
  EXPECT_EQ(centre(week, 2).name(), QStringLiteral("#f97316")) << "a capital letter is no freeze";
  EXPECT_EQ(centre(week, 6).name(), QStringLiteral("#60a5fa")) << "a freeze today fills the dot";
  EXPECT_EQ(QColor(week.pixel(137, 9)), QColor(Qt::white)) << "seven dots end at 136";

  // The last value given is today, however short the list. Dot 1 becomes the ring, empty since
  // today is not done, and nothing is drawn in the places after it.
  dots.set_days({true, false});
  QImage two = render();
  EXPECT_EQ(centre(two, 0).name(), QStringLiteral("#f97316"));
  EXPECT_EQ(centre(two, 1), QColor(Qt::white));
  EXPECT_EQ(centre(two, 2), QColor(Qt::white));
}

}  // namespace
}  // namespace korvane::testing
