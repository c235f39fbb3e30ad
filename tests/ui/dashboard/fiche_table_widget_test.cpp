/*
 * Checks the whole table widget, in which the model, view, header, footer and empty-list text
 * follow one another. Ticks made in the view drive the footer's count, its buttons and the header
 * glyph, and a click on the tick header goes back the other way. Records are told apart by
 * pointer, so tests keep their own FicheRows to compare with. Animation time is set by hand, which
 * keeps the star pop independent of the clock.
 */
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <set>

#include "../kit/fake_app.h"
#include "fiche_table_fixture.h"
#include "gestures.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The footer's text after the count while nothing is ticked, in the plural; the empty list, which
// takes the singular, has its text written out in its test.
const QString IDLE = QStringLiteral(" fiches · glissez sur les cases ☐ pour en cocher plusieurs");

// The last field is true for an action on a single row: its button shows while exactly one row is
// ticked, whereas the other stays for two or more. The callbacks are left empty, as these tests
// look at the buttons without pressing them.
std::vector<FicheAction> page_actions() {
  return {{"✏️ Modifier", {}, "#0EA5E9", true}, {"🗑 Supprimer", {}, "#EF4444", false}};
}

TEST(FicheTable, FooterButtonsAndHeaderGlyphFollowTheTicks) {
  TableFixture f(3, 3, page_actions());
  FicheTable& t = *f.table;
  // Buttons come in the order of the actions given.
  QPushButton* edit = t.action_btns[0];
  QPushButton* remove = t.action_btns[1];
  auto head = [&] { return t.model->headerData(C_CHECK, Qt::Horizontal).toString(); };
  EXPECT_EQ(t.count_label->text(), "3" + IDLE);
  EXPECT_FALSE(edit->isVisible() || remove->isVisible() || t.all_btn->isVisible() || t.none_btn->isVisible());

  // Watches from before the first tick: going from none to some changes the glyph once, and a
  // second tick leaves it as it is, so no further signal may come.
  QSignalSpy heads(t.model, &QAbstractItemModel::headerDataChanged);
  tick_rows(*t.view, 1, 1);
  // The adjective agrees with the number ticked, not with the total: 1 / 3 is singular, 2 / 3
  // plural.
  EXPECT_EQ(t.count_label->text(), "1 / 3 sélectionnée");
  EXPECT_TRUE(edit->isVisible() && remove->isVisible() && t.none_btn->isVisible());
  EXPECT_TRUE(t.all_btn->isVisible());
  EXPECT_EQ(t.all_btn->text(), "☑  Tout sélectionner (3)");
  EXPECT_EQ(head(), "▣");
  tick_rows(*t.view, 2, 2);
  EXPECT_EQ(t.count_label->text(), "2 / 3 sélectionnées");
  EXPECT_FALSE(edit->isVisible());
  EXPECT_TRUE(remove->isVisible());
  EXPECT_EQ(heads.count(), 1);  // the glyph did not change

  click_section(*t.view->horizontalHeader(), C_CHECK);  // some ticked: all
  EXPECT_EQ(ticked(*t.view).size(), 3u);
  EXPECT_EQ(head(), "☑");
  // Once all rows are ticked there is nothing left to add, so only the button that clears them
  // stays.
  EXPECT_FALSE(t.all_btn->isVisible());
  EXPECT_TRUE(t.none_btn->isVisible());
  click_section(*t.view->horizontalHeader(), C_CHECK);  // all ticked: none
  EXPECT_TRUE(ticked(*t.view).empty());
  EXPECT_EQ(head(), "☐");

  QSignalSpy kinds(&t, &FicheTable::kind_clicked);
  // Emits the header's own signal in place of a click. The number column, clicked next, must
  // neither report a kind nor touch the ticks.
  t.view->horizontalHeader()->sectionClicked(C_KIND);
  click_section(*t.view->horizontalHeader(), C_NUM);
  EXPECT_EQ(kinds.count(), 1);
  EXPECT_TRUE(ticked(*t.view).empty());
}

