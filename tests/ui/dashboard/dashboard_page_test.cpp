/*
 * Builds a real dashboard page on the fixture's host, drives it by calls, clicks, synthetic events
 * and a hand-moved clock, then checks its widgets, the saved settings and what the host recorded.
 * A typical test fills the data and settings, calls make(), which shows the page but does not
 * refresh it, acts, and calls settle() where the result depends on posted calls or a new layout.
 * The host outlives the pages, so its settings and clock carry over from one page or loop case to
 * the next, and several tests rely on that. Animations are off, so moves that would otherwise
 * slide are checked at their final place.
 */
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "../../support/event_loop.h"
#include "../../support/page_seams.h"
#include "core/dashboard/constants.h"
#include "core/storage/constants.h"
#include "dashboard_fixture.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/grips.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {
namespace {

using Page = DashboardTest;

// Delivers the press synchronously, so the page's event filter has run by the time this returns
// and the event can live on the stack. `at` is in the widget's own coordinates; the global
// position is derived from it. The button is passed twice, as the one that caused the event and as
// the set now held down.
void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent ev(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(w, &ev);
}

// ---------------------------------------------------------------- construction and refresh

TEST_F(Page, RefreshDropsAMissingModuleAndKeepsTheFavourites) {
  // make() shows the page without calling refresh(), which is why the greeting is still in the
  // title and the tree is empty in the first checks.
  add_module("Anatomie", 2);
  auto page = make();
  EXPECT_EQ(page->head().title->text(), QStringLiteral("Bienvenue Docteur 👋"))
      << "nothing filled before refresh";
  EXPECT_EQ(page->side().tree->topLevelItemCount(), 0);

  // A module shown, then gone from the data behind the page's back.
  add_module("Disparu", 1);
  page->on_module_select("Disparu");
  ASSERT_EQ(page->block().shown().filled_for, (FichesBlock::RowsView{"Disparu", "all", "", std::nullopt}));
  // Erased straight from the data, so nothing tells the page. refresh() itself has to notice that
  // the current module no longer exists and clear it, or the table would stay filled for a missing
  // module.
  host.st->data.erase("Disparu");
  page->refresh();
  EXPECT_FALSE(host.st->current_module);
  EXPECT_EQ(page->block().shown().filled_for, (FichesBlock::RowsView{std::nullopt, "all", "", std::nullopt}))
      << "the view shown now";
  // The selection above added nothing to this count: only refresh() runs the badge strip's
  // callback.
  EXPECT_EQ(badge_refreshes, 1);
  EXPECT_GT(page->side().tree->topLevelItemCount(), 0);

  // The favourites key is not a module in the data, so the check that drops missing modules has to
  // let it through.
  host.st->current_module = FAV_KEY;
  page->refresh();
  EXPECT_EQ(host.st->current_module, FAV_KEY);

  host.st->current_module = "Anatomie";
  page->refresh();
  EXPECT_EQ(page->block().table->model->rowCount(), 2);
}

// The name splits at " > ": the last part goes to the title and the parent to the crumb. The title
// is rich text because of the styled arrow after the name, so the name must be escaped or its own
// tags would be rendered. The crumb is plain text, so the same characters go in unescaped;
// escaping them there would show "&lt;" to the user.
TEST_F(Page, TitleIsEscapedMarkupAndTheCrumbPlainText) {
  add_module("<b>Os</b> & co");
  add_module("<b>Os</b> & co > <i>Crâne</i>");
  auto page = make();
  page->on_module_select("<b>Os</b> & co > <i>Crâne</i>");
  EXPECT_EQ(page->head().title->textFormat(), Qt::RichText);
  EXPECT_EQ(page->head().title->text(),
            QStringLiteral("&lt;i&gt;Crâne&lt;/i&gt; <span style='font-size:15px; color:") +
                host.th.role("fg_muted") + QStringLiteral("'>▾</span>"));
  EXPECT_EQ(page->head().crumb->textFormat(), Qt::PlainText);
  EXPECT_EQ(page->head().crumb->text(), QStringLiteral("Mes modules   /   <b>Os</b> & co"));
}

TEST_F(Page, MusicButtonShowsOnlyWhenMusicCanPlay) {
  host.music_ok = false;
  // The temporary page lives until the end of this full expression, so the button is still valid
  // while it is checked. With a null ancestor, isVisibleTo() answers as isVisible() does.
  EXPECT_FALSE(make()->music_btn->isVisibleTo(nullptr));
  host.music_ok = true;
  auto page = make();
  EXPECT_FALSE(page->music_btn->isHidden());
  EXPECT_EQ(page->music_btn->text(), QStringLiteral("🔇"));
  // The click goes through the host's music_toggle(), and the page then reads the new state back
  // for its icon and tooltip. It also asks the host to bring the home page's button in line,
  // recorded as "home_music".
  page->music_btn->click();
  EXPECT_EQ(page->music_btn->text(), QStringLiteral("🎵"));
  EXPECT_EQ(page->music_btn->toolTip(), QStringLiteral("Couper la musique"));
  EXPECT_EQ(host.asked.back(), "home_music");
}

// The save shortcut comes from "save_shortcut" (unusable or empty: Ctrl+Return) and saves only
// while the drawer is open.
TEST_F(Page, SaveShortcutFollowsTheSettingAndTheDrawer) {
  struct Case {
    Json setting;
    QString keys;
  };
  for (const Case& c : {Case{nullptr, "Ctrl+Return"}, Case{"<Control-s>", "Ctrl+S"},
                        Case{"None", "Ctrl+Return"}, Case{"", "Ctrl+Return"}}) {
    // A null case stands for the key being absent, not for a null stored in the settings.
    if (c.setting.is_null())
      host.st->config.erase("save_shortcut");
    else
      host.st->config["save_shortcut"] = c.setting;
    auto page = make();
    auto shortcuts = page->findChildren<QShortcut*>();
    // The search covers the whole page, so this also keeps a second shortcut from being added
    // unnoticed; the checks below take the first one found.
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(c.keys)) << c.setting.dump();
    // Emitted directly, since a real key press would depend on the window having the focus.
    // `panel` is already set because showing the page makes the form, and each case gets a new
    // panel whose count starts at 0.
    emit shortcuts[0]->activated();
    EXPECT_EQ(panel->saves, 0) << "drawer closed";
    page->form().toggle_form_panel();
    emit shortcuts[0]->activated();
    EXPECT_EQ(panel->saves, 1);
  }
}

