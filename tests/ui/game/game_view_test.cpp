/*
 * Drives a GameView with synthetic mouse and key events and with timer ticks invoked by hand, then
 * reads its public model, its cursor and its three signals. A ManualClock shared with the view
 * supplies the time, so a frame lasts as long as the clock was advanced before the tick. Tests
 * that need a running game call play first, then advance, then frame. Between games the tests
 * write the button text into the model themselves, as nothing here plays the part of the window.
 */
#include "ui/game/game_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <memory>

#include "core/clock/clock.h"

namespace korvane {
namespace {

// A view of 1520 × 840 pixels: the area at twice its size, no strip.
struct ViewFixture {
  // Members are initialised in this order: the view takes the clock, and the spies take the view's
  // address, so neither may move above what it uses.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  GameView view{pet::look_of("gris", "chaton"), nullptr, clock, 5};
  QSignalSpy changed{&view, &GameView::changed};
  QSignalSpy over{&view, &GameView::over};
  QSignalSpy asked{&view, &GameView::play_clicked};

  ViewFixture() { view.resize(1520, 840); }
  void move(QPointF pos) {
    QMouseEvent e(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
  }
  void click(QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, pos, view.mapToGlobal(pos), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
  }
  // Whether the view took the key.
  bool key(int k, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent e(type, k, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
    // A key event starts out accepted and QWidget's base handler ignores it, so the flag tells
    // whether the view kept the key for itself.
    return e.isAccepted();
  }
  // One frame, as the view's timer runs it.
  void frame() { QMetaObject::invokeMethod(view.timer, "timeout"); }
  // A logical point of the area in widget pixels.
  static QPointF at(double x, double y) { return {2 * x, 2 * y}; }
};

TEST(GameView, PlayStartsTheFramesAndTheThirdDropStopsThemWithOneEndSignal) {
  ViewFixture f;
  EXPECT_GE(f.view.minimumWidth(), 560);
  // The moves of the fixture are sent straight to the view and would arrive without tracking, so
  // the property needs its own check.
  EXPECT_TRUE(f.view.hasMouseTracking());
  EXPECT_EQ(f.view.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(f.view.model.look.mood, "ravi");
  EXPECT_FALSE(f.view.timer->isActive());

  f.view.play();
  EXPECT_TRUE(f.view.timer->isActive());
  EXPECT_EQ(f.view.timer->interval(), 33);
  EXPECT_EQ(f.view.cursor().shape(), Qt::BlankCursor);
  EXPECT_EQ(f.changed.count(), 1);
  f.clock->advance(0.03);
  f.frame();
  EXPECT_EQ(f.changed.count(), 2);

  // Two drops are already counted and the one object lies at the cat's own x, so the next tick
  // catches the third and ends the game with 14 points.
  f.view.model.score = 14;
  f.view.model.rain = 2;
  f.view.model.spawn = 10;
  f.view.model.objs = {game::FallingObject{"drop", f.view.model.cat, 340, 0, 0, 0, 0, 0}};
  f.clock->advance(0.03);
  f.frame();
  // The ending tick emits over in place of changed: the count stays at one for play plus one for
  // the first frame.
  EXPECT_EQ(f.changed.count(), 2);
  ASSERT_EQ(f.over.count(), 1);
  EXPECT_EQ(f.over.at(0).at(0).toInt(), 14);
  EXPECT_FALSE(f.view.timer->isActive());
  EXPECT_EQ(f.view.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(f.view.model.message, "fin");
  f.frame();  // a late timeout after the end does nothing
  EXPECT_EQ(f.changed.count(), 2);
}

TEST(GameView, StopHaltsTheGameSilently) {
  ViewFixture f;
  f.view.play();
  f.view.stop();
  EXPECT_FALSE(f.view.timer->isActive());
  EXPECT_FALSE(f.view.model.running);
  EXPECT_TRUE(f.view.model.message.empty());
  EXPECT_EQ(f.over.count(), 0);
  EXPECT_EQ(f.changed.count(), 1);  // the one of play
}

TEST(GameView, ThePointerIsMappedThroughTheScaledArea) {
  ViewFixture f;
  f.move(ViewFixture::at(250, 400));
  EXPECT_DOUBLE_EQ(f.view.model.cat, 250);
  // At a scale of 2, -40 maps to -20 in the area, which is held at CAT_MIN.
  f.move(QPointF(-40, 10));
  EXPECT_DOUBLE_EQ(f.view.model.cat, game::CAT_MIN);
  f.view.resize(1520, 420);  // a scale of 1 with strips of 380 on each side
  f.move(QPointF(380 + 100, 10));
  EXPECT_DOUBLE_EQ(f.view.model.cat, 100);
  // Here (1510 - 380) / 1 = 1130, past the right edge, so the cat stops at CAT_MAX.
  f.move(QPointF(1510, 10));
  EXPECT_DOUBLE_EQ(f.view.model.cat, game::CAT_MAX);
}

TEST(GameView, TheButtonLightsUpUnderThePointerBetweenGamesOnly) {
  ViewFixture f;
  const QPointF on = ViewFixture::at(game::BTN.x + 5, game::BTN.y + 5);
  const QPointF off = ViewFixture::at(50, 50);
  f.move(on);
  EXPECT_FALSE(f.view.model.hover);  // no button shown
  f.view.model.button = "▶  Jouer";
  f.move(on);
  EXPECT_TRUE(f.view.model.hover);
  EXPECT_EQ(f.view.cursor().shape(), Qt::PointingHandCursor);
  f.move(off);
  EXPECT_FALSE(f.view.model.hover);
  EXPECT_EQ(f.view.cursor().shape(), Qt::ArrowCursor);
  f.view.play();
  f.move(on);
  EXPECT_FALSE(f.view.model.hover);
}

TEST(GameView, AClickOrAStartKeyAsksForAGameOnlyWhenTheButtonIsThere) {
  ViewFixture f;
  const QPointF on = ViewFixture::at(game::BTN.x + 95, game::BTN.y + 23);
  f.click(on);
  EXPECT_TRUE(f.key(Qt::Key_Space) == false);  // no button: the base handling ignores it
  EXPECT_EQ(f.asked.count(), 0);

  f.view.model.button = "▶  Jouer";
  f.click(ViewFixture::at(50, 50));
  f.click(on, Qt::RightButton);
  EXPECT_EQ(f.asked.count(), 0);
  f.click(on);
  // The signal only asks. Nothing is connected to it, so no game starts and the three keys below
  // ask again: 1 + 3 = 4.
  EXPECT_EQ(f.asked.count(), 1);
  for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) f.key(k);
  EXPECT_EQ(f.asked.count(), 4);

  f.view.play();
  f.click(on);
  EXPECT_FALSE(f.key(Qt::Key_Space));
  EXPECT_EQ(f.asked.count(), 4);
}

TEST(GameView, MovementKeysAreHeldUntilReleasedAndForgottenAtPlay) {
  ViewFixture f;
  EXPECT_TRUE(f.key(Qt::Key_D));
  EXPECT_EQ(f.view.model.keys.count(Qt::Key_D), 1u);
  f.view.play();
  EXPECT_TRUE(f.view.model.keys.empty());
  f.key(Qt::Key_Left);
  f.clock->advance(0.02);
  f.frame();
  // One frame of 0.02 s at 473 units per second moves the cat 9.46 to the left of 380, to 370.54.
  EXPECT_NEAR(f.view.model.cat, 380 - 473 * 0.02, 1e-9);
  f.key(Qt::Key_Left, QEvent::KeyRelease);
  // Releasing a key that was not held leaves the set as it is.
  f.key(Qt::Key_Up, QEvent::KeyRelease);
  EXPECT_TRUE(f.view.model.keys.empty());
}

}  // namespace
}  // namespace korvane
