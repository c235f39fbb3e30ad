/*
 * Drives the animated cat widget by hand and reads the result back from its motion state. Clicks
 * and `pet_it()` add hearts and purr, and `step()` advances the animation without waiting for the
 * 33 ms timer. Sizes, zoom and cursor are checked right after construction.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "ui/pet/pet_view.h"

namespace korvane::testing {
namespace {

// Given to the view to pick a value between two bounds; taking the midpoint makes the runs
// repeatable.
double middle(double lo, double hi) {
  return (lo + hi) / 2;
}

TEST(PetView, SizesZoomAndTicking) {
  PetView plain(std::nullopt);
  EXPECT_EQ(plain.size(), QSize(230, 207));
  EXPECT_EQ(plain.zoom(), 1.0);
  EXPECT_TRUE(plain.timer()->isActive());
  EXPECT_EQ(plain.timer()->interval(), 33);
  EXPECT_EQ(plain.toolTip(), "Caresser");
  EXPECT_EQ(plain.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(PetView(std::nullopt, 220, nullptr, 1.45).size(), QSize(220, 198));
  EXPECT_EQ(PetView(std::nullopt, 260).size(), QSize(260, 234));
}

TEST(PetView, OnlyTheLeftButtonStrokes) {
  PetView v(pet::look_of("roux", "chaton"), 260, nullptr, 1.0, middle);
  QTest::mouseClick(&v, Qt::RightButton);
  QTest::mouseClick(&v, Qt::MiddleButton);
  EXPECT_TRUE(v.motion().hearts.empty());
  EXPECT_EQ(v.motion().purr, 0.0);
  QTest::mouseClick(&v, Qt::LeftButton);
  EXPECT_EQ(v.motion().hearts.size(), 5u);
  EXPECT_EQ(v.motion().purr, 2.5);
}

TEST(PetView, ANewLookKeepsTheRunningAnimation) {
  PetView v(std::nullopt, 260, nullptr, 1.0, middle);
  v.pet_it();
  for (int n = 0; n < 10; ++n) v.step();
  EXPECT_EQ(v.motion().hearts.size(), 5u);
  v.set_look(pet::look_of("noir", "adulte"));
  // Ten steps of 0.033 bring `t` to 0.33 and the purr from 2.5 down to 2.17; changing the look
  // must reset neither.
  EXPECT_NEAR(v.motion().t, 10 * 0.033, 1e-9);
  EXPECT_NEAR(v.motion().purr, 2.5 - 10 * 0.033, 1e-9);
  ASSERT_TRUE(v.look());
  EXPECT_EQ(v.look()->coat, "noir");
}

TEST(PetView, AStoppedTimerFreezesTheCat) {
  PetView v(pet::look_of("roux", "chaton"));
  v.timer()->stop();
  v.pet_it();
  const double t = v.motion().t;
  QCoreApplication::processEvents();
  EXPECT_EQ(v.motion().t, t);
  EXPECT_EQ(v.motion().purr, 2.5);
}

}  // namespace
}  // namespace korvane::testing