// Calls posted by a page that is then destroyed never run on it.
TEST_F(Page, DeferredCallsDieWithThePage) {
  add_module("A", 8);
  host.st->current_module = "A";
  host.st->config["form_sync"] = true;
  auto page = make();
  // No settle() may come between here and page.reset(): the posted calls must still be waiting
  // when the page dies, otherwise the test would only show that they run well on a living page.
  page->refresh();
  page->form().toggle_form_panel();
  page->resize(1300, 700);               // sidebar, rows and header posted
  page->drag_table_to(0);                // the card resized: the panel's sync posted
  page->block().apply_sky_visibility();  // rows and sync posted
  page->head().set_module_title();       // header posted
  page.reset();
  settle();  // ASan reports any call that reaches the destroyed page
  SUCCEED();
}

// ---------------------------------------------------------------- the event filter

TEST_F(Page, PressOnTitleOrCrumbOpensTheSwitcherWithinItsRules) {
  add_module("Anatomie");
  auto page = make();
  for (QLabel* label : {page->head().title, page->head().crumb}) {
    // The label can be wider than its text, so the limit is measured from the size hint: a press
    // up to 6 px past it counts as on the text (text_w + 6 opens), and one at text_w + 7 is left
    // alone.
    const int text_w = label->sizeHint().width();
    struct Case {
      int x;
      Qt::MouseButton button;
      double after_close;  // seconds since the menu closed
      bool opens, consumed;
    };
    // The last two cases bracket the delay after a close. At 0.3 s the press is swallowed without
    // opening, since it is taken for the one that closed the menu; at 0.36 s it opens again. The
    // time is shared by both labels: the menu is closed from the title even when the crumb is the
    // one pressed next.
    for (const Case& c :
         {Case{2, Qt::LeftButton, 1.0, true, true}, Case{text_w + 6, Qt::LeftButton, 1.0, true, true},
          Case{text_w + 7, Qt::LeftButton, 1.0, false, false}, Case{2, Qt::RightButton, 1.0, false, false},
          Case{2, Qt::LeftButton, 0.3, false, true}, Case{2, Qt::LeftButton, 0.36, true, true}}) {
      // The menu opened from the title and closed, `after_close` seconds ago.
      host.hand_clock->advance(10);
      menus.clear();
      // The fixture's exec_menu emits aboutToHide at once, so this single press both opens the
      // menu and notes its closing time. The 10 s advance before it keeps the previous case's
      // closing from blocking it.
      press(page->head().title, {2, 3});
      ASSERT_EQ(menus.size(), 1u);
      host.hand_clock->advance(c.after_close);
      menus.clear();
      QMouseEvent ev(QEvent::MouseButtonPress, QPointF(c.x, 3), label->mapToGlobal(QPointF(c.x, 3)), c.button,
                     c.button, Qt::NoModifier);
      // Called directly to read the filter's own answer: true means the press stops here, which
      // can happen with no menu opened.
      const bool consumed = page->eventFilter(label, &ev);
      SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.after_close));
      EXPECT_EQ(!menus.empty(), c.opens);
      EXPECT_EQ(consumed, c.consumed);
    }
  }
  // Closing the menu notes the steady clock's time: an immediate press is the closing press.
  host.hand_clock->advance(5);
  menus.clear();
  press(page->head().title, {2, 3});
  ASSERT_EQ(menus.size(), 1u);
  // The hand clock has not moved since the menu closed, so the elapsed time is zero.
  EXPECT_FALSE(page->switcher().may_reopen());
  menus.clear();
  press(page->head().title, {2, 3});
  EXPECT_TRUE(menus.empty());
}

