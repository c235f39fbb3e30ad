/*
 * Checks the cat that keeps company during study: its size, its timer, its answers to clicks and
 * grades, and the pictures it draws. Timer steps and events change the motion values, and the
 * painting reads them together with the look and the scale. The tests set or read those values
 * directly and pass a fixed choice between two bounds where the outcome has to be repeatable.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "art/cat/study_paint.h"
#include "badges_fixture.h"
#include "core/companion/companion.h"
#include "ui/play/study_cat.h"

namespace korvane::testing {
namespace {

class StudyCatTest : public BadgesUiTest {
 protected:
  void SetUp() override {
    BadgesUiTest::SetUp();
    // The release date lies before the fixture's today, and the adoption falls three days back, on
    // 12 January. The name holds a tag and an ampersand, so each place that shows it must handle
    // both.
    st->config["pet_release"] = "2026-01-01";
    st->config["pet"] = {{"name", "<b>Mi&mi</b>"}, {"coat", "noir"}, {"adopted", day(-3)}};
  }
  // The result is used unchecked, so the pet stored in SetUp must still be there.
  pet::PetLook look() { return *companion::study_look(*st); }

  // Sends a press alone, without a release. It is handled before sendEvent returns, so its effect
  // can be checked at once.
  static void click(QWidget& w, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), button,
                      button, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
  }
};

TEST_F(StudyCatTest, ScaleIsClampedAndSizesTheWidget) {
  StudyCat cat(*st, look());
  EXPECT_EQ(cat.size(), QSize(150, 140));
  EXPECT_EQ(cat.k, 1.0);
  struct Case {
    double k;
    bool changed;
    double stored;
    QSize size;
  };
  // The cases run in order on one cat, each starting from the scale before it. The scale is held
  // between 0.8 and 2.5, so 2.6 after 3.0 changes nothing, and a step as small as 0.005 is
  // ignored. Sizes are cut to whole pixels: 150 × 1.33 = 199.5 gives 199.
  const Case cases[] = {{1.0, false, 1.0, {150, 140}}, {1.005, false, 1.0, {150, 140}},
                        {1.5, true, 1.5, {225, 210}},  {3.0, true, 2.5, {375, 350}},
                        {2.6, false, 2.5, {375, 350}}, {0.5, true, 0.8, {120, 112}},
                        {1.33, true, 1.33, {199, 186}}};
  for (const Case& c : cases) {
    EXPECT_EQ(cat.set_scale(c.k), c.changed) << c.k;
    EXPECT_DOUBLE_EQ(cat.k, c.stored) << c.k;
    EXPECT_EQ(cat.size(), c.size) << c.k;
    EXPECT_EQ(cat.minimumSize(), cat.maximumSize()) << c.k;
  }
}

TEST_F(StudyCatTest, TheTimerRunsOnlyWhileShown) {
  QWidget holder;
  // The holder owns the cat and deletes it with itself.
  auto* cat = new StudyCat(*st, look(), &holder);
  EXPECT_FALSE(cat->timer->isActive());
  holder.show();
  EXPECT_TRUE(cat->timer->isActive());
  EXPECT_EQ(cat->timer->interval(), 40);
  EXPECT_EQ(fire_timers(*cat), 1);
  // One tick of 40 ms moves the animation on by 0.04 s. Once hidden, the cat has no running timer
  // and its time stands still.
  EXPECT_NEAR(cat->motion.t, 0.04, 1e-12);
  cat->hide();
  EXPECT_FALSE(cat->timer->isActive());
  EXPECT_EQ(fire_timers(*cat), 0);
  EXPECT_NEAR(cat->motion.t, 0.04, 1e-12);
  // Showing again resumes the same state; it is no activity.
  cat->motion.idle = 12;
  cat->show();
  EXPECT_TRUE(cat->timer->isActive());
  EXPECT_EQ(cat->motion.idle, 12);
}

TEST_F(StudyCatTest, ClicksStrokeOrOfferToHideAndNamesStayPlainText) {
  QWidget holder;
  holder.resize(600, 400);
  auto* cat = new StudyCat(*st, look(), &holder, [](double lo, double) { return lo; });
  holder.show();
  // The tooltip is rich text, so the name needs HTML escapes. The menu entry below doubles its
  // ampersand instead, because Qt reads a single one as a shortcut mark.
  EXPECT_TRUE(cat->toolTip().contains(
      "&lt;b&gt;Mi&amp;mi&lt;/b&gt; révise avec vous · clic\u00a0: caresser · clic droit\u00a0: options"));

  cat->motion.idle = 50;
  click(*cat, Qt::LeftButton);
  EXPECT_EQ(cat->motion.idle, 0.0);
  EXPECT_DOUBLE_EQ(cat->motion.purr, 2.5);
  EXPECT_EQ(cat->motion.hearts.size(), 4u);

  // A right click whose menu is closed: nothing changes, no heart, no activity.
  QString entry;
  cat->motion.idle = 7;
  cat->run_menu = [&](QMenu& menu, const QPoint&) -> QAction* {
    // The text is copied out here, while the menu is known to exist. Returning null is how a menu
    // closed without a choice ends.
    entry = menu.actions().value(0)->text();
    return nullptr;
  };
  click(*cat, Qt::RightButton);
  EXPECT_EQ(entry, "🙈  Masquer <b>Mi&&mi</b> pendant les révisions");
  EXPECT_EQ(cat->motion.hearts.size(), 4u);
  EXPECT_EQ(cat->motion.idle, 7);
  EXPECT_TRUE(cat->isVisible());

  // Choosing the entry stores the switch off, hides the cat and says how to bring it back.
  cat->run_menu = [](QMenu& menu, const QPoint&) { return menu.actions().value(0); };
  click(*cat, Qt::RightButton);
  EXPECT_EQ(st->config["study_cat"], Json(false));
  EXPECT_FALSE(companion::study_enabled(*st));
  EXPECT_TRUE(cat->isHidden());
  EXPECT_FALSE(cat->timer->isActive());
  QLabel* toast = nullptr;
  for (QLabel* l : holder.findChildren<QLabel*>())
    if (l->text().contains("ne viendra plus")) toast = l;
  ASSERT_TRUE(toast);
  // Plain text needs no escaping, so the name appears here exactly as it was typed.
  EXPECT_EQ(toast->textFormat(), Qt::PlainText);
  EXPECT_EQ(toast->text(),
            "<b>Mi&mi</b> ne viendra plus réviser avec vous · réactivable dans ☰ → 🐱 Mon chat");
}

TEST_F(StudyCatTest, ReactionsAndWakeReachTheAnimation) {
  StudyCat cat(*st, look(), nullptr, [](double lo, double hi) { return (lo + hi) / 2; });
  cat.react(srs::Grade::good);
  EXPECT_EQ(cat.motion.hearts.size(), 2u);
  cat.react(srs::Grade::again);
  EXPECT_EQ(cat.motion.purr, 0.0);
  EXPECT_DOUBLE_EQ(cat.motion.tilt, 1.6);
  cat.motion.sleep = 1.0;
  cat.wake();
  EXPECT_EQ(cat.motion.look_up, 1.0);
  pet::PetLook other = look();
  other.stage = "fauve";
  // A new look leaves the motion alone: the tilt from the earlier grade is still 1.6.
  cat.set_look(other);
  EXPECT_EQ(cat.look->stage, "fauve");
  EXPECT_EQ(cat.motion.tilt, 1.6);
}

TEST_F(StudyCatTest, EachFrameShowsTheDrawingAndNothingOfTheFrameBefore) {
  StudyCat cat(*st, look(), nullptr, [](double lo, double hi) { return (lo + hi) / 2; });
  cat.set_scale(2.0);
  // Both pictures start from a transparent image of the same size and format, so they can be
  // compared pixel for pixel.
  const auto blank = [&] {
    QImage img(cat.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
  };
  // Paints the expected picture directly from the cat's present state, while frame below goes
  // through the widget. Both read that state when called, so no step may come between the two.
  const auto drawing = [&] {
    QImage img = blank();
    QPainter p(&img);
    study::paint_study_cat(p, cat.look, cat.motion, cat.k, cat.font());
    return img;
  };
  const auto frame = [&] {
    QImage img = blank();
    cat.render(&img);
    return img;
  };
  cat.react(srs::Grade::good);
  // Five steps of its timer, as they come while it shows.
  for (int i = 0; i < 5; ++i) QMetaObject::invokeMethod(cat.timer, "timeout");
  // Without a heart in the first frame, the check that hearts vanish would prove nothing.
  ASSERT_FALSE(cat.motion.hearts.empty());
  const QImage hearts = frame();
  EXPECT_EQ(hearts, drawing());
  // The hearts fly off: the next frame does not keep them.
  cat.motion.hearts.clear();
  const QImage after = frame();
  EXPECT_EQ(after, drawing());
  EXPECT_NE(after, hearts);
  // Asleep, with its letters.
  cat.motion.sleep = 1.0;
  cat.motion.zs.push_back({99, 42, 2.0});
  EXPECT_EQ(frame(), drawing());
}

}  // namespace
}  // namespace korvane::testing
