/*
 * Checks the animation helpers with animations switched on and off, without waiting for real time.
 * The tests move Qt animations by setting their current time, or fire timer signals by hand, then
 * let posted deletions run. A registry of running animations is shared by the whole process, so
 * tests that count its entries rely on earlier ones having left it empty. With the switch off, the
 * same helpers must reach their end state within the call.
 */
#include "ui/kit/anim.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "../../support/event_loop.h"
#include "fake_app.h"

namespace korvane {
namespace {

using korvane::testing::process_events;

// Moves an animation to its end at once, as the passing of its whole duration would: it emits its
// last value and finished.
void finish(QAbstractAnimation* anim) {
  // For an endless animation totalDuration() is -1, so this helper cannot end one; such an
  // animation has to be stopped instead.
  anim->setCurrentTime(anim->totalDuration());
}

// Finishes every running animation under root, then lets what they posted (deletions) run.
void finish_all(QObject& root) {
  for (QAbstractAnimation* anim : root.findChildren<QAbstractAnimation*>())
    if (anim->state() == QAbstractAnimation::Running) finish(anim);
  process_events();
}

// `on` leaves the setting absent, which counts as switched on; `off` sets it to false explicitly.
struct AnimFixture : ::testing::Test {
  FakeApp on;
  FakeApp off;
  void SetUp() override { off.cfg["animations"] = false; }
};

// The value need not be a boolean: null, 0, an empty string and an empty array switch animations
// off, while 1, a non-empty string and a filled array leave them on. With no app at all they stay
// on.
TEST_F(AnimFixture, SwitchReadsTheSettingByItsTruth) {
  struct Case {
    Json value;
    bool expected;
  };
  const Case cases[] = {
      {true, true},  {false, false},         {nullptr, false},        {0, false}, {1, true}, {"", false},
      {"oui", true}, {Json::array(), false}, {Json::array({1}), true}};
  FakeApp app;
  EXPECT_TRUE(enabled(&app));  // absent key
  for (const Case& c : cases) {
    app.cfg["animations"] = c.value;
    EXPECT_EQ(enabled(&app), c.expected) << c.value.dump();
  }
  EXPECT_TRUE(enabled(nullptr));
  app.has_config = false;
  EXPECT_TRUE(enabled(&app));
}

// Each helper must still apply its final state and run its callback, because callers hang real
// work on it. The panel already has its final maximum width when the callback reads it, and pulse
// reports the resting scale 1.0 exactly once.
TEST_F(AnimFixture, SwitchedOffEveryEffectEndsAtOnce) {
  QWidget host;
  host.resize(300, 200);
  host.show();
  QWidget panel(&host);
  int done = 0;
  slide_width(&off, &panel, 0, 220, [&] {
    EXPECT_EQ(panel.maximumWidth(), 0);
    ++done;
  });
  EXPECT_EQ(slide_pos(&off, &panel, QPoint(40, 5), 200, [&] { ++done; }), nullptr);
  EXPECT_EQ(panel.pos(), QPoint(40, 5));
  std::vector<double> scales;
  EXPECT_EQ(pulse(&off, [&](double v) { scales.push_back(v); }), nullptr);
  EXPECT_EQ(scales, std::vector<double>{1.0});
  fade_in(&off, &panel);
  EXPECT_EQ(panel.graphicsEffect(), nullptr);
  int changes = 0;
  flip(&off, &host, [&] { ++changes; });
  bool switched = false;
  page_transition(&off, &host, [&] { switched = true; });
  confetti(&off, &host);
  // One call comes from slide_width and one from slide_pos.
  EXPECT_EQ(done, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(switched);
  EXPECT_TRUE(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() == 1);  // only the panel
  EXPECT_EQ(running_count(), 0u);
}

TEST_F(AnimFixture, SlidesRunToTheirEndAndLeaveTheRegistry) {
  QWidget panel;
  panel.resize(180, 50);
  int done = 0;
  slide_width(&on, &panel, 0, 40, [&] { ++done; });
  EXPECT_EQ(done, 0);  // never at the call
  EXPECT_EQ(running_count(), 1u);
  finish_all(panel);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(panel.maximumWidth(), 0);
  EXPECT_EQ(running_count(), 0u);

  // Start values: the width shown when no maximum is set (10000 counts as unset), else the maximum.
  struct Case {
    int max;
    int start;
  };
  // With 10000 the start is the shown width, 180; with 9999 the maximum itself is the start,
  // although the panel is still 180 wide.
  for (Case c : {Case{QWIDGETSIZE_MAX, 180}, Case{10000, 180}, Case{9999, 9999}}) {
    panel.setMaximumWidth(c.max);
    panel.resize(180, 50);
    slide_width(&on, &panel, 100, 1000);
    auto* anim = panel.findChildren<QPropertyAnimation*>().last();
    EXPECT_EQ(anim->startValue().toInt(), c.start);
    anim->stop();
    // Stopping an animation short of its end emits no finished signal, so the registry entry is
    // released by hand before the object is deleted.
    _release(anim);
    delete anim;
  }
}

TEST_F(AnimFixture, FadeAndPulse) {
  QWidget w;
  // The widget starts with an effect of its own, to show that the fade leaves none behind, not
  // even an earlier one.
  w.setGraphicsEffect(new QGraphicsOpacityEffect);
  fade_in(&on, &w, 30);
  EXPECT_NE(w.graphicsEffect(), nullptr);
  finish_all(w);
  EXPECT_EQ(w.graphicsEffect(), nullptr);
  fade_in(&on, nullptr);

  double peak = 0;
  QPointer<QVariantAnimation> once = pulse(&on, [&](double v) { peak = std::max(peak, v); });
  ASSERT_TRUE(once);
  EXPECT_TRUE(is_running(once));
  // Steps of 10 ms sample the curve on its way up and down; a single jump to the end would miss
  // the peak. The QPointer in the condition ends the loop if the animation is deleted meanwhile.
  for (int ms = 0; once && ms <= 260; ms += 10) once->setCurrentTime(ms);  // its frames, then its end
  process_events();
  EXPECT_TRUE(once.isNull());  // no owner: gone once it ended
  EXPECT_GT(peak, 1.2);
  EXPECT_LE(peak, 1.45 + 1e-9);

  QObject owner;
  QVariantAnimation* beat = pulse(
      &on, [](double) {}, 1.45, 20, &owner, true);
  EXPECT_EQ(beat->loopCount(), -1);
  beat->setCurrentTime(120);  // six rounds later, still beating
  EXPECT_TRUE(is_running(beat));
  beat->stop();
  _release(beat);
  // A second release of the same animation must be harmless.
  _release(beat);
  EXPECT_FALSE(is_running(beat));
}

// Deleting the parent destroys the animation before it reaches its end, so the registry cannot
// count on finished to drop the entry; a stale one would leave a dangling pointer.
TEST_F(AnimFixture, RegistryForgetsAnimationsTheirParentDestroyed) {
  auto* parent = new QObject;
  auto* anim = new QVariantAnimation(parent);
  anim->setDuration(10000);
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  EXPECT_EQ(_keep(anim), anim);
  anim->start();
  EXPECT_TRUE(is_running(anim));
  delete parent;
  EXPECT_EQ(running_count(), 0u);
}

TEST_F(AnimFixture, FlipChangesOnceAndShowsOneOverlay) {
  on.th = std::make_unique<Theme>("sombre");
  QWidget window;
  window.resize(400, 300);
  auto* card = new QLabel("Question", &window);
  card->setGeometry(20, 20, 300, 200);
  auto* cat = new QLabel("chat", card);
  auto* hidden = new QLabel("cach\u00E9", card);
  hidden->hide();
  window.show();

  int changes = 0;
  // The change runs during the call, not at the middle of the animation. The list may hold null,
  // and a widget that was hidden before must not be shown afterwards.
  flip(&on, card,
       [&] {
         ++changes;
         card->setText("R\u00E9ponse");
       },
       {cat, nullptr, hidden});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(card->text(), "R\u00E9ponse");
  EXPECT_TRUE(cat->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  auto overlays = card->findChildren<FlipOverlay*>();
  ASSERT_EQ(overlays.size(), 1);
  EXPECT_EQ(overlays[0]->bg, QColor("#0F172A"));
  EXPECT_TRUE(overlays[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(overlays[0]->geometry(), QRect(0, 0, 300, 200));
  // The second flip starts while the first still runs: its change is applied too, but the two
  // overlays must not show together.
  flip(&on, card, [&] { ++changes; });
  EXPECT_EQ(changes, 2);
  int visible = 0;
  for (auto* o : card->findChildren<FlipOverlay*>()) visible += o->isVisible();
  EXPECT_EQ(visible, 1);
  finish_all(*card);
  EXPECT_TRUE(card->findChildren<FlipOverlay*>().isEmpty());
  EXPECT_TRUE(card->findChildren<QAbstractAnimation*>().isEmpty());

  // The four values fit |1 - 2t| with a floor of 0.02: 0.25 gives 1 - 0.5 = 0.5, and 0.5 gives 0,
  // raised to 0.02.
  EXPECT_DOUBLE_EQ(FlipOverlay::width_factor(0.0), 1.0);
  EXPECT_DOUBLE_EQ(FlipOverlay::width_factor(1.0), 1.0);
  EXPECT_DOUBLE_EQ(FlipOverlay::width_factor(0.5), 0.02);
  EXPECT_NEAR(FlipOverlay::width_factor(0.25), 0.5, 1e-12);

  // Without a visible widget there is nothing to animate, yet the change still runs: two earlier
  // calls plus these two make 4.
  QWidget unseen;
  flip(&on, &unseen, [&] { ++changes; });
  flip(&on, nullptr, [&] { ++changes; });
  EXPECT_EQ(changes, 4);
}

TEST_F(AnimFixture, ConfettiLaunchesFromBothCornersAndRemovesItself) {
  QWidget host;
  host.resize(800, 600);
  Confetti c(&host, 140, 1800);
  // The timer is stopped so that the ticks fired by hand are the sole source of elapsed time.
  c.timer->stop();
  ASSERT_EQ(c.parts.size(), 140u);
  for (const ConfettiPiece& p : c.parts) {
    // The corners lie 6% in from each side, 800 * 0.06 = 48 and 800 - 48 = 752, and 10 below the
    // bottom edge, 600 + 10 = 610.
    EXPECT_TRUE(p.x == 48 || p.x == 752);
    EXPECT_DOUBLE_EQ(p.y, 610);
    // Pieces from the left fly right and those from the right do not; a negative vy means upwards.
    EXPECT_EQ(p.x == 48, p.vx > 0);
    EXPECT_LT(p.vy, 0);
    EXPECT_GE(p.size, 6);
    EXPECT_LE(p.size, 11);
  }
  EXPECT_TRUE(c.testAttribute(Qt::WA_TransparentForMouseEvents));
  while (c.elapsed < 1392) QMetaObject::invokeMethod(c.timer, "timeout");
  EXPECT_DOUBLE_EQ(c.fade(), 1.0);
  QMetaObject::invokeMethod(c.timer, "timeout");
  // The values fit 16 ms ticks and a fade over the last 400 ms: at 1408 of 1800, 392 remain and
  // 392 / 400 = 0.98, while at 1392 the 408 left are capped to 1.
  EXPECT_NEAR(c.fade(), 0.98, 1e-9);

  QWidget small;
  small.resize(150, 120);
  Confetti s(&small, 10);
  s.timer->stop();
  // A host 150 wide is treated as 200 wide: 200 * 0.06 = 12 and 200 - 12 = 188.
  for (const ConfettiPiece& p : s.parts) EXPECT_TRUE(p.x == 12 || p.x == 188);

  QPointer<Confetti> burst = new Confetti(&host, 5, 160);
  // Ends at the tick where elapsed reaches 160.
  for (int tick = 0; burst && tick < 100; ++tick) {
    korvane::testing::fire_timers(*burst);
    process_events();
  }
  EXPECT_TRUE(burst.isNull());
}

TEST_F(AnimFixture, PageTransitionSwitchesOnceUnderFullCover) {
  on.th = std::make_unique<Theme>("gradient_sunset");
  QWidget host;
  host.resize(400, 300);
  host.show();
  int switches = 0;
  page_transition(
      &on, &host, [&] { ++switches; }, QPointF(0, 0));
  auto* t = host.findChild<PageTransition*>();
  ASSERT_TRUE(t);
  EXPECT_EQ(switches, 0);
  // The radius is the distance from the origin to the farthest corner plus 20: here 500 + 20, and
  // 250 + 20 from the centre below.
  EXPECT_DOUBLE_EQ(t->max_r, std::hypot(400, 300) + 20);
  EXPECT_EQ(t->grad_stops.size(), 3u);
  // The transition's animation brought to a share of its length, as its clock would.
  auto* anim = t->findChild<QVariantAnimation*>();
  ASSERT_TRUE(anim);
  const auto at = [&](double share) { anim->setCurrentTime(qRound(share * anim->duration())); };
  at(0.37);
  EXPECT_EQ(switches, 0);
  // The switch falls after 0.37 and no later than 0.6; later frames must not repeat it.
  at(0.5);
  at(0.6);
  EXPECT_EQ(switches, 1);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(t, &press);
  // The cover takes mouse presses, so a click during the transition does not reach the page
  // beneath.
  EXPECT_TRUE(press.isAccepted());
  QPointer<PageTransition> guard(t);
  finish_all(*t);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(switches, 1);

  // No gradient and no logo colours: a flat cover in the accent; no origin: the centre.
  FakeApp flat;
  flat.th = std::make_unique<Theme>("clair");
  PageTransition centre(&flat, &host, [] {});
  EXPECT_EQ(centre.origin, QPointF(200, 150));
  EXPECT_DOUBLE_EQ(centre.max_r, 250 + 20);
  // Two equal stops paint a flat colour through the same gradient code.
  ASSERT_EQ(centre.grad_stops.size(), 2u);
  EXPECT_EQ(centre.grad_stops[0], QColor("#0EA5E9"));
  EXPECT_EQ(centre.grad_stops[1], QColor("#0EA5E9"));
}

TEST(WindowActive, FloatingWindowCountsForItsHost) {
  QWidget main_window;
  QWidget other;
  EXPECT_EQ(host_of(&main_window), nullptr);
  set_host(&other, &main_window);
  EXPECT_EQ(host_of(&other), &main_window);
  // When no window is active, a null widget must not be reported as active.
  EXPECT_FALSE(window_active(nullptr) && QApplication::activeWindow() == nullptr);
}

}  // namespace
}  // namespace korvane