TEST_F(Page, NoModuleNoSwitcher) {
  auto page = make();
  // The favourites entry alone is not enough to make a menu: with no module the builder returns
  // null, and the press handler has to cope with that.
  EXPECT_EQ(page->switcher().build_module_switcher(), nullptr);
  press(page->head().title, {2, 3});
  EXPECT_TRUE(menus.empty());
}

TEST_F(Page, LeavingTheSidebarStartsTheHideTimerOnlyWhenUnpinned) {
  for (bool pinned : {false, true}) {
    host.st->config["sidebar_pinned"] = pinned;
    auto page = make();
    QTimer& hide_tick = *seam(page->side())._hide_timer;
    // Stopped by hand first, so that a running timer can only come from the Leave event sent
    // below.
    hide_tick.stop();
    QEvent leave(QEvent::Leave);
    page->eventFilter(page->side().sidebar, &leave);
    EXPECT_EQ(hide_tick.isActive(), !pinned);
  }
}

// ---------------------------------------------------------------- switcher menu

TEST_F(Page, SwitcherMenuEscapesAmpersandsAndGoesToTheChoice) {
  add_module("Os & muscles", 3);
  add_module("Cœur");
  auto page = make();
  page->refresh();
  // The caller owns the returned menu. It must stay alive until its action has been triggered
  // further down.
  std::unique_ptr<QMenu> menu(page->switcher().build_module_switcher());
  ASSERT_TRUE(menu);
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  // Qt reads a single "&" in a menu text as a shortcut mark, so it is doubled here, while the
  // title, being rich text, needs "&amp;" for the same name. The empty text is the separator,
  // which takes index 1 and puts the first module at index 2.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("⭐ Favoris"), QString(), QStringLiteral("Os && muscles  (3)"),
                                QStringLiteral("Cœur  (0)")}));
  menu->actions()[2]->trigger();
  EXPECT_EQ(host.st->current_module, "Os & muscles");
  EXPECT_TRUE(page->head().title->text().startsWith(QStringLiteral("Os &amp; muscles <span")));
}

// ---------------------------------------------------------------- sidebar pinning and auto-hide

TEST_F(Page, PinnedAndUnpinnedPlaces) {
  auto page = make();
  EXPECT_FALSE(page->side().pinned());
  // Unpinned, the slot keeps only the handle's width in the layout, and the sidebar is parked
  // outside the page: with its left edge at -SIDEBAR_W - 12, a sidebar SIDEBAR_W wide ends 12 px
  // left of the page's edge.
  EXPECT_EQ(page->side().side_slot->width(), HANDLE_W);
  EXPECT_EQ(page->side().sidebar->x(), -SIDEBAR_W - 12);
  EXPECT_EQ(page->side().sidebar->y(), page->side().side_slot->y());
  EXPECT_EQ(page->side().sidebar->height(), page->side().side_slot->height());
  EXPECT_EQ(page->side().pin_btn->text(), QStringLiteral("📍"));
  EXPECT_EQ(page->side().pin_btn->toolTip(), QStringLiteral("Épingler la barre (toujours visible)"));

  page->side().pin_btn->click();
  settle();
  EXPECT_TRUE(page->side().pinned());
  EXPECT_EQ(host.st->config["sidebar_pinned"], true);
  EXPECT_EQ(page->side().side_slot->width(), SIDEBAR_W);
  EXPECT_EQ(page->side().sidebar->x(), page->side().side_slot->x());
  EXPECT_EQ(page->side().pin_btn->toolTip(),
            QStringLiteral("Détacher\u00a0: la barre se cache et réapparaît au survol"));
  EXPECT_TRUE(page->side().pin_btn->styleSheet().contains(host.th.role("accent")));

  // A page read from a pinned setting starts pinned.
  auto again = make();
  EXPECT_TRUE(again->side().pinned());
  EXPECT_EQ(again->side().side_slot->width(), SIDEBAR_W);

  // A slot not laid out yet still gives a sidebar of 1 px, wherever the pin puts it.
  Dashboard bare(host, neighbours());
  bare.side().side_slot->setGeometry(0, 0, 16, 0);
  // The setting was left pinned by the first page, so this page starts pinned and the click unpins
  // it. The slot's height of 0 must still not give the sidebar a height of 0.
  bare.side().pin_btn->click();
  EXPECT_EQ(bare.side().sidebar->height(), 1);
}

