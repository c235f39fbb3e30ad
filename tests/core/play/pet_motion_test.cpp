/*
 * Advances the cat's animation state tick by tick and checks blinks, countdowns, hearts and the
 * sizes derived from the view. Each step() shortens the timers by DT and takes the random source
 * as an argument, so a test with fixed draws knows on which tick something happens. Passing no
 * look leaves out the hearts a delighted cat makes by itself.
 */
#include <gtest/gtest.h>

#include "../../support/middle_draw.h"
#include "core/play/pet_motion.h"

namespace korvane::testing {
namespace {

// Returning the lower bound makes a "draw below the chance" test succeed, so a heart appears on
// the first step.
double lowest(double lo, double) {
  return lo;
}

TEST(PetMotion, SizesAndScales) {
  // Height is nine tenths of the width. The drawing scale is 1.456 times the cat's own scale, the
  // width over 260 and the last factor: 0.72 * 1.456 * 220 / 260 * 1.45 = 1.286208.
  EXPECT_EQ(pet_view::view_height(230), 207);
  EXPECT_EQ(pet_view::view_height(220), 198);
  EXPECT_EQ(pet_view::view_height(260), 234);
  EXPECT_NEAR(pet_view::draw_scale(0.72, 220, 1.45), 1.286208, 1e-9);
  EXPECT_NEAR(pet_view::draw_scale(0.72, 260, 1.0), 1.04832, 1e-9);
  EXPECT_NEAR(pet_view::draw_scale(1.0, 260, 1.0), 1.456, 1e-9);
  EXPECT_NEAR(pet_view::draw_scale(1.08, 260, 1.0), 1.57248, 1e-9);
}

TEST(PetMotion, FirstBlinkOnTick61ThenFourClosedFrames) {
  pet_view::Motion m;
  for (int n = 1; n <= 60; ++n) {
    m.step(std::nullopt, middle, 260, 234);
    ASSERT_EQ(m.blink, 0.0) << n;
  }
  std::vector<bool> closed;
  for (int n = 0; n < 5; ++n) {
    m.step(std::nullopt, middle, 260, 234);
    closed.push_back(m.blink > 0);
  }
  EXPECT_EQ(closed, (std::vector<bool>{true, true, true, true, false}));
  // The next wait is set to 4.0 on the first closed frame, which takes nothing off it; the four
  // steps after that do.
  EXPECT_DOUBLE_EQ(m.next_blink, 4.0 - 4 * pet_view::DT);
}

TEST(PetMotion, StrokeMealAndSurpriseSetTheirCountdowns) {
  pet_view::Motion m;
  m.feed_anim();
  // The later call wins even when it lowers the value: the meal sets the purr to 3.0 and this
  // stroke brings it down to 2.5.
  m.pet_it(middle, 260, 234);
  EXPECT_DOUBLE_EQ(m.eat, 2.6);
  EXPECT_DOUBLE_EQ(m.purr, 2.5);
  ASSERT_EQ(m.hearts.size(), 5u);
  EXPECT_DOUBLE_EQ(m.hearts[0].x, 130);
  EXPECT_DOUBLE_EQ(m.hearts[0].y, 0.35 * 234);
  m.pet_it(middle, 260, 234);
  EXPECT_EQ(m.hearts.size(), 10u);
  m.transform_anim();
  m.step(std::nullopt, middle, 260, 234);
  EXPECT_DOUBLE_EQ(m.eat, 2.6 - pet_view::DT);
  EXPECT_DOUBLE_EQ(m.purr, 2.5 - pet_view::DT);
  EXPECT_DOUBLE_EQ(m.sparkle, 3.0 - pet_view::DT);
  // A meal right after a stroke raises the purr again.
  m.feed_anim();
  EXPECT_DOUBLE_EQ(m.purr, 3.0);
}

TEST(PetMotion, HeartsRiseDriftAndDieAfterTheirLife) {
  pet_view::Motion m;
  m.hearts.push_back({100, 80, 12, 1.0});
  for (int n = 0; n < 30; ++n) m.step(std::nullopt, middle, 260, 234);
  ASSERT_EQ(m.hearts.size(), 1u);
  EXPECT_NEAR(m.hearts[0].y, 80 - 30 * 30 * pet_view::DT, 1e-9);
  EXPECT_NEAR(m.hearts[0].x, 100 + 12 * 30 * pet_view::DT, 1e-9);
  // Thirty steps leave a little of the 1.0 life; the 31st uses it up and removes the heart.
  m.step(std::nullopt, middle, 260, 234);
  EXPECT_TRUE(m.hearts.empty());
}

TEST(PetMotion, OnlyADelightedCatMakesHeartsByItself) {
  for (const char* mood : {"ravi", "content", "faim", "boude"}) {
    pet_view::Motion m;
    // Pushes the blink out of reach, so the draws counted below belong to hearts alone.
    m.next_blink = 1e9;
    int draws = 0;
    auto rnd = [&](double lo, double hi) {
      ++draws;
      return lowest(lo, hi);
    };
    m.step(pet::look_of("roux", "chaton", mood), rnd, 260, 234);
    const bool ravi = std::string(mood) == "ravi";
    EXPECT_EQ(m.hearts.size(), ravi ? 1u : 0u) << mood;
    // A delighted cat uses four draws when a heart appears; other moods must not draw at all.
    EXPECT_EQ(draws, ravi ? 4 : 0) << mood;
  }
  // A draw at or above the chance makes no heart.
  pet_view::Motion m;
  m.next_blink = 1e9;
  m.step(
      pet::look_of("roux", "chaton", "ravi"), [](double, double) { return 0.012; }, 260, 234);
  EXPECT_TRUE(m.hearts.empty());
}

TEST(PetMotion, BowlAndOpacities) {
  // The values fit the whole part of 7 * eat / 2.6: at 2.5 that is 6.73, so 6 pieces, and at 0.3
  // it is 0.81, so none.
  const std::pair<double, int> bowl[] = {{2.6, 7}, {2.5, 6}, {0.5, 1}, {0.3, 0}, {0.0, 0}};
  for (auto [eat, n] : bowl) EXPECT_EQ(pet_view::bowl_count(eat), n) << eat;
  EXPECT_DOUBLE_EQ(pet_view::sparkle_alpha(3.0), 1.0);
  EXPECT_DOUBLE_EQ(pet_view::sparkle_alpha(1.0), 1.0);
  EXPECT_DOUBLE_EQ(pet_view::sparkle_alpha(0.5), 0.5);
  EXPECT_DOUBLE_EQ(pet_view::heart_alpha(0.9), 1.0);
  // Hearts fade over their last 0.6 of life, so 0.3 is half visible; a negative life is clamped to
  // 0.
  EXPECT_NEAR(pet_view::heart_alpha(0.3), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(pet_view::heart_alpha(-0.1), 0.0);
}

}  // namespace
}  // namespace korvane::testing
