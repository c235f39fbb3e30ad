/*
 * Checks the drawing routines for the sky's moving things: hearts, birds, the ball of wool and
 * leaves. Pure functions give the fades and sizes and are compared as numbers; the draw functions
 * paint on a transparent image whose pixels and painted bounds are then measured. Shapes are drawn
 * large, so that whole-pixel sampling can tell their parts apart.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>

#include "art/sky/paint_motion.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::clear_image;
using korvane::testing::near_colour;

TEST(MotionTest, FadesAndSizes) {
  struct Fade {
    double life, heart, ball;
  };
  // Hearts fade over their last 0.6 of life and the ball over its last 0.8, so a life of 0.3 gives
  // 0.3 / 0.6 = 0.5 and 0.3 / 0.8 = 0.375. Below zero the result stays at 0.
  for (const Fade f :
       {Fade{1.0, 1.0, 1.0}, Fade{0.8, 1.0, 1.0}, Fade{0.6, 1.0, 0.75}, Fade{0.4, 2.0 / 3, 0.5},
        Fade{0.3, 0.5, 0.375}, Fade{0.0, 0.0, 0.0}, Fade{-0.2, 0.0, 0.0}}) {
    EXPECT_NEAR(heart_alpha(f.life), f.heart, 1e-12) << f.life;
    EXPECT_NEAR(ball_alpha(f.life), f.ball, 1e-12) << f.life;
  }
  EXPECT_NEAR(ball_radius(1.3), 4.2, 1e-12);
  EXPECT_NEAR(ball_radius(0.91), 2.94, 1e-12);
  for (const auto& [rot, factor] :
       {std::pair{0.0, 1.0}, {90.0, 1.0}, {45.0, 0.55}, {135.0, 0.55}, {360.0, 1.0}}) {
    EXPECT_NEAR(leaf_width_factor(rot), factor, 1e-12) << rot;
  }
}

TEST(MotionTest, HeartFillsItsShapeAndFades) {
  QImage im = clear_image(100, 100);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  draw_hearts(p, {{.x = 30, .y = 50, .life = 1.0}, {.x = 70, .y = 50, .life = 0.3}});
  // Drawing hearts leaves the painter without a pen, so whoever strokes lines next must set one
  // first.
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  p.end();
  EXPECT_TRUE(near_colour(im.pixelColor(30, 50), QColor("#F472B6")));
  EXPECT_NEAR(im.pixelColor(70, 50).alpha(), 128, 2);
  // The copy keeps the left half, so the second heart does not widen the box. QRect::right() and
  // bottom() name the last pixel inside, hence the + 1 below.
  const QRect box = korvane::testing::painted_box(im.copy(0, 0, 50, 100));
  EXPECT_NEAR(box.left(), 30 - 3.63, 1.0);
  EXPECT_NEAR(box.right() + 1, 30 + 3.63, 1.0);
  EXPECT_NEAR(box.top(), 50 - 3.07, 1.0);
  EXPECT_NEAR(box.bottom() + 1, 50 + 3.78, 1.0);
}

TEST(MotionTest, BirdWingTipsFollowTheFlap) {
  struct Case {
    double phase;  // t·f + ph
    double tip;    // in half wingspans, downwards
  };
  for (const Case c : {Case{0, 0}, Case{std::numbers::pi / 2, -0.65}, Case{-std::numbers::pi / 2, 0.65}}) {
    QImage im = clear_image(200, 200);
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    // With time 0 and f = 1 the phase is ph itself. At a quarter turn the tip is 0.65 * 40 = 26
    // pixels up, at y = 74; the sample at x = 139 sits just inside the tip.
    Bird b{.x = 0.5, .y = 0.5, .s = 40, .ph = c.phase, .f = 1};
    draw_bird(p, b, 200, 200, 0);
    p.end();
    // The tip of the right wing, 40 px right of the body.
    EXPECT_GT(im.pixelColor(139, 100 + 40 * c.tip).alpha(), 100) << c.phase;
  }
}

TEST(MotionTest, BallRestsOnItsLineWithItsThreadOut) {
  QImage im = clear_image(200, 140);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  // The lowest point lies at 100 + 4 = 104, so with radius 42 the centre is at y = 62, the height
  // sampled first.
  draw_ball(p, Ball{.x = 0.5, .y = 100, .rot = 0, .life = 1.0}, 200,
            13);  // ten times the ordinary size: radius 42
  p.end();
  EXPECT_TRUE(near_colour(im.pixelColor(100, 62), QColor("#E85D75")));
  EXPECT_TRUE(near_colour(im.pixelColor(100, 102), QColor("#E85D75")));  // its lowest point at y + 4
  const QRect box = korvane::testing::painted_box(im);
  EXPECT_NEAR(box.bottom() + 1, 62 + 1.2 * 42 + 0.5, 1.5);  // the loose thread hangs lower, to the right
  EXPECT_NEAR(box.right() + 1, 100 + 1.9 * 42 + 0.5, 1.5);
}

TEST(MotionTest, LeafFlipsAsItSpins) {
  const std::vector<QColor> cols = {QColor("#4CAF50"), QColor("#E07B39")};
  const QColor col = cols[1];
  struct Case {
    double rot;
    bool wide;  // shows 12 px across its axis (its full half width is 15 px)
  };
  // At 45 and 135 degrees the half width shrinks to 0.55 * 15 = 8.25 pixels: the sample at 6 still
  // hits the leaf and the one at 12 misses it.
  for (const Case c : {Case{0, true}, Case{90, true}, Case{45, false}, Case{135, false}}) {
    QImage leaf = clear_image(200, 201);
    QPainter lp(&leaf);
    lp.setRenderHint(QPainter::Antialiasing);
    draw_leaf(lp, Leaf{.x = 0.5, .y = 0.5, .rot = c.rot, .s = 40, .col = 1}, 200, 201, cols);
    lp.end();
    const double a = c.rot * std::numbers::pi / 180;
    // The odd height of 201 puts the centre at 100.5, the middle of pixel row 100, so the midrib
    // at rotation 0 runs along one row instead of straddling two.
    const QPointF centre(100, 100.5), across(-std::sin(a), std::cos(a));
    const auto px = [&](double d) {
      const QPointF q = centre + d * across;
      return leaf.pixelColor(static_cast<int>(std::floor(q.x())), static_cast<int>(std::floor(q.y())));
    };
    EXPECT_TRUE(near_colour(px(6), col)) << c.rot;
    EXPECT_EQ(near_colour(px(12), col), c.wide) << c.rot;
    if (c.rot == 0) {
      EXPECT_TRUE(near_colour(leaf.pixelColor(80, 100), col.darker(135)));  // the midrib
    }
  }
}

}  // namespace
}  // namespace korvane::sky