TEST_F(Page, RevealAndTheHideTick) {
  auto page = make();
  QTimer& hide_tick = *seam(page->side())._hide_timer;
  page->side().side_slot->setGeometry(page->side().side_slot->geometry());
  page->reveal_sidebar();
  EXPECT_TRUE(page->side().is_out());
  EXPECT_EQ(page->side().sidebar->x(), page->side().side_slot->x()) << "animations off: at once";
  ASSERT_TRUE(hide_tick.isActive());
  EXPECT_EQ(hide_tick.interval(), 450);

  // From here each tick is given one reason to keep the sidebar out: the pointer over it, then an
  // open popup, then a drag from the tree. Each reason is removed before the next is tried, so
  // that none can hide the failure of another.
  const QPoint inside = page->side().sidebar->mapToGlobal(QPoint(40, 40));
  const QPoint outside = page->mapToGlobal(QPoint(page->width() - 20, page->height() / 2));
  QCursor::setPos(inside);
  fire_timers(hide_tick);
  EXPECT_TRUE(page->side().is_out()) << "pointer over it";

  QCursor::setPos(outside);
  {  // A popup keeps it out, however far the pointer is.
    QMenu popup;
    popup.addAction(QStringLiteral("x"));
    popup.popup(QPoint(0, 0));
    ASSERT_TRUE(QApplication::activePopupWidget());
    fire_timers(hide_tick);
    EXPECT_TRUE(page->side().is_out());
    // Closed before the drag is tried, as an open popup would keep the sidebar out by itself.
    popup.close();
  }
  page->side().tree->current_drag = FolderDrag{"F"};
  fire_timers(hide_tick);
  EXPECT_TRUE(page->side().is_out()) << "a drag from the tree";
  page->side().tree->current_drag.reset();

  // With no reason left, the tick hides the sidebar and also stops its own timer, so a hidden
  // sidebar is not polled.
  fire_timers(hide_tick);
  EXPECT_FALSE(page->side().is_out());
  EXPECT_EQ(page->side().sidebar->x(), -SIDEBAR_W - 12);
  EXPECT_FALSE(hide_tick.isActive());

  // Revealing twice does nothing more; a pinned page never reveals.
  page->reveal_sidebar();
  // Stopping the timer while the sidebar is out makes the second reveal visible to the test: had
  // it done its work again, the timer would be running.
  hide_tick.stop();
  page->reveal_sidebar();
  EXPECT_FALSE(hide_tick.isActive());
}

// ---------------------------------------------------------------- header and toolbar fitting

TEST_F(Page, HeaderTakesOneRowOnlyWhenWideAndTheTitleFits) {
  add_module("A");
  add_module(std::string(120, 'W'));
  auto page = make();
  page->on_module_select("A");
  struct Case {
    int width;
    std::string module;
    QBoxLayout::Direction want;
  };
  // 1450 and 1449 are the two sides of the width limit. At 2400 the page is wide enough, so only
  // the long title can force two rows; the last case goes back to the short one to show that the
  // header returns to a single row.
  for (const Case& c : {Case{1450, "A", QBoxLayout::LeftToRight}, Case{1449, "A", QBoxLayout::TopToBottom},
                        Case{2400, std::string(120, 'W'), QBoxLayout::TopToBottom},
                        Case{2400, "A", QBoxLayout::LeftToRight}}) {
    page->on_module_select(c.module);
    page->resize(c.width, 900);
    // The header's fit is worked out in a posted call, so its direction is only settled after the
    // event loop has turned.
    settle();
    EXPECT_EQ(page->head().header->direction(), c.want) << c.width << " " << c.module.size();
  }
}