TEST(FicheTable, EmptyListShowsItsTextAndNoButton) {
  TableFixture f(0, 4, page_actions());
  FicheTable& t = *f.table;
  t.set_rows({}, QStringLiteral("Aucune fiche ne correspond à ce filtre."));
  EXPECT_TRUE(t.empty->isVisible());
  EXPECT_EQ(t.empty->text(), "Aucune fiche ne correspond à ce filtre.");
  EXPECT_EQ(t.empty->alignment(), Qt::AlignCenter);
  // As a child of the viewport, the text lies over the area where rows would be.
  EXPECT_EQ(t.empty->parentWidget(), t.view->viewport());
  EXPECT_EQ(t.count_label->text(), "0 fiche · glissez sur les cases ☐ pour en cocher plusieurs");
  for (QPushButton* b : {t.all_btn, t.none_btn, t.action_btns[0], t.action_btns[1]})
    EXPECT_FALSE(b->isVisible());
  click_section(*t.view->horizontalHeader(), C_CHECK);
  // With no rows, zero ticked out of zero must not count as all ticked.
  EXPECT_EQ(t.model->headerData(C_CHECK, Qt::Horizontal).toString(), "☐");
  // Inset by 40 px left and right, 30 px from the top, and never narrower than 100 px.
  EXPECT_EQ(t.empty->geometry(), QRect(40, 30, std::max(100, t.view->viewport()->width() - 80), 80));

  QWidget host;  // a child table may be narrower than its footer wants
  t.setParent(&host);
  host.show();
  t.resize(170, t.height());
  QApplication::processEvents();
  // Below 180 px the width less the two insets would drop under 100, so the minimum takes over.
  ASSERT_LT(t.view->viewport()->width(), 180);
  EXPECT_EQ(t.empty->width(), 100);
  // Taken out of the host before it goes: `host` is destroyed before the fixture and would delete
  // its child, which the fixture's unique_ptr owns.
  t.setParent(nullptr);
  t.set_rows(fiche_rows(2));
  EXPECT_FALSE(t.empty->isVisible());
}

TEST(FicheTable, RefillKeepsOrResetsTheScrollAndClearsTicks) {
  TableFixture f(200, 6);
  FicheTable& t = *f.table;
  QScrollBar* bar = t.view->verticalScrollBar();
  bar->setValue(4000);
  // Ticks everything first, so that the refill has ticks to clear.
  t.select_all(true);
  // The last argument asks to keep the scroll position. The footer must also fall back to its idle
  // text, since the ticks are gone.
  t.set_rows(fiche_rows(200), {}, true);
  EXPECT_EQ(bar->value(), 4000);
  EXPECT_TRUE(ticked(*t.view).empty());
  EXPECT_EQ(t.count_label->text(), "200" + IDLE);

  t.set_rows(fiche_rows(30), {}, true);  // shorter: stops at the new end
  // Thirty rows of 50 px end well before 4000, so the kept position is cut to the new maximum.
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_LT(bar->maximum(), 4000);
  t.set_rows(fiche_rows(200), {}, false);
  EXPECT_EQ(bar->value(), 0);
}

TEST(FicheTable, SelectionReadsRecordsAndTheirIndexes) {
  TableFixture f(3, 3);
  FicheTable& t = *f.table;
  FicheRows rows = fiche_rows(3);
  // Indexes deliberately out of row order: curselection sorts them into 2, 5, 7, while
  // selected_rows keeps the order of the rows.
  rows[0]->index = 7;
  rows[1]->index = 2;
  rows[2]->index = 5;
  t.set_rows(rows);
  t.select_all(true);
  EXPECT_EQ(t.curselection(), (std::vector<long long>{2, 5, 7}));
  EXPECT_EQ(t.selected_rows(), rows);

  QSignalSpy stars(&t, &FicheTable::star_toggled);
  QSignalSpy opens(&t, &FicheTable::open_requested);
  press(*t.view, 1, C_STAR);
  ASSERT_EQ(stars.count(), 1);
  // The view reports a row number; the table turns it into the record itself.
  EXPECT_EQ(stars.at(0).at(0).value<FicheRowRef>(), rows[1]);
  // Two ways to open, a double click and the view's own request, each end in one signal of the
  // table.
  t.view->doubleClicked(t.model->index(0, C_TEXT));
  t.view->open_requested();
  EXPECT_EQ(opens.count(), 2);
}

