/*
 * Drives the animation state of the study cat step by step and checks its counters, hearts, page
 * turns and sleep letters. A reaction, a stroke or a wake sets counters, and each step then moves
 * time on by 0.04 s. Random values come from a draw function that the caller passes in, so a test
 * can choose or record them. Where a duration is counted down in steps, the tests often accept two
 * neighbouring counts, since repeated floating-point subtraction may end one step later.
 */
#include <gtest/gtest.h>

#include <variant>

#include "../../support/middle_draw.h"
#include "core/play/study_motion.h"

namespace korvane::testing {
namespace {

// Steps until the condition holds; the number of steps taken, or -1 after `most`.
template <class F>
int steps_until(study::Motion& m, F&& done, int most = 5000) {
  // The condition is looked at after each step, so one that already holds still costs a step and
  // gives 1.
  for (int n = 1; n <= most; ++n) {
    m.step(middle);
    if (done()) return n;
  }
  return -1;
}

TEST(StudyMotion, Easing) {
  EXPECT_DOUBLE_EQ(study::_ease(0.5), 0.5);
  // The curve is 3t² - 2t³: for 0.25, 0.1875 - 0.03125 = 0.15625. Inputs outside 0 to 1 are
  // clamped first.
  EXPECT_DOUBLE_EQ(study::_ease(0.25), 0.15625);
  EXPECT_DOUBLE_EQ(study::_ease(-2), 0.0);
  EXPECT_DOUBLE_EQ(study::_ease(3), 1.0);
}

TEST(StudyMotion, ReactionsSetTheirCountersAndHearts) {
  struct Case {
    std::variant<srs::Grade, study::Cue> reaction;
    const char* name;
    double look_up, purr, nod, tilt;
    size_t hearts;
  };
  // The purr of 0.7 in the "reveal" and "hard" rows is the one already under way, left untouched.
  const Case cases[] = {{study::Cue::reveal, "reveal", 1.2, 0.7, 0, 0, 0},
                        {srs::Grade::good, "good", 0, 1.8, 0, 0, 2},
                        {srs::Grade::easy, "easy", 0, 2.4, 0, 0, 4},
                        {srs::Grade::hard, "hard", 0, 0.7, 0.9, 0, 0},
                        {srs::Grade::again, "again", 0, 0, 0, 1.6, 0}};
  for (const Case& c : cases) {
    study::Motion m;
    m.idle = 30;
    m.purr = 0.7;  // a purr under way: only "again" stops it, "good" and "easy" set it anew
    // The generic lambda lets the type held by the variant choose between the overloads of react.
    std::visit([&](auto reaction) { m.react(reaction, middle); }, c.reaction);
    EXPECT_EQ(m.idle, 0.0) << c.name;
    EXPECT_DOUBLE_EQ(m.look_up, c.look_up) << c.name;
    EXPECT_DOUBLE_EQ(m.purr, c.purr) << c.name;
    EXPECT_DOUBLE_EQ(m.nod, c.nod) << c.name;
    EXPECT_DOUBLE_EQ(m.tilt, c.tilt) << c.name;
    EXPECT_EQ(m.hearts.size(), c.hearts) << c.name;
  }
}

TEST(StudyMotion, HeartsAreDrawnInOrderAndDieWithinTheirLife) {
  std::vector<std::pair<double, double>> asked;
  study::Motion m;
  // Answering with the high bound gives the hearts their longest life, 1.7 s, and makes the
  // positions below exact.
  m.stroke([&](double lo, double hi) {
    asked.push_back({lo, hi});
    return hi;
  });
  EXPECT_DOUBLE_EQ(m.purr, 2.5);
  EXPECT_EQ(m.look_up, 0.0);
  ASSERT_EQ(m.hearts.size(), 4u);
  const std::vector<std::pair<double, double>> one = {{-22, 22}, {-10, 10}, {1.1, 1.7}, {4.0, 5.6}};
  // The first four draws all serve the first heart, in this order; changing the order would change
  // what a given sequence of draws produces.
  EXPECT_EQ(std::vector(asked.begin(), asked.begin() + 4), one);
  EXPECT_DOUBLE_EQ(m.hearts[0].x, 97);
  EXPECT_DOUBLE_EQ(m.hearts[0].y, 44.8);
  for (int i = 0; i < 10; ++i) m.step(middle);
  // Ten steps are 0.4 s: the heart rises 11.2 and drifts 4 to the right.
  EXPECT_NEAR(m.hearts[0].y, 44.8 - 28 * 0.4, 1e-9);
  EXPECT_NEAR(m.hearts[0].x, 97 + 10 * 0.4, 1e-9);
  // The longest life, 1.7 s, is over within 43 steps.
  const int gone = steps_until(m, [&] { return m.hearts.empty(); });
  // The ten steps already taken count too: 1.7 / 0.04 = 42.5, so the 43rd step ends the life.
  EXPECT_GE(10 + gone, 42);
  EXPECT_LE(10 + gone, 43);
}

TEST(StudyMotion, LookingUpLastsThirtySteps) {
  study::Motion m;
  m.react(study::Cue::reveal, middle);
  const int n = steps_until(m, [&] { return m.look_up == 0; });
  // The reveal sets 1.2 s, and 1.2 / 0.04 = 30.
  EXPECT_GE(n, 30);
  EXPECT_LE(n, 31);
}

TEST(StudyMotion, BlinksOnTheSixtyThirdStepThenAtDrawnIntervals) {
  study::Motion m;
  const int first = steps_until(m, [&] { return m.blink > 0; });
  EXPECT_GE(first, 62);
  EXPECT_LE(first, 63);
  EXPECT_NEAR(m.blink, 0.10, 1e-9);
  EXPECT_DOUBLE_EQ(m.next_blink, 4.2);
  m.step(middle);
  EXPECT_NEAR(m.blink, 0.06, 1e-9);
  m.step(middle);
  EXPECT_NEAR(m.blink, 0.02, 1e-9);
  m.step(middle);
  // The last 0.02 is less than one step, and the counter stops at zero instead of going below.
  EXPECT_EQ(m.blink, 0.0);
}

TEST(StudyMotion, PagesTurnOnlyWhileReading) {
  study::Motion m;
  // A negative flip means that no page is turning; from 0 up it is the progress of the turn.
  const int first = steps_until(m, [&] { return m.flip >= 0; });
  EXPECT_GE(first, 149);
  EXPECT_LE(first, 150);
  EXPECT_EQ(m.flip, 0.0);
  EXPECT_DOUBLE_EQ(m.next_flip, 7.75);
  m.step(middle);
  EXPECT_NEAR(m.flip, 0.04 / 0.7, 1e-9);
  const int turning = steps_until(m, [&] { return m.flip < 0; });
  // A turn lasts 0.7 s, or 17.5 steps. One step was taken above, so 17 more pass the end.
  EXPECT_EQ(turning, 17);

  // Looking up or dozing pauses the countdown.
  m.react(study::Cue::reveal, middle);
  const double left = m.next_flip;
  // Twenty steps are 0.8 s, within the 1.2 s of looking up, so the countdown stays paused
  // throughout.
  for (int i = 0; i < 20; ++i) m.step(middle);
  EXPECT_EQ(m.next_flip, left);
  EXPECT_LT(m.flip, 0);
  m.sleep = 0.5;
  m.look_up = 0;
  m.step(middle);
  EXPECT_EQ(m.next_flip, left);
}

TEST(StudyMotion, SleepsAfterFortyFiveIdleSecondsWithRisingLetters) {
  study::Motion m;
  const int asleep = steps_until(m, [&] { return m.sleep > 0; });
  EXPECT_GE(asleep, 1125);
  EXPECT_LE(asleep, 1126);
  const int deep = steps_until(m, [&] { return m.sleep >= 1.0; });
  // Sleep deepens from 0 to 1 in 1.5 s, which is 37.5 steps.
  EXPECT_GE(deep, 37);
  EXPECT_LE(deep, 38);

  study::Motion z;
  z.idle = 45.0;
  const int first_z = steps_until(z, [&] { return !z.zs.empty(); });
  EXPECT_GT(z.sleep, 0.8);
  EXPECT_LE(z.sleep - 0.04 / 1.5, 0.8 + 1e-9);  // born on the first step past 0.8
  EXPECT_GE(first_z, 30);
  // A letter already moves during the step it is born in.
  EXPECT_NEAR(z.zs[0].x, 99 + 6 * 0.04, 1e-9);
  EXPECT_NEAR(z.zs[0].y, 42 - 12 * 0.04, 1e-9);
  const int second = steps_until(z, [&] { return z.zs.size() == 2; });
  EXPECT_EQ(second, 28);
  // The first letter has lived its birth step and the 28 after it: 2.4 - 1.16 = 1.24 s left.
  EXPECT_NEAR(z.zs[0].life, 2.4 - 29 * 0.04, 1e-9);

  // Waking: the cat looks up, its sleep fades within 0.4 s, the letters in the air go on rising.
  z.wake();
  EXPECT_EQ(z.idle, 0.0);
  EXPECT_EQ(z.look_up, 1.0);
  const int awake = steps_until(z, [&] { return z.sleep == 0; });
  EXPECT_LE(awake, 11);
  EXPECT_FALSE(z.zs.empty());
  const int quiet = steps_until(z, [&] { return z.zs.empty(); });
  EXPECT_GT(quiet, 0);

  // A dozing cat (sleep at most 0.3) wakes without looking up; a stroke never makes it look up.
  study::Motion doze;
  doze.sleep = 0.3;
  doze.wake();
  EXPECT_EQ(doze.look_up, 0.0);
  doze.sleep = 1.0;
  doze.idle = 60;
  doze.stroke(middle);
  EXPECT_EQ(doze.look_up, 0.0);
  EXPECT_EQ(doze.idle, 0.0);
}

}  // namespace
}  // namespace korvane::testing