TEST_F(Page, FiltersMoveToASecondRowOnANarrowPageWithTheDrawerOpen) {
  // One pixel under the limit: at 1529 the filters stay on the first row while the drawer is
  // closed and drop to the second when it opens; at 1530 they fit beside it.
  auto page = make(1529);
  const auto below = [&] { return !page->block().toolbar().second.empty(); };
  EXPECT_FALSE(below());
  page->form().toggle_form_panel();
  EXPECT_TRUE(below());
  EXPECT_EQ(page->block().toolbar().second.size(), 4u);
  EXPECT_EQ(page->block().toolbar().gap, 8);
  page->resize(1530, 900);
  settle();
  EXPECT_FALSE(below());
  const QList<QAbstractButton*> filters = page->block().filter_group->buttons();
  ASSERT_EQ(filters.size(), 4);
  // Index 0 of the first row belongs to another item, so the four filters must come back at places
  // 1 to 4 in their group's order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page->block().toolbar().first.at(size_t(i) + 1), filters[i]);
  EXPECT_EQ(page->block().toolbar().gap, 0);
  page->resize(1400, 900);
  settle();
  EXPECT_TRUE(below());
  page->form().toggle_form_panel();  // animations off: back on one row at once
  EXPECT_FALSE(below());
}

// ---------------------------------------------------------------- card table height

// The card's height beyond the rows its table shows: toolbar, header, footer.
int extra_height(const Dashboard& page) {
  // Take this once the page is laid out and its table is showing. The viewport is 2 px taller than
  // its rows, which is why the expected heights below read extra + rows * row_h + 2.
  return page.block().card().height() - page.block().table->view->viewport()->height();
}

// The room from the card's top down to the row that ends the page.
int room_below_card_top(const Dashboard& page) {
  // Down to the row of the "Menu & outils" button, less the gap above that row.
  return page.tools_btn->mapTo(&page, QPoint(0, 0)).y() - 8 -
         page.block().card().mapTo(&page, QPoint(0, 0)).y();
}

TEST_F(Page, RowsModeHeightAndTheRoomThatWins) {
  add_module("A", 30);
  host.st->current_module = "A";
  auto page = make(1600, 1000);
  page->refresh();
  settle();
  const int row_h = page->row_h();
  const int extra = extra_height(*page);
  const QWidget& card = page->block().card();
  EXPECT_EQ(page->block().shown().mode, "rows");
  EXPECT_EQ(card.height(), extra + 6 * row_h + 2) << "table_rows missing: 6";
  // 2 is raised to the minimum of 3, 9 is used as it is, text that is no number falls back to 6,
  // and the text "7" is read as 7.
  for (auto [setting, rows] : std::vector<std::pair<Json, int>>{{2, 3}, {9, 9}, {"abc", 6}, {"7", 7}}) {
    host.st->config["table_rows"] = setting;
    page->apply_table_rows();
    EXPECT_EQ(card.height(), extra + rows * row_h + 2) << setting.dump();
  }
  // More rows asked for than fit: the room wins, the setting stays.
  host.st->config["table_rows"] = 40;
  page->apply_table_rows();
  // Whole rows only: the integer division drops the part of a row left over, so room for 9.8 rows
  // gives 9. The check that fit is below 40 makes sure the room really is what limits the table
  // here.
  const int fit = page->max_table_rows();
  ASSERT_LT(fit, 40);
  EXPECT_EQ(fit, (room_below_card_top(*page) - extra) / row_h);
  EXPECT_EQ(card.height(), extra + fit * row_h + 2);
  EXPECT_EQ(host.st->config["table_rows"], 40);
}

// A drag gives rows by the nearest count, halves to even, never fewer than 3.
TEST_F(Page, DragArithmetic) {
  add_module("A", 30);
  host.st->current_module = "A";
  auto page = make(1600, 1200);
  page->refresh();
  settle();
  const int row_h = page->row_h();
  const int extra = extra_height(*page);
  // The cases below ask for up to 8 rows. With room for at least 10, the cap cannot stand in for
  // the rounding being tested.
  ASSERT_GE(page->max_table_rows(), 10);
  // The first number counts half rows: 9 is 4.5 rows and goes to the even 4, 11 is 5.5 and goes to
  // the even 6, 2 is a single row and is raised to 3, and 16 is exactly 8.
  for (auto [half_rows, rows] : std::vector<std::pair<int, int>>{{9, 4}, {11, 6}, {2, 3}, {16, 8}}) {
    page->drag_table_to(extra + 2 + half_rows * row_h / 2);
    EXPECT_EQ(page->block().shown().dragged_rows, rows) << half_rows;
  }
  page->drag_table_to(1000000);
  EXPECT_EQ(page->block().shown().dragged_rows, page->max_table_rows());
  // Saving moves the dragged count into the settings and clears it, so the setting decides the
  // height again afterwards.
  page->save_table_rows();
  EXPECT_EQ(host.st->config["table_rows"], page->max_table_rows());
  EXPECT_FALSE(page->block().shown().dragged_rows);

  // An expanded table goes back to rows when dragged, the sky being on.
  host.st->config["table_expanded"] = true;
  page->block().apply_sky_visibility();
  EXPECT_EQ(page->block().shown().mode, "full");
  // Leaving the expanded state is written to the settings by the drag itself, with no call to
  // save_table_rows().
  page->drag_table_to(extra + 2 + 5 * row_h);
  EXPECT_EQ(host.st->config["table_expanded"], false);
  EXPECT_EQ(page->block().shown().mode, "rows");
}