TEST(FicheTable, RowRepaintsGoByTheRecordsIdentity) {
  TableFixture f(4, 4);
  FicheTable& t = *f.table;
  FicheRows rows = fiche_rows(4);
  t.set_rows(rows);
  QSignalSpy changed(t.model, &QAbstractItemModel::dataChanged);
  // The copy has equal fields but another address, so it matches no row and nothing is repainted.
  auto twin = std::make_shared<FicheRow>(*rows[2]);  // same contents, another record
  t.refresh_row(twin);
  EXPECT_EQ(changed.count(), 0);
  t.refresh_row(rows[2]);
  ASSERT_EQ(changed.count(), 1);
  // One signal covers the whole row, from the first column to the sixth.
  EXPECT_EQ(changed.at(0).at(0).toModelIndex(), t.model->index(2, 0));
  EXPECT_EQ(changed.at(0).at(1).toModelIndex(), t.model->index(2, 5));

  QSignalSpy heads(t.model, &QAbstractItemModel::headerDataChanged);
  t.set_kind_header(QStringLiteral("QCM"));
  // Setting the same kind again must stay silent; going back to no kind is a change and signals
  // once more.
  t.set_kind_header(QStringLiteral("QCM"));
  EXPECT_EQ(heads.count(), 1);
  EXPECT_EQ(t.model->headerData(C_KIND, Qt::Horizontal).toString(), "▸ QCM");
  t.set_kind_header(std::nullopt);
  EXPECT_EQ(heads.count(), 2);
}

// A long listing makes the rows the table shows, those scrolled to and those ticked, and no other.
TEST(FicheTable, LongListingMakesOnlyTheRowsItNeeds) {
  TableFixture f(3, 8);
  FicheTable& t = *f.table;
  // Records which rows the table asks for. The records are built beforehand in `all`, so the
  // callback gives the same pointer each time and selections can be compared by identity.
  std::set<size_t> made;
  const FicheRows all = fiche_rows(50000);
  t.set_rows(LazyFicheRows(all.size(), [&](size_t i) {
    made.insert(i);
    return all[i];
  }));
  QApplication::processEvents();
  ASSERT_EQ(t.model->rowCount(), 50000);
  EXPECT_FALSE(made.empty());
  // The set is ordered, so its last element is the highest row asked for.
  EXPECT_LE(*made.rbegin(), 20u) << "the rows in view, and a few more at most";

  made.clear();
  t.view->scrollTo(t.model->index(30000, C_TEXT), QAbstractItemView::PositionAtTop);
  // Repaints at once, without waiting for the event loop, so the rows now in view have been asked
  // for before the checks.
  t.view->viewport()->repaint();
  EXPECT_TRUE(made.contains(30000));
  EXPECT_LE(made.size(), 20u);

  t.view->selectRow(41000);
  // Reading the selection makes the ticked record even though it was not scrolled to.
  EXPECT_EQ(t.selected_rows(), FicheRows{all[41000]});
  QSignalSpy changed(t.model, &QAbstractItemModel::dataChanged);
  t.refresh_row(all[41000]);
  EXPECT_EQ(changed.count(), 1);
  // Looking for a record must not make the others: one that was never made cannot be on screen, so
  // there is nothing to repaint.
  t.refresh_row(all[45000]);  // never made, never painted
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(made.contains(45000));
}

