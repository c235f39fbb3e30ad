/*
 * Drives the view with synthetic mouse and key events and checks the ticks, the current cell, the
 * scroll position and the signals. A tick is a selected row of the selection model. Gestures go
 * straight to the viewport as a press, then moves, then a release, and a cell has to be scrolled
 * into view first because its position comes from visualRect. The seam helper reads the view's
 * internal drag flag and last ticked row.
 */
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include "../../support/widget_seams.h"
#include "fiche_table_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Each move recomputes the ticks as those held before the press plus the span from the pressed row
// to the pointer. With {0, 9} at first and a press on 3, reaching 7 ticks 3 to 7, coming back to 5
// drops 6 and 7, and going up to 1 turns the span into 1 to 3.
TEST(FicheView, TickDragFollowsThePointerFromTheSnapshot) {
  TableFixture f(12, 12);
  FicheView& v = *f.table->view;
  tick_rows(v, 0, 0);
  tick_rows(v, 9, 9);
  QSignalSpy changes(v.selectionModel(), &QItemSelectionModel::selectionChanged);

  press(v, 3, C_CHECK);
  EXPECT_EQ(ticked(v), (std::set<int>{0, 3, 9}));
  drag_to(v, cell(v, 7, C_TEXT));  // any column counts during a tick drag
  EXPECT_EQ(ticked(v), (std::set<int>{0, 3, 4, 5, 6, 7, 9}));
  drag_to(v, cell(v, 5, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{0, 3, 4, 5, 9}));
  drag_to(v, cell(v, 1, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{0, 1, 2, 3, 9}));
  // The last row reached, not the one pressed, becomes the anchor for a later Shift press.
  EXPECT_EQ(seam(v)._last_check, 1);
  release(v, cell(v, 1, C_CHECK));
  EXPECT_FALSE(seam(v)._check_drag);
  // The press and the three moves each changed the selection, hence at least 4 signals.
  const qsizetype after_drag = changes.count();
  drag_to(v, cell(v, 8, C_CHECK));  // no drag after the release: the standard handling
  EXPECT_FALSE(ticked(v).contains(8));
  EXPECT_GE(after_drag, 4);

  // Unticking drag: the span loses its ticks, rows outside it keep theirs.
  press(v, 2, C_CHECK);
  // Row 2 was ticked when pressed, so this drag clears: {0, 1, 2, 3, 9} loses 2 and 3.
  drag_to(v, cell(v, 3, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{0, 1, 9}));
  release(v, cell(v, 3, C_CHECK));
}