// ---------------------------------------------------------------- sky and the three modes

TEST_F(Page, ModesTextsAndVisibility) {
  struct Case {
    bool hidden, expanded, sky, drawer;
    std::string mode;
    QString hide_text, expand_text;
    bool expand_visible;
  };
  // A hidden table gives "hidden"; otherwise it is "full" when expanded or when there is no sky,
  // and "rows" in what remains. The expand button's text follows the setting and not the mode:
  // with the sky off and nothing expanded the mode is "full", yet it still reads "Agrandir". The
  // button shows only when the table does and there is a sky to give room to. An open drawer cuts
  // both texts down to their symbols.
  const Case cases[] = {
      {false, false, true, false, "rows", "▾  Masquer", "▴  Agrandir", true},
      {false, true, true, false, "full", "▾  Masquer", "▾  Réduire", true},
      {false, true, false, false, "full", "▾  Masquer", "▾  Réduire", false},
      {false, false, false, false, "full", "▾  Masquer", "▴  Agrandir", false},
      {true, false, true, false, "hidden", "▴  Afficher le tableau", "▴  Agrandir", false},
      {true, false, true, true, "hidden", "⊞", "▴", false},
      {false, true, true, true, "full", "⊟", "▾", true},
  };
  auto page = make();
  const QFrame* main_panel = page->findChild<QFrame*>(QStringLiteral("MainPanel"));
  ASSERT_TRUE(main_panel);
  const QWidget& card = page->block().card();
  for (const Case& c : cases) {
    host.st->config["table_hidden"] = c.hidden;
    host.st->config["table_expanded"] = c.expanded;
    host.st->config["show_sky"] = c.sky;
    // One page serves all the cases, so the drawer is toggled only when its state differs from the
    // one wanted.
    if (page->form().is_open() != c.drawer) page->form().toggle_form_panel();
    page->block().apply_sky_visibility();
    settle();
    SCOPED_TRACE(c.mode + (c.drawer ? " drawer" : ""));
    EXPECT_EQ(page->block().shown().mode, c.mode);
    EXPECT_EQ(page->block().hide_btn->text(), c.hide_text);
    EXPECT_EQ(page->block().expand_btn->text(), c.expand_text);
    EXPECT_EQ(page->block().expand_btn->isChecked(), c.expanded);
    EXPECT_EQ(!page->block().expand_btn->isHidden(), c.expand_visible);
    EXPECT_EQ(!page->block().table->isHidden(), !c.hidden);
    EXPECT_EQ(!page->block().fiche_search->isHidden(), !c.hidden);
    EXPECT_EQ(!page->sky()->isHidden(), c.sky);
    EXPECT_EQ(!page->block().sky_spacer->isHidden(), c.mode != "full");
    EXPECT_EQ(!page->block().table_grip->isHidden(), c.mode == "rows");
    // The main panel carries a style of its own only when the sky is off.
    EXPECT_EQ(main_panel->styleSheet().isEmpty(), !c.sky);
    EXPECT_EQ(card.property("sky").toBool(), c.sky);
    if (c.mode == "hidden") {
      EXPECT_EQ(card.height(), card.sizeHint().height());
    }
  }
  host.st->config["table_hidden"] = false;
  host.st->config["table_expanded"] = true;
  // The tooltip gives the count really used: a setting of 1 is announced as 3, the minimum.
  host.st->config["table_rows"] = 1;
  page->block().apply_sky_visibility();
  EXPECT_EQ(page->block().expand_btn->toolTip(),
            QStringLiteral("Revenir à 3 fiches (le ciel se voit dessous)"));
  EXPECT_EQ(page->block().hide_btn->toolTip(), QStringLiteral("Masquer complètement le tableau des fiches"));
}

