/*
 * Checks a dialog sized from the primary screen and the button that switches a dialog in and out
 * of full screen. The button, F11 and Escape act on one window state, and the button's text must
 * follow each of them. The fixture shows and activates a dialog holding a text field, so focus and
 * key handling can be observed.
 */
#include "ui/kit/big_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <memory>

namespace korvane {
namespace {

const QString NORMAL = QStringLiteral("⛶  Plein écran");
const QString FULL = QStringLiteral("🗗  Quitter le plein écran");

TEST(BigDialog, FillsTheScreenLessItsMarginsAndCanBeMaximised) {
  QWidget main;
  const auto [dlg, lay] = big_dialog(&main, QStringLiteral("Jardin"));
  // Declared after `main`, the pointer deletes the dialog first, which removes it from its
  // parent's children and avoids a second deletion.
  std::unique_ptr<QDialog> own(dlg);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(dlg->size(), QSize(area.width() - 40, area.height() - 60));
  EXPECT_EQ(dlg->parentWidget(), &main);
  EXPECT_EQ(dlg->windowTitle(), "Jardin");
  EXPECT_TRUE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(dlg->layout(), lay);
  EXPECT_EQ(lay->contentsMargins(), QMargins(26, 20, 26, 18));
  EXPECT_EQ(lay->spacing(), 10);
}

class FullScreenButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // The button is made before the dialog has a layout; placing it is left to the caller.
    btn = fullscreen_button(&dlg);
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(edit);
    lay->addWidget(btn);
    dlg.show();
    // Qt reports a focus widget just for the active window, so without this the focus checks would
    // find null.
    QApplication::setActiveWindow(&dlg);
    edit->setFocus();
  }
  void key(Qt::Key k) { QTest::keyClick(&dlg, k); }

  QDialog dlg;
  QLineEdit* edit = new QLineEdit(&dlg);
  QPushButton* btn = nullptr;
};

TEST_F(FullScreenButton, StartsNormalAndNeverTakesTheFocus) {
  EXPECT_EQ(btn->text(), NORMAL);
  EXPECT_EQ(btn->minimumHeight(), 34);
  EXPECT_EQ(btn->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(btn->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(btn->styleSheet().isEmpty());
  EXPECT_TRUE(btn->toolTip().isEmpty());
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QTest::mouseClick(btn, Qt::LeftButton);
  EXPECT_TRUE(dlg.isFullScreen());
  EXPECT_EQ(btn->text(), FULL);
  // The click must leave the text field focused, so that typing can go on after the switch.
  EXPECT_EQ(QApplication::focusWidget(), edit);

  QDialog other;
  const QString css = QStringLiteral("QPushButton { color: red; }");
  EXPECT_EQ(fullscreen_button(&other, css)->styleSheet(), css);
  EXPECT_TRUE(fullscreen_button(&other, QString())->styleSheet().isEmpty());
}

// Escape has two meanings, chosen by the window state: in full screen it goes back to normal,
// otherwise it rejects the dialog as usual.
TEST_F(FullScreenButton, F11SwitchesBothWaysAndEscapeLeavesFullScreenBeforeClosing) {
  key(Qt::Key_F11);
  EXPECT_TRUE(dlg.isFullScreen());
  EXPECT_EQ(btn->text(), FULL);
  key(Qt::Key_F11);
  EXPECT_FALSE(dlg.isFullScreen());
  EXPECT_EQ(btn->text(), NORMAL);

  key(Qt::Key_F11);
  key(Qt::Key_Escape);  // first Escape: out of full screen, still open
  EXPECT_FALSE(dlg.isFullScreen());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(btn->text(), NORMAL);
  key(Qt::Key_Escape);  // second: the dialog is rejected
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The maximised state from before full screen is not restored: the second click gives a normal
// window, neither full screen nor maximised.
TEST_F(FullScreenButton, LeavingFullScreenGivesTheNormalStateEvenAfterMaximising) {
  dlg.showMaximized();
  btn->click();
  EXPECT_TRUE(dlg.isFullScreen());
  btn->click();
  EXPECT_FALSE(dlg.isFullScreen());
  EXPECT_FALSE(dlg.isMaximized());
  EXPECT_EQ(btn->text(), NORMAL);

  dlg.showFullScreen();  // switched by other means: the text stays as it was
  EXPECT_EQ(btn->text(), NORMAL);
}

}  // namespace
}  // namespace korvane