TEST(FicheTable, StarPopScalesTheOneRecordAndEndsWithoutEntry) {
  TableFixture f(4, 4);
  FicheTable& t = *f.table;
  FicheRows rows = fiche_rows(4);
  t.set_rows(rows);
  FakeApp off;
  off.cfg["animations"] = false;
  QSignalSpy changed(t.model, &QAbstractItemModel::dataChanged);
  // With animations off the row is repainted once and no scale is stored.
  t.pop_star(&off, rows[1]);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(t.star_scale.empty());

  FakeApp on;
  t.pop_star(&on, rows[1]);
  // The animation is a child of the table, which is how the test reaches it.
  auto* anim = t.findChild<QVariantAnimation*>();
  ASSERT_NE(anim, nullptr);
  double peak = 1.0;
  // Moves the animation by hand in steps of 10 ms up to 290. From the second step on, the record
  // must have its scale entry, and the highest one seen must be close to 1.6.
  for (int ms = 0; ms < 300; ms += 10) {
    anim->setCurrentTime(ms);
    if (ms > 0) {
      ASSERT_EQ(t.star_scale.count(rows[1].get()), 1u) << ms;
    }
    if (auto it = t.star_scale.find(rows[1].get()); it != t.star_scale.end())
      peak = std::max(peak, it->second);
  }
  EXPECT_NEAR(peak, 1.6, 0.01);
  EXPECT_EQ(t.star_scale.size(), 1u);
  // A refill during the pop: the old record is not shown any more, the pop still ends cleanly.
  t.set_rows(fiche_rows(4));
  // Drops the signals counted so far, so that only the end of the pop is measured.
  changed.clear();
  anim->setCurrentTime(300);
  // Scales are keyed by the record's address, so the entry has to go even when the record has left
  // the table. `rows` still holds the old record here, so no new one can take its address.
  EXPECT_TRUE(t.star_scale.empty());
  EXPECT_EQ(changed.count(), 0);
}

TEST(FicheTable, NarrowTableHidesNumberAndType) {
  TableFixture f(3, 3);
  FicheTable& t = *f.table;
  // The limit is 640 px: at 639 both columns are hidden, at 640 they are back.
  t.resize(639, t.height());
  QApplication::processEvents();
  EXPECT_TRUE(t.view->isColumnHidden(C_NUM));
  EXPECT_TRUE(t.view->isColumnHidden(C_KIND));
  press(*t.view, 1, C_TEXT);  // ticks still cover whole rows with columns hidden
  EXPECT_EQ(t.selected_rows().size(), 1u);
  t.resize(640, t.height());
  QApplication::processEvents();
  EXPECT_FALSE(t.view->isColumnHidden(C_NUM));
  EXPECT_FALSE(t.view->isColumnHidden(C_KIND));
}

TEST(FicheTable, ViewSettings) {
  TableFixture f(3, 3);
  FicheTable& t = *f.table;
  const QHeaderView* h = t.view->horizontalHeader();
  EXPECT_EQ(h->sectionSize(C_CHECK), 44);
  EXPECT_EQ(h->sectionSize(C_STAR), 34);
  EXPECT_EQ(h->sectionSize(C_NUM), 86);
  EXPECT_EQ(h->sectionSize(C_KIND), 112);
  EXPECT_EQ(h->sectionSize(C_DUE), 150);
  EXPECT_EQ(h->sectionResizeMode(C_TEXT), QHeaderView::Stretch);
  EXPECT_EQ(h->height(), 36);
  EXPECT_EQ(t.view->rowHeight(2), 50);
  // The question column takes what the fixed ones leave. They add up to 426, so a viewport of 898
  // px would give it 472.
  EXPECT_EQ(h->sectionSize(C_TEXT), t.view->viewport()->width() - 44 - 34 - 86 - 112 - 150);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

using namespace korvane::testing;

// Hover is the cell's, as the table view reports it.
TEST(FicheTable, PointerOverACellPaintsItHovered) {
  TableFixture f(4, 4);
  FicheTable& t = *f.table;
  FicheView& v = *t.view;
  const QPoint over = cell(v, 2, C_TEXT);
  mouse(v, QEvent::MouseMove, over, Qt::NoButton);
  const QImage img = v.viewport()->grab().toImage();
  // Two pixels inside the right edge of the question column, beyond the end of the text.
  const int x = v.visualRect(t.model->index(2, C_TEXT)).right() - 2;
  // Row 2 starts at y = 100, so this samples y = 105, and the next check takes y = 55 in row 1,
  // which must keep the plain background.
  EXPECT_EQ(img.pixelColor(x, 2 * 50 + 5),
            QColor(blend(f.theme.role("bg_panel"), f.theme.role("accent"), 0.06)));
  EXPECT_EQ(img.pixelColor(x, 1 * 50 + 5), QColor(f.theme.role("bg_panel")));
}

}  // namespace
}  // namespace korvane
