/*
 * Checks the moving scene without a window: the tests set its public state, step it by hand with
 * chosen times and read the result. advance() drives the whole frame and returns true when
 * everything must be repainted, while step_sky, step_walker, step_ball and curious are also called
 * singly to isolate one rule. Clicks enter through press_at and visits through start_visit. For
 * repainting, moving_rects lists where things are and frame_region joins that list with the
 * previous one it stored, so the order of those calls matters.
 */
#include "art/sky/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "art/sky/colours.h"
#include "art/sky/paint_frame.h"

namespace korvane::sky {
namespace {

// The nominal frame period in seconds, which the lag watch also takes as its yardstick.
constexpr double DT = 0.066;

pet::PetLook a_cat() {
  pet::PetLook l;
  l.name = "Mistigri";
  l.coat = "gris";
  return l;
}

// A backdrop sky of 1000 x 600 pixels in the light theme, with nothing moving but what a test adds.
struct Sky {
  // The lambda holds this object's address, so a Sky must stay where it was built: a copy would go
  // on reading the eco flag of the original.
  explicit Sky(const std::string& theme = "clair") : s(theme) {
    s.set_size(1000, 600);
    s.eco_source = [this] { return eco; };
  }
  SkyScene s;
  bool eco = false;
};

// ---------------------------------------------------------------- construction

TEST(SkyConstruction, HillCurveAndItsZeroWidth) {
  // With width 0 the position along the hill counts as 0 instead of dividing by zero. The small
  // second wave then vanishes and the phase 0.3 remains.
  EXPECT_DOUBLE_EQ(hill_y(0, 0, 0, 500), 500 * 0.66 - 14 * std::sin(0.3));
  const double u = 250.0 / 1000.0;
  const double pi = std::numbers::pi;
  EXPECT_DOUBLE_EQ(hill_y(2, 250, 1000, 500),
                   500 * 0.86 - 10 * (std::sin(u * pi * 3.1 + 4.1) + 0.35 * std::sin(u * pi * 3.1 * 2.7)));
}

TEST(SkyConstruction, TwoSkiesOfOneThemeAreIdentical) {
  SkyScene a("clair"), b("clair");
  ASSERT_EQ(a.clouds.size(), 7u);
  ASSERT_EQ(a.leaves.size(), 2u);
  ASSERT_EQ(a.flock.size(), 1u);
  for (size_t i = 0; i < a.clouds.size(); ++i) {
    EXPECT_EQ(a.clouds[i].x, b.clouds[i].x);
    EXPECT_EQ(a.clouds[i].v, b.clouds[i].v);
    if (i) {
      EXPECT_LE(a.clouds[i - 1].s, a.clouds[i].s) << "smallest clouds first";
    }
    EXPECT_GE(a.clouds[i].y, 0.12);
    EXPECT_LE(a.clouds[i].y, 0.62);
  }
  for (size_t i = 0; i < a.leaves.size(); ++i) {
    EXPECT_EQ(a.leaves[i].x, b.leaves[i].x);
    EXPECT_EQ(a.leaves[i].col, b.leaves[i].col);
  }
  EXPECT_EQ(a.flock[0].y, b.flock[0].y);
  EXPECT_DOUBLE_EQ(a.flock[0].x, -0.04);
  // Equal next numbers show that both constructors used up the same amount of the random sequence,
  // which comparing fields alone would not prove.
  EXPECT_EQ(a.rnd.next(), b.rnd.next()) << "both generators drew the same count";
}

TEST(SkyConstruction, ThemesChooseBirdsScaleAndColours) {
  struct Case {
    const char* theme;
    bool dark;
    size_t birds;
    double scale;
    int cloud_alpha;
    bool town;
  };
  // Dark themes get no birds and three leaf colours instead of four. The Medina themes shrink the
  // cats by 0.7, to 1.3 * 0.7 = 0.91, and alone have a town colour.
  for (const Case& c :
       {Case{"clair", false, 1, 1.3, 235, false}, Case{"sombre", true, 0, 1.3, 70, false},
        Case{"gradient_midnight", true, 0, 1.3, 70, false}, Case{"medina_nuit", true, 0, 1.3 * 0.7, 45, true},
        Case{"medina_clair", false, 1, 1.3 * 0.7, 235, true},
        Case{"prestige_blanc", false, 1, 1.3, 235, false}}) {
    SCOPED_TRACE(c.theme);
    SkyScene s(c.theme);
    EXPECT_EQ(s.dark, c.dark);
    EXPECT_EQ(s.flock.size(), c.birds);
    EXPECT_NEAR(s.cat_scale, c.scale, 1e-12);
    EXPECT_EQ(s.colors.cloud.alpha(), c.cloud_alpha);
    EXPECT_EQ(s.colors.city_col.has_value(), c.town);
    EXPECT_EQ(s.colors.leaf_cols.size(), c.dark ? 3u : 4u);
    // A leaf keeps an index into the palette, not a colour, so an index beyond a dark theme's
    // three entries would read past the end.
    for (const Leaf& l : s.leaves) EXPECT_LT(l.col, static_cast<int>(s.colors.leaf_cols.size()));
  }
  EXPECT_EQ(SkyScene("medina_nuit").colors.cat_cols[0], QColor("#0B1621")) << "night keeps dark cats";
  EXPECT_EQ(SkyScene("medina_clair").colors.top, QColor("#BFDDF2"));
  const SkyScene prestige("prestige_blanc"), light("clair");
  EXPECT_EQ(prestige.colors.hill_cols[2], QColor("#C9AD66"));
  EXPECT_EQ(prestige.colors.cat_cols[0], light.colors.cat_cols[0]);
  EXPECT_EQ(prestige.colors.mountain_col, light.colors.mountain_col);
}

TEST(SkyConstruction, FramedSkyHasItsOwnCounts) {
  SkyScene s("clair", true);
  EXPECT_EQ(s.clouds.size(), 6u);
  EXPECT_EQ(s.leaves.size(), 7u);
  EXPECT_DOUBLE_EQ(s.walker.x, 0.55);
  EXPECT_EQ(s.walk_hill(), 1);
  // The two reductions multiply: 0.7 for the town and 0.55 for the frame give 0.5005.
  EXPECT_NEAR(SkyScene("medina_clair", true).cat_scale, 1.3 * 0.7 * 0.55, 1e-12);
}

TEST(SkyConstruction, FlockOfOneDrawsSixNumbers) {
  Mt19937 a(99), b(99);
  const std::vector<Bird> one = SkyScene::new_flock(a, 1);
  ASSERT_EQ(one.size(), 1u);
  // The second generator skips six draws by hand. If new_flock drew more or fewer, everything
  // taken from the same generator afterwards would shift.
  for (int i = 0; i < 6; ++i) b.real();
  EXPECT_EQ(a.next(), b.next());

  Mt19937 r(5);
  // A count of 0 asks for a random flock of 3 to 6. Followers start behind the leader's -0.04, the
  // first at -0.075, and alternate 0.045 above and below it.
  const std::vector<Bird> v = SkyScene::new_flock(r, 0);
  ASSERT_GE(v.size(), 3u);
  ASSERT_LE(v.size(), 6u);
  EXPECT_DOUBLE_EQ(v[1].x, -0.075);
  EXPECT_NEAR(v[1].y, v[0].y - 0.045, 1e-12);
  EXPECT_NEAR(v[2].y, v[0].y + 0.045, 1e-12);
}

TEST(SkyConstruction, LaterLeavesEnterFromTheLeft) {
  Sky k;
  for (int i = 0; i < 50; ++i) {
    // Leaves made after construction start between -0.12 and -0.03 of the width, left of the
    // visible sky, so they drift in rather than pop up.
    const Leaf l = k.s.new_leaf();
    EXPECT_LT(l.x, -0.03 + 1e-12);
    EXPECT_GE(l.x, -0.12);
  }
}

// ---------------------------------------------------------------- frame and sky step

TEST(SkyFrame, FirstFrameAndEconomySwitch) {
  Sky k;
  EXPECT_TRUE(k.s.advance(DT)) << "the first frame repaints everything";
  EXPECT_FALSE(k.s.advance(DT));
  // The braces give x as a fraction of the width, y in pixels, then motion values starting with
  // the sideways speed, and at the end 14 s of life and 3 bats.
  k.s.ball = Ball{0.5, 100, 0, 0, 0, 14, 3};
  k.s.last_rects = {QRect(0, 0, 5, 5)};
  k.eco = true;
  // The frame that notices the switch drops the ball, the birds and the stored rectangles, and
  // asks for a full repaint that wipes them from the screen.
  EXPECT_TRUE(k.s.advance(DT));
  EXPECT_FALSE(k.s.ball.has_value());
  EXPECT_TRUE(k.s.flock.empty());
  EXPECT_TRUE(k.s.last_rects.empty());
  const double cloud = k.s.clouds[0].x, walker = k.s.walker.x;
  k.s.advance(DT);
  EXPECT_EQ(k.s.clouds[0].x, cloud) << "the sky stands still";
  EXPECT_EQ(k.s.walker.x, walker);
  // Without a wait the next frame could start a new flock at once; 5 s keeps the sky empty long
  // enough to see that leaving economy mode does not bring the birds straight back.
  k.s.flock_wait = 5;
  k.eco = false;
  EXPECT_TRUE(k.s.advance(DT));
  EXPECT_TRUE(k.s.flock.empty()) << "birds come back only after the wait";
  EXPECT_FALSE(k.s.ball.has_value());
  EXPECT_NE(k.s.clouds[0].x, cloud);
}

TEST(SkyFrame, HeartsRiseAndDieAtZero) {
  Sky k;
  // The fields are x, y, sideways speed and life. The first heart's life equals one frame, so it
  // reaches exactly 0 and must go; the second rises 26 pixels a second and drifts left by 5.
  k.s.hearts = {{10, 100, 5, DT}, {20, 100, -5, 1.0}};
  k.s.advance(DT);
  ASSERT_EQ(k.s.hearts.size(), 1u);
  EXPECT_NEAR(k.s.hearts[0].y, 100 - 26 * DT, 1e-9);
  EXPECT_NEAR(k.s.hearts[0].x, 20 - 5 * DT, 1e-9);
}

TEST(SkyFrame, SadWalkerLooksDownAheadAndBlinkLosesItsFrame) {
  Sky k;
  k.s.mouse = QPointF(900, 100);
  k.s.walker.sad = 3;
  k.s.walker.dir = -1;
  k.s.sitter.next_blink = 0.01;
  k.s.advance(1.0);  // k = min(1, dt * 3.5) = 1: the gaze reaches its target
  // Sadness overrides the pointer set above: the gaze is 0.35 ahead in the walking direction, here
  // to the left, and 0.9 down.
  EXPECT_NEAR(k.s.gaze_walker.x, -0.35, 1e-12);
  EXPECT_NEAR(k.s.gaze_walker.y, 0.9, 1e-12);
  Sky m;
  m.s.sitter.next_blink = 0.01;
  m.s.advance(DT);
  // The blink starts at 0.16 s and loses time in the very frame that starts it, leaving 0.16 -
  // 0.066 = 0.094.
  EXPECT_NEAR(m.s.sitter.blink, 0.16 - DT, 1e-12);
  EXPECT_GE(m.s.sitter.next_blink, 2.5);
}

TEST(SkyStep, CloudsLeavesAndFlockBounds) {
  Sky k;
  // A cloud is x, y, size and speed. The first does not move and sits on the limit; the second
  // needs only 0.0001 to pass it and then starts again at -0.25.
  k.s.clouds = {{1.15, 0.3, 1, 0}, {1.1499, 0.3, 1.0, 26}};
  k.s.leaves = {{1.08, 0.5, 0, 0, 0, 0, 6, 0, 0}, {0.5, 0.96, 0, 0, 0, 0, 6, 0, 0}};
  k.s.t = 0;
  // No sway at t = 0 with ph = 0 for the first leaf: sin(0) = 0.
  k.s.step_sky(DT, DT * SPEED, 1000);
  EXPECT_DOUBLE_EQ(k.s.clouds[0].x, 1.15) << "exactly on the bound stays";
  EXPECT_DOUBLE_EQ(k.s.clouds[1].x, -0.25);
  EXPECT_DOUBLE_EQ(k.s.leaves[0].x, 1.08);
  EXPECT_LT(k.s.leaves[1].x, 0) << "a leaf below its band is replaced by one from the left";
  ASSERT_EQ(k.s.leaves.size(), 2u);

  // The first bird is far out at 1.2 while the second hangs at 1.0 without speed. The flock is
  // removed as a whole, once its last bird has left too, and only then is the next wait drawn.
  k.s.flock = {{1.2, 0.2, 0.05, 5, 0, 8}, {1.0, 0.2, 0.0, 5, 0, 8}};
  k.s.step_sky(DT, DT * SPEED, 1000);
  EXPECT_EQ(k.s.flock.size(), 2u) << "a straggler keeps the flock";
  k.s.flock[1].x = 1.07;
  k.s.step_sky(DT, DT * SPEED, 1000);
  EXPECT_TRUE(k.s.flock.empty());
  EXPECT_GE(k.s.flock_wait, 5);
  k.s.flock_wait = DT;
  k.s.step_sky(DT, DT * SPEED, 1000);
  EXPECT_EQ(k.s.flock.size(), 1u) << "a wait reaching exactly 0 starts a flock";

  // A dark sky does not even count the wait down, so no flock can fall due there.
  Sky night("sombre");
  night.s.flock_wait = 0.5;
  night.s.step_sky(DT, DT * SPEED, 1000);
  EXPECT_TRUE(night.s.flock.empty());
  EXPECT_EQ(night.s.flock_wait, 0.5);
}

// ---------------------------------------------------------------- lag watch

TEST(SkyLag, ThreeSlowWindowsQueueOneOffer) {
  Sky k;
  int offers = 0;
  bool asked = false;
  k.s.offer_eco = [&] { ++offers; };
  k.s.lag_asked_source = [&] { return asked; };
  double now = 100;
  auto slow_window = [&] {  // 4 s of 0.25 s frames: almost four nominal periods each
    for (int i = 0; i < 16; ++i) k.s.watch_lag(now += 0.25, DT);
  };
  k.s.watch_lag(now, DT);
  // A duration needs two times, so after a start or a reset one call merely records the clock.
  EXPECT_EQ(k.s.lag.n, 0) << "the first frame only starts a window";
  slow_window();
  slow_window();
  // Three windows of 16 * 0.25 = 4 s end 12 s after the first frame. The count is already enough,
  // but the offer is held back until 15 s have passed; the fourth window, at 16 s, releases it and
  // clears the count.
  slow_window();
  EXPECT_EQ(k.s.lag.bad, 3);
  EXPECT_EQ(offers, 0) << "not 15 s after the first frame yet";
  slow_window();
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(k.s.lag.bad, 0);

  // A pause between slow windows keeps the count; the paused time is not measured.
  auto pause = [&] {
    // Resetting the last time is how a pause is reported. Without it, the 1000 s jump would be
    // taken for one enormous frame.
    k.s.lag.last.reset();
    now += 1000;
    k.s.watch_lag(now, DT);
  };
  pause();
  slow_window();
  pause();
  slow_window();
  EXPECT_EQ(offers, 1);
  slow_window();
  EXPECT_EQ(offers, 2);

  // Once the question has been asked, the watch stops measuring altogether, which is why the last
  // time is empty afterwards.
  asked = true;
  for (int i = 0; i < 10; ++i) slow_window();
  EXPECT_EQ(offers, 2);
  EXPECT_FALSE(k.s.lag.last.has_value());
}

TEST(SkyLag, StallCountsFourPeriodsAndFastWindowResets) {
  Sky k;
  k.s.watch_lag(0, DT);
  // The window ends by the clock, so a single 10 s frame closes it, although its measured length
  // is capped at 4 * 0.066 = 0.264 s. That is still slow, so the bad count rises to 1.
  k.s.watch_lag(10, DT);
  EXPECT_NEAR(k.s.lag.total, 0, 1e-12) << "the window was judged and restarted";
  EXPECT_EQ(k.s.lag.bad, 1);
  k.s.watch_lag(10.1, DT);
  k.s.watch_lag(13.1, DT);
  // The 3 s stall is capped in the same way, giving 0.1 + 0.264 = 0.364. Only 3.1 s have passed
  // since the restart at 10, so the window is still open.
  EXPECT_NEAR(k.s.lag.total, 0.1 + 4 * DT, 1e-12);
  for (double t = 13.1; t < 18; t += DT) k.s.watch_lag(t, DT);
  EXPECT_EQ(k.s.lag.bad, 0);
  k.eco = true;
  k.s.watch_lag(20, DT);
  EXPECT_FALSE(k.s.lag.last.has_value());
}

// ---------------------------------------------------------------- walking

TEST(SkyWalk, CatsAndRangeTurnOnlyBeyondAndAway) {
  Sky k;
  EXPECT_EQ(k.s.cats(), (std::vector<Cat>{Cat::walker, Cat::sitter}));
  k.eco = true;
  EXPECT_EQ(k.s.cats(), (std::vector<Cat>{Cat::sitter}));
  k.eco = false;
  EXPECT_EQ(k.s.walk_range(), (std::pair{0.08, 0.34}));
  EXPECT_EQ(k.s.walk_hill(), 2);

  struct Case {
    double x;
    int dir;
    bool turns;
  };
  // The limits are exclusive: 0.34 is still inside. A cat beyond a limit but already heading back
  // must not turn, or it would flip on each frame and stay stuck outside.
  for (const Case& c : {Case{0.34, 1, false}, Case{0.35, 1, true}, Case{0.35, -1, false},
                        Case{0.07, -1, true}, Case{0.07, 1, false}, Case{0.5, 1, true}}) {
    SCOPED_TRACE(c.x);
    Sky m;
    m.s.walker.x = c.x;
    m.s.walker.dir = c.dir;
    m.s.walker.face = c.dir;
    m.s.step_walker(DT, 1000);
    EXPECT_EQ(m.s.walker.dir, c.turns ? -c.dir : c.dir);
    if (c.turns) {
      EXPECT_GE(m.s.walker.pause, 2);
      EXPECT_LE(m.s.walker.v, 0.25) << "the turn slows it in the same frame";
    }
  }
}

TEST(SkyWalk, JumpFreezesThePauseAndTurnTakesSixTenths) {
  Sky k;
  k.s.walker.pause = 1.0;
  k.s.walker.jump = 0.5;
  k.s.step_walker(DT, 1000);
  EXPECT_EQ(k.s.walker.pause, 1.0);
  k.s.walker.jump = 0;
  k.s.walker.dir = -1;
  int frames = 0;
  // The face moves from 1 to -1, a distance of 2, in 0.6 s, so a 0.05 s frame covers one sixth.
  // The frame limit ends the loop if the turn never completes.
  while (k.s.walker.face > -1 && frames < 100) {
    k.s.step_walker(0.05, 1000);
    ++frames;
  }
  EXPECT_EQ(frames, 12) << "0.6 s at 0.05 s a frame";
}

// ---------------------------------------------------------------- the visit

TEST(SkyVisit, RefusalsFadeStayAndDeparture) {
  Sky k;
  EXPECT_FALSE(k.s.start_visit(a_cat(), "Coucou")) << "no cat of the student's";
  k.s.set_pet(a_cat());
  ASSERT_TRUE(k.s.start_visit(a_cat(), "Coucou"));
  EXPECT_FALSE(k.s.start_visit(a_cat(), "Encore")) << "one visit at a time";
  ASSERT_EQ(k.s.hearts.size(), 5u);
  for (const Heart& h : k.s.hearts) {
    EXPECT_GE(h.life, 1.1);
    EXPECT_LE(h.life, 1.8);
  }
  EXPECT_EQ(k.s.visit_alpha(), 0.0);
  // The times trace a 1.2 s fade in, 40 s at full strength and a 1.5 s fade out ending at 42.7 s.
  // At 41.95 half of the fade out has passed, hence 0.5.
  for (auto [t, alpha] :
       {std::pair{0.6, 0.5}, {1.2, 1.0}, {41.2, 1.0}, {41.95, 0.5}, {42.7, 0.0}, {42.75, 0.0}}) {
    k.s.visitor->t = t;
    EXPECT_NEAR(k.s.visit_alpha(), alpha, 1e-9) << t;
  }
  k.s.visitor->t = 0;
  int frames = 0;
  bool full = false;
  while (k.s.visitor && frames < 1000) {
    // full is overwritten on each pass, so after the loop it holds the answer of the frame in
    // which the visitor left.
    full = k.s.advance(DT);
    ++frames;
  }
  // The alpha reaches 0 at frame 647, since 647 * 0.066 = 42.702, and the visitor is removed two
  // frames later. It is thus fully faded before it disappears from the scene.
  EXPECT_EQ(frames, 649);
  EXPECT_TRUE(full) << "the departure repaints everything";
  EXPECT_EQ(k.s.visit_alpha(), 0.0);
}

TEST(SkyVisit, EconomyKeepsTheVisitGoing) {
  Sky k;
  k.s.set_pet(a_cat());
  ASSERT_TRUE(k.s.start_visit(a_cat(), ""));
  k.eco = true;
  k.s.advance(DT);
  // Economy mode stops the sky and the walker, yet the visit's clock and the greeting hop still
  // run; otherwise the visitor would stay for good.
  EXPECT_NEAR(k.s.visitor->t, DT, 1e-12);
  EXPECT_NEAR(k.s.visitor->jump, JUMP - DT, 1e-12);
}

// ---------------------------------------------------------------- positions and hit boxes

TEST(SkyCats, PositionsWithAHop) {
  Sky k;
  const double x = 0.2 * 1000;
  // The feet stand one pixel below the hill's curve, and a hop lifts them from there: 16 pixels
  // with 0.3 s of jump left.
  EXPECT_EQ(k.s.cat_pos(Cat::walker), QPointF(x, hill_y(2, x, 1000, 600) + 1));
  k.s.walker.jump = 0.3;
  EXPECT_NEAR(k.s.cat_pos(Cat::walker).y(), hill_y(2, x, 1000, 600) + 1 - 16, 1e-9);
  EXPECT_EQ(k.s.cat_pos(Cat::visitor), k.s.cat_pos(Cat::sitter)) << "no visit: the sitting cat";
  SkyScene framed("clair", true);
  framed.set_size(1000, 600);
  EXPECT_NEAR(framed.cat_pos(Cat::walker).y(), hill_y(1, 550, 1000, 600) + 1, 1e-9);
}

TEST(SkyCats, HitBoxesEdgesAndEconomy) {
  Sky k;
  const QPointF w = k.s.cat_pos(Cat::walker), s = k.s.cat_pos(Cat::sitter);
  // The boxes fit the cat's size times the scale 1.3 plus a margin of 4: sideways 16 * 1.3 + 4 =
  // 24.8 for the walker and 11 * 1.3 + 4 = 18.3 for the sitter. They are measured from the feet,
  // so below them only the margin counts.
  EXPECT_EQ(k.s.cat_at(w + QPointF(24.8, 4)), Cat::walker) << "the edge is a hit";
  EXPECT_EQ(k.s.cat_at(w + QPointF(-24.8, -35.2)), Cat::walker);
  EXPECT_EQ(k.s.cat_at(w + QPointF(24.9, 0)), std::nullopt);
  EXPECT_EQ(k.s.cat_at(w + QPointF(0, 4.1)), std::nullopt);
  EXPECT_EQ(k.s.cat_at(s + QPointF(18.3, -44.3)), Cat::sitter);
  EXPECT_EQ(k.s.cat_at(s + QPointF(18.4, 0)), std::nullopt);
  k.s.set_pet(a_cat());
  k.s.visitor = VisitorState{};
  EXPECT_EQ(k.s.cat_at(k.s.cat_pos(Cat::visitor)), Cat::visitor);
  k.eco = true;
  // The walker is not among the cats in economy mode, so a click on its old place must find
  // nothing.
  EXPECT_EQ(k.s.cat_at(w), std::nullopt);
}

// ---------------------------------------------------------------- curiosity and gaze

TEST(SkyGaze, LookTargets) {
  Sky k;
  auto near = [](Gaze g, double x, double y) { return std::abs(g.x - x) < 1e-9 && std::abs(g.y - y) < 1e-9; };
  EXPECT_TRUE(near(k.s.look(100, 100), 0, 0));
  k.s.mouse = QPointF(200, 100);
  // The gaze is a direction whose strength drops with distance: full at 100 and 260 pixels, half
  // at 1040. A pointer exactly on the eyes has no direction and gives zero instead of a division
  // by zero.
  EXPECT_TRUE(near(k.s.look(100, 100), 1, 0));
  k.s.mouse = QPointF(1140, 100);
  EXPECT_TRUE(near(k.s.look(100, 100), 0.5, 0));
  k.s.mouse = QPointF(100, 360);
  EXPECT_TRUE(near(k.s.look(100, 100), 0, 1));
  k.s.mouse = QPointF(100, 100);
  EXPECT_TRUE(near(k.s.look(100, 100), 0, 0));
  k.s.ball = Ball{0.2, 100, 0, 0, 0, 14, 3};  // at (200, 100): the ball wins over the pointer
  k.s.mouse = QPointF(100, 300);
  EXPECT_TRUE(near(k.s.look(100, 100), 1, 0));
}

TEST(SkyGaze, CuriosityBoxAndTurningRound) {
  Sky k;
  const QPointF f = k.s.cat_pos(Cat::walker);
  k.s.mouse = f + QPointF(119, -99);
  EXPECT_TRUE(k.s.curious(1000, DT));
  k.s.walker.turn_wait = 0.5;
  // The box ends before 120 pixels sideways. Leaving it also clears the time already waited, so a
  // later visit of the pointer starts the count anew.
  k.s.mouse = f + QPointF(120, 0);
  EXPECT_FALSE(k.s.curious(1000, DT));
  EXPECT_EQ(k.s.walker.turn_wait, 0.0);

  k.s.mouse = f + QPointF(-20, -10);  // behind a cat walking right
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(k.s.curious(1000, DT));
  // Twelve frames add up to 12 * 0.066 = 0.792 s, just short of turning; the thirteenth brings
  // 0.858 and the cat turns round.
  EXPECT_NEAR(k.s.walker.turn_wait, 0.792, 1e-9);
  EXPECT_EQ(k.s.walker.dir, 1);
  k.s.curious(1000, DT);
  EXPECT_EQ(k.s.walker.dir, -1);
  EXPECT_EQ(k.s.walker.turn_wait, 0.0);

  // The cat now faces left, so 10 pixels to the right is behind it. An offset that small is still
  // treated as overhead, or the cat would keep turning under a resting pointer.
  k.s.mouse = f + QPointF(10, -30);  // straight above: watched, never turned
  for (int i = 0; i < 30; ++i) k.s.curious(1000, DT);
  EXPECT_EQ(k.s.walker.dir, -1);
}

TEST(SkyGaze, CuriousWalkerSlowsAndEyesFollow) {
  Sky k;
  k.s.walker.v = 1.0;
  k.s.mouse = k.s.cat_pos(Cat::walker) + QPointF(60, -40);
  k.s.advance(DT);
  EXPECT_NEAR(k.s.walker.v, 1.0 - 2.5 * DT, 1e-9);
  EXPECT_GT(k.s.gaze_walker.x, 0);
  // The pointer is far to the sitter's left, but the eyes ease towards their target, so one frame
  // must not bring them all the way to -1.
  EXPECT_GT(k.s.gaze_sitter.x, -1);
}

// ---------------------------------------------------------------- the ball

TEST(SkyBall, FallBouncesAndRest) {
  Sky k;
  k.s.walker.x = 0.9;  // far from the ball
  k.s.sitter.x = 0.05;
  // The ball rests 4 pixels above the hill's curve. With no sideways speed it stays over the same
  // spot, so this height holds for the whole fall.
  const double ground = hill_y(2, 500, 1000, 600) - 4;
  k.s.ball = Ball{0.5, ground - 100, 0, 0, 0, 14, 3};
  std::vector<double> vy;
  for (int i = 0; i < 20 && k.s.ball; ++i) {
    k.s.step_ball(0.05, 1000);
    vy.push_back(k.s.ball->vy);
  }
  ASSERT_EQ(vy.size(), 20u);
  EXPECT_NEAR(vy[10], 286, 1e-9) << "still falling";
  // Speed grows by 26 a step, which is 520 a second. The twelfth step reaches 312 and passes the
  // ground, 101.4 pixels below the start against 100 available, so the ball comes back with 0.22
  // of it: -68.64. At the seventeenth step it lands again with 61.36.
  EXPECT_NEAR(vy[11], -68.64, 1e-9);
  EXPECT_NEAR(vy[16], 0.0, 1e-12) << "61.36 is not above 90: the ball stays down";
  EXPECT_DOUBLE_EQ(k.s.ball->y, ground);
}

TEST(SkyBall, ExitSidesMakeTheCatSad) {
  // One step moves the ball 100 * 0.05 = 5 pixels, or 0.005 of the width, which takes it from
  // 1.029 to 1.034 and out. The cat faces the side where it vanished and keeps the pause it had.
  for (auto [x, vx, dir] : {std::tuple{1.029, 100.0, 1}, {-0.029, -100.0, -1}}) {
    Sky k;
    k.s.walker.pause = 0.5;
    k.s.ball = Ball{x, 300, vx, 0, 0, 14, 3};
    k.s.step_ball(0.05, 1000);
    EXPECT_FALSE(k.s.ball.has_value());
    EXPECT_EQ(k.s.walker.dir, dir);
    EXPECT_EQ(k.s.walker.v, 0.0);
    EXPECT_GE(k.s.walker.sad, 3.5);
    EXPECT_LE(k.s.walker.sad, 5.0);
    EXPECT_EQ(k.s.walker.pause, 0.5);
  }
}

TEST(SkyBall, BatsSpentLifeAndEndOfLife) {
  Sky k;
  k.s.sitter.x = 0.9;
  const double ground = hill_y(2, 200, 1000, 600) - 4;
  k.s.walker.x = 0.2;
  // A single bat is left and the ball lies at the walker's feet, so this step spends it.
  k.s.ball = Ball{0.2, ground, 0, 0, 0, 14, 1};
  k.s.step_ball(0.05, 1000);
  ASSERT_TRUE(k.s.ball);
  EXPECT_EQ(k.s.ball->bats, 0);
  EXPECT_LT(k.s.ball->vy, 0) << "batted up";

  k.s.ball = Ball{0.2, ground, 2, 0, 0, 14, 0};
  k.s.step_ball(0.05, 1000);
  EXPECT_NEAR(k.s.ball->life, 1.2, 1e-12) << "a spent ball lingers at most 1.2 s";
  // A ball whose life runs out simply ends, and the walker rests for exactly 2 s.
  k.s.ball->life = 0.01;
  k.s.step_ball(0.05, 1000);
  EXPECT_FALSE(k.s.ball.has_value());
  EXPECT_EQ(k.s.walker.pause, 2.0);

  // In the air right above the cat: it waits.
  k.s.ball = Ball{0.2, ground - 50, 0, 0, 0, 14, 3};
  k.s.step_ball(0.05, 1000);
  EXPECT_EQ(k.s.ball->bats, 3);
}

TEST(SkyBall, SittingCatSendsItBackOnce) {
  Sky k;
  k.s.walker.x = 0.05;
  k.s.sitter.next_blink = 3;
  k.s.ball = Ball{0.81, 300, 100, 0, 0, 14, 3};  // rolling right into the cat at 830
  k.s.step_ball(0.05, 1000);
  // The ball would reach 815 pixels, within 30 of the cat at 830, so it is set back to 800 and
  // returns with 0.6 of its speed. Setting next_blink to 0 makes the cat blink at it straight
  // away.
  EXPECT_NEAR(k.s.ball->vx, -60, 1e-9);
  EXPECT_NEAR(k.s.ball->x, 0.8, 1e-12);
  EXPECT_EQ(k.s.sitter.next_blink, 0.0);
  k.s.sitter.next_blink = 3;
  // The ball is put back inside the cat's reach but now rolls left. Without the check on direction
  // it would be reversed again and stick to the cat.
  k.s.ball->x = 0.81;
  k.s.step_ball(0.05, 1000);
  EXPECT_EQ(k.s.sitter.next_blink, 3) << "moving away: not bounced again";
}

TEST(SkyBall, ChaserStopsShortOfTheSittingCat) {
  Sky k;
  k.s.sitter.x = 0.5;
  k.s.walker.x = 0.44;  // 60 px left of the sitting cat
  k.s.walker.v = 1;
  k.s.ball = Ball{0.9, 100, 0, 0, 0, 14, 3};
  // The step would leave 500 - 447.6 = 52.4 pixels between the cats, less than the 56 required, so
  // it is not taken at all and the speed drops to 0.
  k.s.step_ball(0.2, 1000);  // 38 * 0.2 = 7.6 px: within 56 px
  EXPECT_EQ(k.s.walker.x, 0.44);
  EXPECT_EQ(k.s.walker.v, 0.0);
}

// ---------------------------------------------------------------- clicks

TEST(SkyPress, EveryClickCase) {
  Sky k;
  k.s.set_pet(a_cat());

  // Walking cat in mid-air: no new hop, four hearts at its lifted height.
  k.s.walker.jump = 0.3;
  k.s.walker.sad = 2;
  PressResult r = k.s.press_at(k.s.cat_pos(Cat::walker) + QPointF(0, -10));
  EXPECT_EQ(r.cat, Cat::walker);
  EXPECT_EQ(k.s.walker.jump, 0.3);
  EXPECT_EQ(k.s.walker.sad, 0.0);
  ASSERT_EQ(k.s.hearts.size(), 4u);
  // Hearts start around the head, 30 * 1.3 = 39 pixels above the feet, with up to 4 pixels of
  // scatter downwards. cat_pos includes the hop, so they follow a cat in mid-air.
  for (const Heart& h : k.s.hearts) EXPECT_LE(h.y, k.s.cat_pos(Cat::walker).y() - 30 * 1.3 + 4);
  EXPECT_FALSE(r.open_pet);

  // The student's cat hops and asks for the pet window.
  k.s.hearts.clear();
  r = k.s.press_at(k.s.cat_pos(Cat::sitter) + QPointF(0, -10));
  EXPECT_EQ(r.cat, Cat::sitter);
  EXPECT_TRUE(r.open_pet);
  EXPECT_EQ(k.s.sitter.jump, JUMP);
  EXPECT_EQ(k.s.hearts.size(), 4u);

  // The visitor hops again from the start and says its message again, three hearts.
  k.s.hearts.clear();
  ASSERT_TRUE(k.s.start_visit(a_cat(), "Miaou de Léa"));
  // The visit's arrival made five hearts of its own, which would spoil the count after the click.
  k.s.hearts.clear();
  k.s.visitor->jump = 0.2;
  r = k.s.press_at(k.s.cat_pos(Cat::visitor) + QPointF(0, -5));
  EXPECT_EQ(r.cat, Cat::visitor);
  EXPECT_EQ(k.s.visitor->jump, JUMP);
  EXPECT_EQ(r.toast, std::optional<std::string>("Miaou de Léa"));
  EXPECT_EQ(k.s.hearts.size(), 3u);
  k.s.visitor->text.clear();
  // An empty message gives no toast at all rather than an empty one.
  EXPECT_FALSE(k.s.press_at(k.s.cat_pos(Cat::visitor) + QPointF(0, -5)).toast.has_value());

  // Empty sky throws a ball, clamped to 5 % of the width and 60 % of the height.
  r = k.s.press_at(QPointF(10, 590));
  EXPECT_TRUE(r.ball);
  ASSERT_TRUE(k.s.ball);
  EXPECT_DOUBLE_EQ(k.s.ball->x, 0.05);
  EXPECT_DOUBLE_EQ(k.s.ball->y, 360);
  EXPECT_EQ(k.s.ball->bats, 3);
  EXPECT_LT(k.s.ball->vy, -29);
  // The ball in play is marked as spent with little life left, to prove that a new throw replaces
  // it completely instead of just moving it.
  k.s.ball->bats = 0;
  k.s.ball->life = 3;
  k.s.press_at(QPointF(500, 100));
  EXPECT_DOUBLE_EQ(k.s.ball->x, 0.5) << "a fresh ball from the new point";
  EXPECT_EQ(k.s.ball->bats, 3);
  EXPECT_EQ(k.s.ball->life, 14.0);
}

TEST(SkyPress, EconomyAndStoppedTimerMakeNothingThatMoves) {
  Sky k;
  k.eco = true;
  EXPECT_FALSE(k.s.press_at(QPointF(500, 100)).ball);
  EXPECT_FALSE(k.s.ball.has_value());
  EXPECT_TRUE(k.s.press_at(k.s.cat_pos(Cat::sitter) + QPointF(0, -10)).open_pet);
  // A click in economy mode still makes hearts, because hearts are stepped and repainted in that
  // mode too.
  EXPECT_EQ(k.s.hearts.size(), 4u);

  Sky still;
  still.s.hearts.clear();
  // The second argument says whether the frame timer runs. With it stopped, nothing would move or
  // remove a ball or a heart, so neither is created.
  EXPECT_FALSE(still.s.press_at(QPointF(500, 100), false).ball);
  EXPECT_FALSE(still.s.ball.has_value());
  const PressResult r = still.s.press_at(still.s.cat_pos(Cat::sitter) + QPointF(0, -10), false);
  EXPECT_TRUE(r.open_pet) << "the pet window opens all the same";
  EXPECT_TRUE(still.s.hearts.empty());
}

// ---------------------------------------------------------------- repaint

TEST(SkyRepaint, MovingRectangles) {
  Sky k;
  k.s.clouds = {{0, 0.5, 1, 10}};
  k.s.leaves.clear();
  k.s.flock.clear();
  k.s.hearts = {{10.4, 20.6, 0, 1}};
  std::vector<QRect> r = k.s.moving_rects(1000, 600);
  // Sky things come first and the cats last, and other tests rely on front() being the cloud or
  // the leaf.
  ASSERT_EQ(r.size(), 4u);  // cloud, heart, walker, sitter
  EXPECT_EQ(r[0], QRect(-71, 261, 146, 70)) << "the outline's box and its edge";
  EXPECT_EQ(r[1], QRect(0, 10, 21, 21));
  const QPointF f = k.s.cat_pos(Cat::walker);
  EXPECT_EQ(r[2], QRectF(f.x() - 40.56, f.y() - 59.28, 81.12, 67.08).toAlignedRect());

  k.s.ball = Ball{0.5, 100, 0, 0, 0, 14, 3};
  k.s.set_pet(a_cat());
  ASSERT_TRUE(k.s.start_visit(a_cat(), ""));
  // One cloud, one old heart plus five from the visit, one ball and three cats.
  EXPECT_EQ(k.s.moving_rects(1000, 600).size(), 1u + 6u + 1u + 3u);
  k.eco = true;
  // The mode was switched without a call to advance(), which would have dropped the ball, so the
  // test removes it by hand.
  k.s.ball.reset();
  r = k.s.moving_rects(1000, 600);
  EXPECT_EQ(r.size(), 6u + 2u) << "hearts, the sitting cat and the visitor only";
}

// A cloud is drawn on whole pixels: a frame in which it moved by less than one leaves it out of
// the repaint, the frame that takes it onto the next pixel repaints it, and the next still frame
// leaves it out again.
TEST(SkyRepaint, ACloudIsRepaintedOnlyWhenItReachesAnotherPixel) {
  struct Case {
    const char* what;
    double px;  // how far the cloud goes, in device pixels
    bool repainted;
  };
  // The rows build on each other. In device pixels the cloud is 0.3, 0.6, 0.7 and 1.7 past its
  // start, which rounds to 0, 1, 1 and 2, so the second and fourth rows repaint.
  const Case cases[] = {
      {"a third of a pixel", 0.3, false},
      {"past the half pixel", 0.3, true},
      {"a tenth more", 0.1, false},
      {"a whole pixel", 1.0, true},
  };
  for (double dpr : {1.0, 2.0}) {
    Sky k;
    k.s.clouds = {{0.3, 0.3, 1, 10}};  // its box spans x 229 to 374 at 1000 px, y 141 to 210
    k.s.leaves.clear();
    k.s.flock.clear();
    // This first call stores the starting places; without it the first row would have no previous
    // frame to compare with.
    k.s.frame_region(k.s.moving_rects(1000, 600, dpr), {}, dpr);
    for (const Case& c : cases) {
      SCOPED_TRACE(dpr);
      k.s.clouds[0].x += c.px / dpr / 1000;
      const QRect now = k.s.moving_rects(1000, 600, dpr).front();
      const QRegion r = k.s.frame_region(k.s.moving_rects(1000, 600, dpr), {}, dpr);
      EXPECT_EQ(r.intersects(now), c.repainted) << c.what;
    }
  }
}

// A leaf that drifted a pixel is repainted as one rectangle holding both its places, not as the
// bands their union would make; two far apart stay two.
TEST(SkyRepaint, AThingThatMovedALittleIsOneRectangle) {
  struct Case {
    const char* what;
    double dx, dy;  // pixels
    int rects;
  };
  const Case cases[] = {{"a pixel", 1.0, 0.7, 1}, {"far on", 200.0, 90.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sky k;
    k.s.clouds.clear();
    k.s.flock.clear();
    k.s.leaves = {Leaf{.x = 0.5, .y = 0.5, .s = 7}};
    // With false as the last argument the cats add no rectangles, so the region's count below
    // belongs to the leaf alone.
    const QRect was = k.s.moving_rects(1000, 600, 1.0, false).front();
    k.s.frame_region(k.s.moving_rects(1000, 600, 1.0, false), {});
    k.s.leaves[0].x += c.dx / 1000;
    k.s.leaves[0].y += c.dy / 600;
    const QRect now = k.s.moving_rects(1000, 600, 1.0, false).front();
    const QRegion r = k.s.frame_region(k.s.moving_rects(1000, 600, 1.0, false), {});
    EXPECT_EQ(r.rectCount(), c.rects);
    EXPECT_EQ(r.intersected(was), QRegion(was));
    EXPECT_EQ(r.intersected(now), QRegion(now));
  }
}

// A cloud's moving rectangle holds every pixel its sprite changes, whatever its size, its place
// between two pixels and the screen's pixel ratio.
TEST(SkyRepaint, ACloudPaintsNothingOutsideItsMovingRectangle) {
  SkyPainter painter(sky_colours("clair"), false, CAT_SCALE);
  for (double dpr : {1.0, 2.0})
    for (double s : {0.6, 0.97, 1.25})
      for (double x : {0.3011, 0.5537}) {
        Sky k;
        k.s.clouds = {{x, 0.3, s, 10}};
        const QRect box = k.s.moving_rects(600, 400, dpr).front();
        SkyFrameInput in;
        in.w = 600;
        in.h = 400;
        in.dpr = dpr;
        const auto frame = [&] {
          QImage img(int(600 * dpr), int(400 * dpr), QImage::Format_ARGB32_Premultiplied);
          img.setDevicePixelRatio(dpr);
          img.fill(Qt::transparent);
          painter.paint(img, in);
          return img;
        };
        const QImage bare = frame();
        // The painter gets the position already rounded to device pixels, the same place the
        // moving rectangle is meant for.
        in.clouds = {{cloud_x_on_pixels(x, 600, dpr), 0.3, s}};
        const QImage with = frame();
        const QRect device_box(box.topLeft() * dpr, box.size() * dpr);
        int inside = 0, outside = 0;
        for (int py = 0; py < with.height(); ++py)
          for (int px = 0; px < with.width(); ++px)
            if (with.pixel(px, py) != bare.pixel(px, py)) ++(device_box.contains(px, py) ? inside : outside);
        // Changed pixels inside the box prove that the cloud was painted; otherwise the check for
        // none outside would pass on two empty pictures.
        EXPECT_GT(inside, 0) << dpr << " " << s << " " << x;
        EXPECT_EQ(outside, 0) << dpr << " " << s << " " << x;
      }
}

// A cloud that goes a few device pixels on has only its rim repainted: every pixel the move
// changes lies in the frame's region, which is much smaller than its box.
TEST(SkyRepaint, ACloudsShortMoveRepaintsItsRimAndAllItChanged) {
  SkyPainter painter(sky_colours("clair"), false, CAT_SCALE);
  struct Case {
    double dpr, s, x;
    int shift;  // device pixels
    int most;   // rectangles of the region
  };
  const Case cases[] = {{1.0, 0.6, 0.3011, 1, 14},  {1.0, 1.25, 0.5537, 1, 24}, {1.0, 0.97, 0.41, 3, 21},
                        {2.0, 0.97, 0.3011, 1, 64}, {2.0, 1.25, 0.5537, 2, 76}, {1.5, 0.8, 0.47, 1, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dpr << " " << c.s << " " << c.x << " " << c.shift);
    Sky k;
    k.s.set_size(600, 400);
    k.s.clouds = {{c.x, 0.3, c.s, 10}};
    k.s.leaves.clear();
    k.s.flock.clear();
    const auto frame = [&] {
      SkyFrameInput in;
      in.w = 600;
      in.h = 400;
      in.dpr = c.dpr;
      in.clouds = {{cloud_x_on_pixels(k.s.clouds[0].x, 600, c.dpr), 0.3, c.s}};
      QImage img(int(std::ceil(600 * c.dpr)), int(std::ceil(400 * c.dpr)),
                 QImage::Format_ARGB32_Premultiplied);
      img.setDevicePixelRatio(c.dpr);
      img.fill(Qt::transparent);
      painter.paint(img, in);
      return img;
    };
    k.s.frame_region(k.s.moving_rects(600, 400, c.dpr), {}, c.dpr);
    const QImage before = frame();
    const QRect box = k.s.moving_rects(600, 400, c.dpr).front();
    // The start is rounded first, so the shift is a whole number of device pixels: at ratio 2 and
    // width 600, one pixel is 1 / 1200 of the width.
    k.s.clouds[0].x = cloud_x_on_pixels(k.s.clouds[0].x, 600, c.dpr) + c.shift / (600 * c.dpr);
    const QImage after = frame();
    const QRegion r = k.s.frame_region(k.s.moving_rects(600, 400, c.dpr), {}, c.dpr);
    int changed = 0, missed = 0;
    for (int py = 0; py < after.height(); ++py)
      for (int px = 0; px < after.width(); ++px)
        if (after.pixel(px, py) != before.pixel(px, py)) {
          ++changed;
          // Dividing by the ratio and cutting off the fraction finds the logical pixel that holds
          // this device pixel, since regions are kept in logical units.
          missed += !r.contains(QPoint(int(px / c.dpr), int(py / c.dpr)));
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(missed, 0);
    long area = 0;
    // Cutting the region to the cloud's box leaves the cats out of the area. The rectangle count
    // further down is taken on the uncut region and includes them.
    for (const QRect& q : r& box) area += long(q.width()) * q.height();
    EXPECT_LT(area, long(box.width()) * box.height() / 2) << "the rim, not the box";
    // In a few tall rectangles: each costs the repaint on its own.
    EXPECT_LE(r.rectCount(), c.most) << "the rim's rectangles";
  }
}

TEST(SkyRepaint, RegionSparesCardInteriorsButNotTheirCorners) {
  Sky k;
  const QRect card(100, 100, 300, 200);
  const std::vector<QRect> moving = {QRect(90, 90, 400, 300)};
  k.s.last_rects = {QRect(600, 0, 10, 10)};
  const QRegion region = k.s.frame_region(moving, {card});
  EXPECT_TRUE(region.contains(QPoint(605, 5))) << "the previous frame's places are repainted";
  EXPECT_TRUE(region.contains(QPoint(95, 95)));
  EXPECT_TRUE(region.contains(QPoint(100, 100))) << "corner square";
  EXPECT_TRUE(region.contains(QPoint(399, 299)));
  // The corner squares are 16 pixels wide: x from 100 to 115 is repainted and 116 already belongs
  // to the interior. The sky shows through only at a card's corners.
  EXPECT_FALSE(region.contains(QPoint(116, 100)));
  EXPECT_FALSE(region.contains(QPoint(100, 116)));
  EXPECT_FALSE(region.contains(QPoint(250, 200)));
  EXPECT_EQ(k.s.last_rects, moving);

  // Each call replaces the stored rectangles. Here the old one still reaches outside the card and
  // must be wiped; on the second call both the old and the new one lie hidden behind the card, so
  // nothing is left to paint.
  const QRegion inside = k.s.frame_region({QRect(150, 150, 20, 20)}, {card});
  EXPECT_FALSE(inside.isEmpty()) << "last frame's rectangle still shows";
  EXPECT_TRUE(k.s.frame_region({QRect(150, 150, 20, 20)}, {card}).isEmpty());
}

}  // namespace
}  // namespace korvane::sky
