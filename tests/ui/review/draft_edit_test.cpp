/*
 * Sends synthetic key events to a draft text box inside a shown window and checks which keys edit
 * the text, which ask for a reveal and which give up the focus.
 */
#include "ui/review/draft_edit.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "review_fixtures.h"

namespace korvane {
namespace {

TEST(DraftEdit, KeepsKeysExceptRevealAndEscape) {
  QWidget window;
  auto* box = new DraftEdit();
  auto* lay = new QVBoxLayout(&window);
  lay->addWidget(box);
  window.show();
  window.activateWindow();
  box->setFocus();
  QSignalSpy reveal(box, &DraftEdit::reveal_requested);
  QTest::keyClicks(box, "a 1");
  // Ctrl with either Enter key, with or without Shift, counts as a reveal and must leave the text
  // at "a 1".
  QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(reveal.count(), 3);
  EXPECT_EQ(box->toPlainText(), "a 1");
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(box->toPlainText(), "a 1\n\n");
  EXPECT_EQ(reveal.count(), 3);
  // Escape drops the focus even with Shift held, and the two line breaks typed before it stay in
  // the text.
  QTest::keyClick(box, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_FALSE(box->hasFocus());
  EXPECT_EQ(box->toPlainText(), "a 1\n\n");
  box->leave();  // without the focus, still gives it to the window
  EXPECT_FALSE(box->hasFocus());
}

}  // namespace
}  // namespace korvane