TEST_F(Page, TheSkyCoversThePageAndKnowsWhatLiesOverIt) {
  auto page = make();
  EXPECT_EQ(page->sky()->geometry(), page->rect());
  ASSERT_TRUE(page->sky()->covers);
  const QWidget* card = &page->block().card();
  // Asks the sky's callback afresh at each call, so the list follows the drawer. The copy to const
  // pointers is there because the card is reached through a const reference and both sides of the
  // comparison need the same type.
  const auto covered = [&] {
    const std::vector<QWidget*> over = page->sky()->covers();
    return std::vector<const QWidget*>(over.begin(), over.end());
  };
  EXPECT_EQ(covered(), (std::vector<const QWidget*>{card, page->side().sidebar}));
  page->form().toggle_form_panel();
  EXPECT_EQ(covered(), (std::vector<const QWidget*>{card, panel->widget(), page->side().sidebar}));
  page->toggle_sky(false);
  EXPECT_TRUE(page->sky()->isHidden());
  EXPECT_EQ(host.st->config["show_sky"], false);
}

// ---------------------------------------------------------------- form drawer

TEST_F(Page, DrawerOpensAndClosesAtOnceWithoutAnimations) {
  auto page = make();
  EXPECT_TRUE(page->form().drawer->isHidden());
  page->form().side_btn->click();
  // Opening needs a layout pass before the drawer has its real width. The closing checks further
  // down need none, as they read only the hidden flag, the maximum width and the button.
  settle();
  EXPECT_TRUE(page->form().is_open());
  EXPECT_FALSE(page->form().drawer->isHidden());
  EXPECT_EQ(page->form().drawer->maximumWidth(), FORM_WIDTH);
  EXPECT_EQ(page->form().drawer->width(), FORM_WIDTH);
  EXPECT_EQ(page->form().side_btn->text(), QStringLiteral("✕"));
  EXPECT_EQ(page->form().side_btn->toolTip(), QStringLiteral("Fermer le panneau"));
  page->open_form_panel();
  EXPECT_TRUE(page->form().is_open()) << "already open: nothing changes";
  page->form().side_btn->click();
  EXPECT_FALSE(page->form().is_open());
  EXPECT_TRUE(page->form().drawer->isHidden());
  EXPECT_EQ(page->form().drawer->maximumWidth(), 0);
  EXPECT_EQ(page->form().side_btn->text(), QStringLiteral("◧"));
}

// A page taken down while it shows under the pointer: what its children send on their way out
// (the sidebar's leaving) reaches none of its parts already gone.
TEST_F(Page, ShownPageGoesCleanlyUnderThePointer) {
  // Built without make(), which sends the pointer far away: here it has to rest over the page.
  // There is nothing to compare at the end; the test passes if destroying the visible page runs
  // through.
  auto page = std::make_unique<Dashboard>(host, neighbours());
  page->resize(1600, 900);
  page->show();
  settle();
  QCursor::setPos(page->mapToGlobal(QPoint(40, 40)));
  settle();
  page.reset();
}

