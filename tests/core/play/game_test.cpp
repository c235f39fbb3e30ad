/*
 * Drives the falling-object game one frame at a time on a clock that moves by hand, so positions,
 * timers and scores can be worked out exactly. Tests usually call play(), overwrite the public
 * state they care about, then tick, which advances the clock and runs one step. Both callbacks
 * write to one list, so the order of change and game-over signals can be checked as well as their
 * presence. Catching and spawning are also called directly through the seam, without a frame that
 * would move or age things around them.
 */
#include "core/play/game.h"

#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/game_seams.h"
#include "core/clock/clock.h"

namespace korvane::game {
namespace {

// A game over a hand-moved clock, recording what it announces in the order it does.
struct Fixture {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Built with the mood "boude" so that the later check for "ravi" proves the game sets its own
  // mood. It takes the clock, which must therefore be declared before it.
  Game g{pet::look_of("roux", "adulte", "boude"), clock, 7};
  std::vector<std::string> said;

  // Both callbacks capture this, so a Fixture must stay where it was built: a copied or moved one
  // would still write to the old object's list.
  Fixture() {
    g.on_changed = [this] { said.push_back("changed"); };
    g.on_over = [this](int score) { said.push_back("over " + std::to_string(score)); };
  }
  // One frame after `dt` seconds of the clock.
  void tick(double dt) {
    clock->advance(dt);
    g.step();
  }
  // Sets kind and position only; a test that needs the object to fall gives it a speed itself.
  static FallingObject still(const std::string& k, double x, double y) {
    FallingObject o;
    o.k = k;
    o.x = x;
    o.y = y;
    return o;
  }
};

TEST(Game, StartsDelightedWithFiveCloudsAndAFreshGame) {
  Fixture f;
  EXPECT_EQ(f.g.look.mood, "ravi");
  ASSERT_EQ(f.g.clouds.size(), 5u);
  for (const CloudRecord& c : f.g.clouds) {
    EXPECT_TRUE(c.x >= 0 && c.x <= W);
    EXPECT_TRUE(c.y >= 30 && c.y <= 150);
    EXPECT_TRUE(c.s >= 0.7 && c.s <= 1.3);
    EXPECT_TRUE(c.v >= 8 && c.v <= 18);
  }
  EXPECT_FALSE(f.g.running);
  EXPECT_EQ(f.g.left, 60.0);
  EXPECT_EQ(f.g.cat, 380.0);
  EXPECT_TRUE(f.g.message.empty());
}

TEST(Game, TheFirstFrameSpawnsOneObjectThatAlreadyFalls) {
  Fixture f;
  // A leftover message makes the next check meaningful: play() has something to clear.
  f.g.message = "fin";
  f.g.play();
  EXPECT_TRUE(f.g.message.empty());
  f.tick(0.033);
  ASSERT_EQ(f.g.objs.size(), 1u);
  const FallingObject& o = f.g.objs[0];
  // Game time advances before the spawn, so the new object already sees t = 0.033: the speed
  // factor is 1 + 0.033 / 32, about 1.00103.
  const double speed = 1.0 + 0.033 / 32;
  // The object starts at -14, above the area, and falls within the frame that created it: at 100
  // per second it would already be at -10.7.
  EXPECT_NEAR(o.y, -14.0 + o.v * 0.033, 1e-9);
  EXPECT_TRUE(o.v >= 95 * speed && o.v <= 150 * speed) << o.v;
  EXPECT_TRUE(o.x >= 24 - 1 && o.x <= 736 + 1);  // a leaf sways a little in its first frame
  // The wait shortens as the speed factor grows: here 0.5 / 1.00103, about 0.4995 s. The spawning
  // frame takes nothing off it, and the next 0.033 s frame is far too short to use it up.
  EXPECT_NEAR(f.g.spawn, 0.5 / speed, 1e-12);
  EXPECT_EQ(f.said, std::vector<std::string>{"changed"});
  f.tick(0.033);
  EXPECT_EQ(f.g.objs.size(), 1u);  // the next one waits for its interval
}

TEST(Game, AStalledClockMovesTheGameByAtMostOneCappedStep) {
  Fixture f;
  f.g.play();
  f.tick(0.02);
  // Two seconds pass on the clock but the game counts only 0.05 of them, so t is 0.02 + 0.05 =
  // 0.07. Without the cap, objects could jump straight through the catch band.
  f.tick(2.0);
  EXPECT_NEAR(f.g.t, 0.07, 1e-12);
  EXPECT_NEAR(f.g.left, 60.0 - 0.07, 1e-12);
}

TEST(Game, TheLastFrameOfTheMinuteRepaintsThenEnds) {
  Fixture f;
  f.g.play();
  // The 0.04 s frame overshoots the 0.01 s left, so the time must stop at exactly 0 and not at
  // -0.03.
  f.g.left = 0.01;
  f.g.score = 12;
  f.tick(0.04);
  EXPECT_EQ(f.g.left, 0.0);
  EXPECT_FALSE(f.g.running);
  EXPECT_EQ(f.g.message, "fin");
  EXPECT_EQ(f.said, (std::vector<std::string>{"changed", "over 12"}));
}

TEST(Game, TheCatchBandAndDistanceIncludeTheirEdges) {
  struct Case {
    double dx, y;
    bool caught;
  };
  // The cat stands at 380 after play(), and dx is the distance from it. Values exactly on an edge
  // are caught and those 0.01 outside are not, so both comparisons are inclusive.
  const Case cases[] = {{0, CATCH_TOP, true},           {0, CATCH_BOTTOM, true},
                        {CATCH_HALF, 350, true},        {-CATCH_HALF, 350, true},
                        {0, CATCH_TOP - 0.01, false},   {0, CATCH_BOTTOM + 0.01, false},
                        {CATCH_HALF + 0.01, 350, false}};
  for (const Case& c : cases) {
    Fixture f;
    f.g.play();
    f.g.spawn = 10;  // nothing new falls
    f.g.objs = {Fixture::still("croq", 380 + c.dx, c.y)};
    f.tick(0);  // a frame of no time: nothing moves
    EXPECT_EQ(f.g.score, c.caught ? 5 : 0) << c.dx << " " << c.y;
    EXPECT_EQ(f.g.objs.size(), c.caught ? 0u : 1u) << c.dx << " " << c.y;
  }
}

TEST(Game, AnObjectLeavesOnceItReachesTheGroundAndAMissedDropCostsNothing) {
  Fixture f;
  f.g.play();
  f.g.spawn = 10;
  // At x = 100 all three are far from the cat, so only the ground can remove them. The limit is
  // inclusive: 439.9 stays, 440 goes.
  f.g.objs = {Fixture::still("drop", 100, 439.9), Fixture::still("drop", 100, 440),
              Fixture::still("leaf", 100, 500)};
  f.tick(0);
  ASSERT_EQ(f.g.objs.size(), 1u);
  EXPECT_EQ(f.g.objs[0].y, 439.9);
  EXPECT_EQ(f.g.rain, 0);
  EXPECT_TRUE(f.g.running);
}

TEST(Game, TheThirdDropEndsTheGameInsideTheObjectsLoop) {
  Fixture f;
  f.g.play();
  // This frame uses up the spawn that comes right after play(). Its object is replaced and its
  // signal cleared below, so the next tick shows only what the third drop causes.
  f.tick(0.02);
  f.g.spawn = 10;
  f.g.rain = 2;
  f.g.score = 31;
  // List order matters here: objects are moved and tested one by one, so the one before the drop
  // moves by 100 * 0.02 = 2, while the one after it is never visited.
  FallingObject before = Fixture::still("croq", 600, 100);
  before.v = 100;
  FallingObject drop = Fixture::still("drop", 380, 350);
  FallingObject after = Fixture::still("croq", 200, 100);
  after.v = 100;
  f.g.objs = {before, drop, after};
  // An existing pop shows whether particles still age once the game has ended inside the loop.
  f.g.pops = {{10, 300, "+1", 0.5}};
  f.said.clear();
  f.tick(0.02);
  EXPECT_EQ(f.said, std::vector<std::string>{"over 31"});  // no change signal from that frame
  EXPECT_EQ(f.g.rain, 3);
  EXPECT_FALSE(f.g.running);
  EXPECT_EQ(f.g.message, "fin");
  ASSERT_EQ(f.g.objs.size(), 3u);  // frozen as it stood, the caught drop included
  EXPECT_EQ(f.g.objs[0].k, "croq");
  EXPECT_NEAR(f.g.objs[0].y, 102, 1e-9);  // moved before the drop was caught
  EXPECT_EQ(f.g.objs[1].k, "drop");
  EXPECT_EQ(f.g.objs[2].k, "croq");
  EXPECT_EQ(f.g.objs[2].y, 100);  // never reached
  ASSERT_EQ(f.g.pops.size(), 2u);
  EXPECT_EQ(f.g.pops[0].life, 0.5);  // pops did not age
  EXPECT_EQ(f.g.pops[1].t, "💧");
}

TEST(Game, CatchesScoreWithTheMultiplier) {
  struct Case {
    const char* kind;
    int mult;
    int score;
    const char* pop;
    double life;
    size_t hearts;
  };
  // The multiplier applies to points only: a croquette gives 5 * 2 = 10, while a star and a drop
  // score nothing whatever its value. The star's pop also lasts longer, 1.0 against 0.8.
  const Case cases[] = {{"leaf", 1, 1, "+1", 0.8, 0}, {"leaf", 2, 2, "+2", 0.8, 0},
                        {"croq", 1, 5, "+5", 0.8, 3}, {"croq", 2, 10, "+10", 0.8, 3},
                        {"star", 1, 0, "×2", 1.0, 0}, {"drop", 2, 0, "💧", 0.8, 0}};
  for (const Case& c : cases) {
    Fixture f;
    f.g.play();
    f.g.mult = c.mult;
    f.g.mult_left = c.mult > 1 ? 3.0 : 0.0;
    // Called outside a frame, so pop and heart lives can be compared exactly, before anything ages
    // them.
    seam(f.g)._catch(Fixture::still(c.kind, 123, 350));
    EXPECT_EQ(f.g.score, c.score) << c.kind << c.mult;
    ASSERT_EQ(f.g.pops.size(), 1u);
    EXPECT_EQ(f.g.pops[0].t, c.pop);
    EXPECT_EQ(f.g.pops[0].life, c.life);
    EXPECT_EQ(f.g.pops[0].x, 123);
    EXPECT_EQ(f.g.pops[0].y, CATCH_TOP);
    EXPECT_EQ(f.g.hearts.size(), c.hearts);
    EXPECT_EQ(f.g.purr, c.score > 0 ? 0.6 : 0.0);
    // The object was caught at x = 123 but the hearts appear within 20 of 380, so they come from
    // the cat and not from the object.
    for (const HeartRecord& h : f.g.hearts) {
      EXPECT_TRUE(h.x >= 360 && h.x <= 400);
      EXPECT_TRUE(h.vx >= -14 && h.vx <= 14);
      EXPECT_EQ(h.y, 300);
      EXPECT_EQ(h.life, 1.0);
    }
  }
}

TEST(Game, AStarRestartsTheDoubleAndItRunsOutInTheFrameThatEmptiesIt) {
  Fixture f;
  f.g.play();
  f.g.spawn = 10;
  f.g.mult = 2;
  f.g.mult_left = 1.0;
  // A second star neither stacks nor adds time: the factor stays 2 instead of 4, and the countdown
  // goes back to 5.0 instead of reaching 6.0.
  seam(f.g)._catch(Fixture::still("star", 0, 350));
  EXPECT_EQ(f.g.mult, 2);
  EXPECT_EQ(f.g.mult_left, 5.0);
  // The first 0.02 s frame leaves 0.01, which still counts double; the second uses it up and
  // resets the factor within the same frame.
  f.g.mult_left = 0.03;
  f.tick(0.02);
  EXPECT_EQ(f.g.mult, 2);
  f.tick(0.02);
  EXPECT_EQ(f.g.mult, 1);
}

TEST(Game, KeysMoveTheCatWithinItsBounds) {
  struct Case {
    std::vector<int> held;
    double from, to;
  };
  // One frame of movement is 473 * 0.02 = 9.46. From 36 a step left would reach 26.54 and from 720
  // a step right 729.46, so both must be clamped; opposite keys cancel out.
  const double step = 473 * 0.02;
  const std::vector<Case> cases = {
      {{Qt::Key_Left}, 380, 380 - step}, {{Qt::Key_Q}, 380, 380 - step},
      {{Qt::Key_A}, 380, 380 - step},    {{Qt::Key_Right}, 380, 380 + step},
      {{Qt::Key_D}, 380, 380 + step},    {{Qt::Key_Left, Qt::Key_Right}, 380, 380},
      {{Qt::Key_Left}, 36, CAT_MIN},     {{Qt::Key_D}, 720, CAT_MAX}};
  for (const Case& c : cases) {
    Fixture f;
    f.g.play();
    f.g.spawn = 10;
    f.g.cat = c.from;
    for (int k : c.held) EXPECT_TRUE(f.g.press_key(k));
    f.tick(0.02);
    EXPECT_NEAR(f.g.cat, c.to, 1e-9) << c.from;
  }
}

TEST(Game, KeysAndThePointerBetweenGames) {
  Fixture f;
  EXPECT_FALSE(f.g.press_key(Qt::Key_Space));
  EXPECT_TRUE(f.g.press_key(Qt::Key_Left));  // remembered until a game starts
  // Releasing a key that was never held must leave the held set as it was.
  f.g.release_key(Qt::Key_Up);
  EXPECT_EQ(f.g.keys.size(), 1u);
  f.g.play();
  EXPECT_TRUE(f.g.keys.empty());

  f.g.point(-500);
  EXPECT_EQ(f.g.cat, CAT_MIN);
  f.g.point(5000);
  EXPECT_EQ(f.g.cat, CAT_MAX);

  // Starting needs three things at once: no game running, a button on show, and Space, Return or
  // Enter. The last two cases each take away one condition while keeping a valid key.
  struct Case {
    bool running;
    const char* button;
    int key;
    bool starts;
  };
  const Case cases[] = {{false, "▶  Jouer", Qt::Key_Space, true}, {false, "▶  Jouer", Qt::Key_Return, true},
                        {false, "▶  Jouer", Qt::Key_Enter, true}, {false, "▶  Jouer", Qt::Key_Escape, false},
                        {false, "", Qt::Key_Space, false},        {true, "▶  Jouer", Qt::Key_Space, false}};
  for (const Case& c : cases) {
    f.g.running = c.running;
    f.g.button = c.button;
    EXPECT_EQ(f.g.starts_play(c.key), c.starts) << c.key << c.button;
  }
}

TEST(Game, TheAreaScalesUniformlyAndCentresAndTheButtonIncludesItsEdges) {
  struct Case {
    double w, h, s, ox, oy;
  };
  // The scale is the smaller of w / 760 and h / 420, and the spare room is split evenly. For 1520
  // x 1240 that is min(2, 2.95) = 2, leaving (1240 - 840) / 2 = 200 above.
  const Case cases[] = {
      {760, 420, 1, 0, 0}, {1520, 420, 1, 380, 0}, {380, 210, 0.5, 0, 0}, {1520, 1240, 2, 0, 200}};
  for (const Case& c : cases) {
    const Frame fr = frame(c.w, c.h);
    EXPECT_DOUBLE_EQ(fr.s, c.s);
    EXPECT_DOUBLE_EQ(fr.ox, c.ox);
    EXPECT_DOUBLE_EQ(fr.oy, c.oy);
  }
  // The button is 190 wide, so centring it in 760 puts its left edge at (760 - 190) / 2 = 285.
  EXPECT_EQ(BTN.x, 285);
  EXPECT_EQ(BTN.y, 214);
  Fixture f;
  EXPECT_FALSE(f.g.in_button(300, 230));  // no button shown
  f.g.button = "▶  Jouer";
  EXPECT_TRUE(f.g.in_button(285, 214));
  EXPECT_TRUE(f.g.in_button(475, 260));
  EXPECT_FALSE(f.g.in_button(475.01, 260));
  EXPECT_FALSE(f.g.in_button(300, 213.9));
}

TEST(Game, SpawnsDrawKindsInTheirSharesAndFieldsInTheirRanges) {
  Fixture f;
  std::map<std::string, int> seen;
  const int n = 20000;
  // A speed factor of 2 doubles the fall range from 95-150 to 190-300. No frame runs, so x has not
  // swayed and y is still the starting height.
  for (int i = 0; i < n; ++i) seam(f.g)._spawn(2.0);
  for (const FallingObject& o : f.g.objs) {
    ++seen[o.k];
    ASSERT_TRUE(o.x >= 24 && o.x <= 736);
    ASSERT_TRUE(o.v >= 190 && o.v <= 300);
    ASSERT_TRUE(o.rot >= 0 && o.rot <= 360);
    ASSERT_TRUE(o.vr >= -160 && o.vr <= 160);
    ASSERT_TRUE(o.col >= 0 && o.col <= 2);
    ASSERT_EQ(o.y, -14.0);
  }
  // The four shares add up to 1. Over 20000 draws the leaf share typically strays by about 0.003,
  // so a margin of 0.015 tolerates chance but not a changed share.
  EXPECT_NEAR(seen["croq"] / double(n), 0.07, 0.01);
  EXPECT_NEAR(seen["star"] / double(n), 0.035, 0.01);
  EXPECT_NEAR(seen["drop"] / double(n), 0.195, 0.015);
  EXPECT_NEAR(seen["leaf"] / double(n), 0.70, 0.015);
}

TEST(Game, ParticlesRiseAndFade) {
  Fixture f;
  f.g.play();
  f.g.spawn = 10;
  // In each list the first entry has less life than the 0.04 s frame and must vanish, while the
  // second survives. Pops rise at 40 per second (1.6 here), hearts at 30 (1.2) with their own
  // sideways drift.
  f.g.pops = {{0, 300, "+1", 0.03}, {0, 300, "+1", 0.5}};
  f.g.hearts = {{10, 300, 10, 0.01}, {10, 300, -10, 1.0}};
  f.tick(0.04);
  ASSERT_EQ(f.g.pops.size(), 1u);
  EXPECT_NEAR(f.g.pops[0].y, 300 - 1.6, 1e-9);
  ASSERT_EQ(f.g.hearts.size(), 1u);
  EXPECT_NEAR(f.g.hearts[0].y, 300 - 1.2, 1e-9);
  EXPECT_NEAR(f.g.hearts[0].x, 10 - 0.4, 1e-9);
}

}  // namespace
}  // namespace korvane::game