TEST(FicheView, PressesOnTickBoxesStarsAndOtherColumns) {
  TableFixture f(12, 12);
  FicheView& v = *f.table->view;
  QSignalSpy stars(&v, &FicheView::star_clicked);

  // Shift and Ctrl on a box with no anchor: a plain toggle.
  press(v, 4, C_CHECK, Qt::ShiftModifier);
  release(v, cell(v, 4, C_CHECK));
  press(v, 6, C_CHECK, Qt::ControlModifier);
  release(v, cell(v, 6, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{4, 6}));
  // A press on a box also moves the current cell to that row.
  EXPECT_EQ(v.currentIndex().row(), 6);

  v.clearSelection();
  // A plain press sets a new anchor, so the Shift press on 6 ticks 2 to 6.
  press(v, 2, C_CHECK);
  release(v, cell(v, 2, C_CHECK));
  press(v, 6, C_CHECK, Qt::ShiftModifier);
  release(v, cell(v, 6, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{2, 3, 4, 5, 6}));
  press(v, 4, C_CHECK, Qt::ShiftModifier);  // a range only ticks
  release(v, cell(v, 4, C_CHECK));
  EXPECT_EQ(ticked(v), (std::set<int>{2, 3, 4, 5, 6}));
  // The ticks did not change, but the anchor moved to the row just pressed.
  EXPECT_EQ(seam(v)._last_check, 4);

  // A star press reports and touches neither ticks nor the current cell.
  const QModelIndex current = v.currentIndex();
  press(v, 8, C_STAR);
  release(v, cell(v, 8, C_STAR));
  ASSERT_EQ(stars.count(), 1);
  // The signal carries the row number.
  EXPECT_EQ(stars.at(0).at(0).toInt(), 8);
  EXPECT_EQ(ticked(v), (std::set<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(v.currentIndex(), current);
  // Another button over the star reports nothing.
  mouse(v, QEvent::MouseButtonPress, cell(v, 8, C_STAR), Qt::RightButton, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(stars.count(), 1);

  // A plain click elsewhere keeps that row alone; Shift there uses the view's own anchor.
  press(v, 9, C_TEXT);
  release(v, cell(v, 9, C_TEXT));
  EXPECT_EQ(ticked(v), (std::set<int>{9}));
  press(v, 11, C_TEXT, Qt::ShiftModifier);
  release(v, cell(v, 11, C_TEXT));
  // The range starts at 9, the row just clicked, and not at row 4 where a box was last pressed.
  EXPECT_EQ(ticked(v), (std::set<int>{9, 10, 11}));
}

TEST(FicheView, ShiftRangeAfterARefillStaysInsideTheNewRows) {
  TableFixture f(50, 8);
  FicheView& v = *f.table->view;
  // Row 40 has to be on screen for its cell to have a position that can be pressed.
  v.scrollTo(v.model()->index(40, 0));
  press(v, 40, C_CHECK);
  release(v, cell(v, 40, C_CHECK));
  f.table->set_rows(fiche_rows(5));
  press(v, 2, C_CHECK, Qt::ShiftModifier);
  release(v, cell(v, 2, C_CHECK));
  // The anchor, row 40, no longer exists after the refill, so the range ends at the last row: 2 to
  // 4.
  EXPECT_EQ(ticked(v), (std::set<int>{2, 3, 4}));
}

TEST(FicheView, DraggingAboveOrBelowScrollsAStepPerMove) {
  TableFixture f(60, 6);
  FicheView& v = *f.table->view;
  QScrollBar* bar = v.verticalScrollBar();
  bar->setValue(500);
  // The row below the topmost one, so that it is wholly in view even if the top row is cut.
  const int first = v.rowAt(0) + 1;
  press(v, first, C_CHECK);
  const std::set<int> before = ticked(v);
  drag_to(v, QPoint(20, -5));
  // A move outside scrolls by 24 however far the pointer is: 500 to 476 at -5, then 452 at -30,
  // and back to 476 from below.
  EXPECT_EQ(bar->value(), 476);
  drag_to(v, QPoint(20, -30));
  EXPECT_EQ(bar->value(), 452);
  EXPECT_EQ(ticked(v), before);  // no tick changes while outside
  drag_to(v, QPoint(20, v.viewport()->height() + 3));
  EXPECT_EQ(bar->value(), 476);
  drag_to(v, cell(v, first + 1, C_CHECK));
  // Back inside, the same drag goes on from the row first pressed.
  EXPECT_EQ(ticked(v), (std::set<int>{first, first + 1}));
  release(v, QPoint(20, 20));
  bar->setValue(0);
  press(v, 0, C_CHECK);
  drag_to(v, QPoint(20, -5));
  // At the top there is nothing left to scroll, and the value stays at 0.
  EXPECT_EQ(bar->value(), 0);
}

TEST(FicheView, ReturnAndEnterAskToOpen) {
  TableFixture f(5, 5);
  FicheView& v = *f.table->view;
  QSignalSpy opens(&v, &FicheView::open_requested);
  v.setCurrentIndex(v.model()->index(1, C_TEXT));
  // The main Return key and the keypad's Enter are two different key codes, and both must open.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&v, &ev);
  }
  EXPECT_EQ(opens.count(), 2);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&v, &down);
  EXPECT_EQ(v.currentIndex().row(), 2);
  // Down keeps its standard handling: it moves to the next row, selects that row alone and opens
  // nothing.
  EXPECT_EQ(ticked(v), (std::set<int>{2}));
  EXPECT_EQ(opens.count(), 2);
}

}  // namespace
}  // namespace korvane