// The drawer's form waits for the page's first need, whichever comes first, and is then made once:
// in the drawer, carrying the panel grip, with the height button beside it.
TEST_F(Page, FormIsMadeOnTheFirstNeedOnly) {
  struct Case {
    const char* need;
    std::function<void(Dashboard&)> reach;
  };
  const Case cases[] = {
      {"page shown", [](Dashboard& d) { d.show(); }},
      {"drawer opened", [](Dashboard& d) { d.form().toggle_form_panel(); }},
      {"large form asked", [](Dashboard& d) { d.form().open_big_form(); }},
      {"height button's switch", [](Dashboard& d) { d.form().toggle_panel_sync(); }},
      {"asked by the controller", [](Dashboard& d) { d.ensure_built(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.need);
    int made = 0;
    DashboardNeighbours n = neighbours();
    // Wraps the fixture's factory to count its calls. The capture copies the old factory before
    // the assignment replaces it, so `panel` is still set as usual. `made` is held by reference
    // and declared before the page, so it outlives it.
    n.make_form_panel = [&made, make = n.make_form_panel](FormPanelRequest r) {
      ++made;
      return make(std::move(r));
    };
    QCursor::setPos(5000, 5000);  // away from the page, whose sidebar would slide in
    Dashboard page(host, n);
    page.resize(1600, 900);
    EXPECT_FALSE(page.built());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(page.form_panel());
    EXPECT_FALSE(page.form().sync_btn);
    // The case's own need comes first; showing the page and calling ensure_built() afterwards
    // would then expose a second making.
    c.reach(page);
    settle();
    page.show();
    page.ensure_built();
    settle();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(page.form_panel());
    EXPECT_EQ(page.form_panel(), panel);
    EXPECT_EQ(page.form().drawer->panel, panel->widget());
    EXPECT_EQ(panel->widget()->parentWidget(), static_cast<QWidget*>(page.form().drawer));
    EXPECT_EQ(page.form().drawer->children().count(), 1) << "the empty stand-in is gone";
    ASSERT_TRUE(page.form().drawer->grip);
    EXPECT_EQ(page.form().drawer->grip->parentWidget(), panel->widget());
    // Qt stacks later children above earlier ones, so being last in the list means being on top.
    EXPECT_EQ(panel->widget()->children().last(), page.form().drawer->grip.data()) << "above the form";
    ASSERT_TRUE(page.form().sync_btn);
    // The button is made after the setting may already have changed, as in the toggle_panel_sync()
    // case, so it must take its state from the settings.
    EXPECT_EQ(page.form().sync_btn->isChecked(), host.st->config.value("form_sync", false));
    // Removed so that the next case starts without the switch left on by this one.
    host.st->config.erase("form_sync");
  }
}

// Made late, the form still sits in the Tab order where it shows: after the card table's
// controls, before the footer's menu button.
TEST_F(Page, LateFormKeepsItsPlaceInTheTabOrder) {
  QPointer<QLineEdit> first, second;
  DashboardNeighbours n = neighbours();
  // Replaces the fixture's factory altogether, so `panel` stays null in this test. The two fields
  // are children of the panel's widget and die with it; the QPointers then become null.
  n.make_form_panel = [&](FormPanelRequest) {
    auto p = std::make_unique<PanelDouble>();
    first = new QLineEdit(&p->w);
    second = new QLineEdit(&p->w);
    return std::unique_ptr<DraftPanel>(std::move(p));
  };
  QCursor::setPos(5000, 5000);
  Dashboard page(host, n);
  page.resize(1600, 900);
  page.show();
  settle();
  ASSERT_TRUE(first && second);
  std::vector<QWidget*> order;  // what Tab reaches in the page, in turn
  // The focus chain is a ring that comes back to the page, which ends the loop. Only the page's
  // descendants that accept Tab are kept, so labels and plain containers do not count in the
  // positions.
  for (QWidget* w = page.nextInFocusChain(); w != &page; w = w->nextInFocusChain())
    if (page.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) order.push_back(w);
  // A widget that is not in the list gets the list's size, a place after all the others.
  const auto at = [&](QWidget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  EXPECT_LT(at(page.block().hide_btn), at(first));
  EXPECT_LT(at(page.block().table->view), at(first));
  EXPECT_EQ(at(second), at(first) + 1);
  EXPECT_EQ(at(page.tools_btn), at(second) + 1);
}

// Synced, the form ends level with the table card; otherwise it keeps its own height.
TEST_F(Page, PanelHeightSyncInBothModes) {
  add_module("A", 30);
  host.st->current_module = "A";
  auto page = make(1600, 1000);
  page->refresh();
  page->form().toggle_form_panel();
  settle();
  // A panel_h of 0 means that no height is imposed and the form fills the drawer.
  EXPECT_EQ(page->form().drawer->panel_h, 0) << "not synced, no stored height: the whole drawer";

  page->form().sync_btn->click();
  settle();
  EXPECT_EQ(host.st->config["form_sync"], true);
  EXPECT_TRUE(page->form().sync_btn->isChecked());
  // Both bottoms are mapped to the page, since the card and the panel have different parents and
  // their own coordinates cannot be compared.
  auto card_bottom = [&] {
    const QWidget& card = page->block().card();
    return card.mapTo(page.get(), QPoint(0, card.height())).y();
  };
  auto panel_bottom = [&] {
    return panel->widget()->mapTo(page.get(), QPoint(0, panel->widget()->height())).y();
  };
  EXPECT_EQ(panel_bottom(), card_bottom());
  host.st->config["table_rows"] = 3;  // lower than the panel's chosen minimum: followed all the same
  page->apply_table_rows();
  settle();
  EXPECT_EQ(panel_bottom(), card_bottom());

  host.st->config["table_expanded"] = true;  // full: the whole drawer
  page->block().apply_sky_visibility();
  settle();
  EXPECT_EQ(page->form().drawer->panel_h, 0);

  // The stored height counts only once the sync is off. The click below turns it off, and the 100
  // is then raised to FORM_H_MIN.
  host.st->config["form_height"] = 100;
  page->form().sync_btn->click();
  EXPECT_EQ(host.st->config["form_sync"], false);
  EXPECT_EQ(page->form().drawer->panel_h, FORM_H_MIN);
  EXPECT_EQ(page->form().sync_btn->toolTip(),
            QStringLiteral("Aligner la hauteur du panneau sur le tableau (symétriques)"));
}

}  // namespace
}  // namespace korvane::testing
