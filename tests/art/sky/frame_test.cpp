#include <gtest/gtest.h>

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "art/sky/colours.h"
#include "art/sky/paint_cats.h"
#include "art/sky/paint_frame.h"
#include "art/sky/paint_hills.h"
#include "core/theme/palettes.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::at;
using korvane::testing::clear_image;
using korvane::testing::near_colour;

constexpr int W = 900, H = 560;

// A frame with something of every kind: clouds, a flock, both resident cats, leaves and hearts.
SkyFrameInput scene() {
  SkyFrameInput in;
  in.w = W;
  in.h = H;
  in.t = 3.2;
  in.clouds = {{0.15, 0.2, 0.6}, {0.5, 0.3, 0.8}, {0.8, 0.45, 1.0}, {0.35, 0.15, 1.25}};
  in.flock = {{.x = 0.6, .y = 0.2, .s = 5, .ph = 0, .f = 8}, {.x = 0.57, .y = 0.24, .s = 5, .ph = 1, .f = 8}};
  in.walker_feet = QPointF(0.2 * W, hill_y(2, 0.2 * W, W, H) + 1);
  in.sitter_feet = QPointF(0.83 * W, hill_y(2, 0.83 * W, W, H) + 1);
  in.leaves = {{.x = 0.3, .y = 0.5, .rot = 30, .s = 7, .col = 0},
               {.x = 0.7, .y = 0.4, .rot = 80, .s = 8, .col = 1}};
  in.hearts = {{.x = 0.83 * W, .y = 0.7 * H, .life = 1.0}};
  return in;
}

// A content adult cat of that fur and chest, with blue eyes.
pet::PetLook adult_look(const char* fur, const char* chest) {
  pet::PetLook look;
  look.fur = QColor(fur);
  look.chest = QColor(chest);
  look.eyes = QColor("#3B82C4");
  look.mood = "content";
  look.stage = "adulte";
  return look;
}

QImage frame(SkyPainter& sky, const SkyFrameInput& in, double dpr = 1.0) {
  QImage im = clear_image(in.w, in.h, dpr);
  SkyFrameInput with_ratio = in;
  with_ratio.dpr = dpr;
  sky.paint(im, with_ratio);
  return im;
}

TEST(SkyFrameTest, OrdinaryFramesReuseTheLayersAndOneSpritePerCloud) {
  SkyPainter sky(sky_colours("clair"), false, 1.3);
  SkyFrameInput in = scene();
  for (int i = 0; i < 3; ++i) {
    for (auto& cl : in.clouds) cl.x += 0.01;
    frame(sky, in);
  }
  EXPECT_EQ(sky.layers().builds(), 1);
  EXPECT_EQ(sky.clouds().sprites_built(), 4);
  EXPECT_EQ(sky.clouds().outlines_built(), 4);
  // Another screen: new layers and sprites, the same outlines.
  frame(sky, in, 1.5);
  EXPECT_EQ(sky.layers().builds(), 2);
  EXPECT_EQ(sky.clouds().sprites_built(), 8);
  EXPECT_EQ(sky.clouds().outlines_built(), 4);
}

TEST(SkyFrameTest, CloudsLieOverTheSkyAndUnderTheHills) {
  SkyPainter sky(sky_colours("clair"), false, 1.3);
  SkyFrameInput in = scene();
  const QImage with = frame(sky, in);
  in.clouds.clear();
  const QImage without = frame(sky, in);
  // The middle of the largest cloud is lighter than the sky behind it.
  EXPECT_GT(at(with, 0.35 * W, 0.15 * H).lightness(), at(without, 0.35 * W, 0.15 * H).lightness());
  // A cloud low in the sky passes behind the front hill.
  in.clouds = {{0.5, 0.97, 1.25}};
  EXPECT_EQ(frame(sky, in).pixelColor(W / 2, H - 3), without.pixelColor(W / 2, H - 3));
}

TEST(SkyFrameTest, SameLogicalPictureAtAnotherRatio) {
  SkyPainter sky(sky_colours("medina_nuit"), false, 1.3 * 0.7);
  const SkyFrameInput in = scene();
  const QImage one = frame(sky, in);
  const QImage more = frame(sky, in, 1.5);
  EXPECT_EQ(more.width(), static_cast<int>(W * 1.5));
  const QPointF sun = sun_point(W, H, false);
  for (const QPointF pt : {sun + QPointF(-15, 8), QPointF(0.5 * W, 0.3 * H), QPointF(0.5 * W, H - 4.0)}) {
    EXPECT_TRUE(near_colour(at(more, pt.x(), pt.y()), at(one, pt.x(), pt.y()), 4)) << pt.x() << "," << pt.y();
  }
}

TEST(SkyFrameTest, CardsGetShadowsOnlyOverABackdrop) {
  const std::vector<Cover> cards = {{QRectF(300, 150, 300, 200), true}};
  const QPointF below(450, 150 + 200 + 3 + 10);  // under the card, on the hills

  SkyPainter backdrop(sky_colours("clair"), false, 1.3);
  SkyFrameInput in = scene();
  const QImage unset = frame(backdrop, in);
  in.covers = std::vector<Cover>{};
  EXPECT_EQ(frame(backdrop, in), unset);
  in.covers = cards;
  const QImage shaded = frame(backdrop, in);
  EXPECT_LT(at(shaded, below.x(), below.y()).lightness(), at(unset, below.x(), below.y()).lightness());

  SkyPainter framed(sky_colours("clair"), true, 1.3);
  in.covers.reset();
  const QImage plain = frame(framed, in);
  in.covers = cards;
  EXPECT_EQ(frame(framed, in), plain);
  // The outer band holds only the border: its first column is the border, the second is clear.
  EXPECT_EQ(plain.pixelColor(1, H / 2).alpha(), 0);
  EXPECT_TRUE(near_colour(plain.pixelColor(0, H / 2), framed.colours().border, 40));
  EXPECT_EQ(plain.pixelColor(W / 2, 1).alpha(), 0);
}

TEST(SkyFrameTest, EconomyModeDrawsNoWalkingCatNorLeaf) {
  SkyPainter sky(sky_colours("sombre"), false, 1.3);
  SkyFrameInput a = scene();
  SkyFrameInput b = scene();
  b.walker_feet = QPointF(0.3 * W, hill_y(2, 0.3 * W, W, H) + 1);
  b.leaves = {{.x = 0.5, .y = 0.3, .rot = 10, .s = 9, .col = 2}};
  EXPECT_NE(frame(sky, a), frame(sky, b));
  a.eco = b.eco = true;
  EXPECT_EQ(frame(sky, a), frame(sky, b));
  // The student's cat, the hearts and the clouds stay.
  SkyFrameInput bare = a;
  bare.hearts.clear();
  EXPECT_NE(frame(sky, bare), frame(sky, a));
}

TEST(SkyFrameTest, VisitorSitsBehindTheStudentsCat) {
  SkyPainter sky(sky_colours("clair"), false, 1.3);
  pet::PetLook own = adult_look("#F2EDE4", "#FFFFFF");
  pet::PetLook guest = own;
  guest.fur = QColor("#2E2E36");
  guest.chest = QColor("#45454F");
  SkyFrameInput in = scene();
  in.hearts.clear();
  in.pet = &own;
  in.visitor = SkyFrameInput::Visitor{in.sitter_feet + QPointF(12, 0), 0, &guest, 1.0};
  const QImage im = frame(sky, in);
  const double k = 1.3;
  // Where the two bodies overlap, the student's cat shows.
  EXPECT_TRUE(near_colour(at(im, in.sitter_feet.x() + 5 * k, in.sitter_feet.y() - 4 * k), own.fur));
  // Beyond the student's cat, the guest's own body.
  EXPECT_TRUE(near_colour(at(im, in.sitter_feet.x() + 12 + 6 * k, in.sitter_feet.y() - 3 * k), guest.fur));
  // A guest still fading in is not drawn yet.
  in.visitor->alpha = 0;
  in.visitor->feet = in.sitter_feet + QPointF(60, 0);
  SkyFrameInput alone = in;
  alone.visitor.reset();
  SkyFrameInput turned = alone;
  turned.sitter_gaze = QPointF(0.8, 0.1);  // the own cat still turns to its invisible guest
  EXPECT_EQ(frame(sky, in), frame(sky, turned));
}

// A widget painting the sky, as the real one does in its paint handler.
class SkyView : public QWidget {
 public:
  SkyView(SkyPainter& sky, SkyFrameInput in) : sky_(sky), in_(std::move(in)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(in_.w, in_.h);
  }

 protected:
  void paintEvent(QPaintEvent*) override { sky_.paint(*this, in_); }

 private:
  SkyPainter& sky_;
  SkyFrameInput in_;
};

TEST(SkyFrameTest, ARepaintRegionGetsExactlyTheWholeFramesPixels) {
  SkyPainter sky(sky_colours("medina_clair"), false, 0.91);
  SkyFrameInput in = scene();
  in.covers = std::vector<Cover>{{QRectF(250, 120, 400, 300), true}, {QRectF(100, 300, 120, 80), true}};
  SkyView view(sky, in);
  QImage whole(W, H, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  view.render(&whole);
  // Rectangles across the layers, a cloud, the shadows and a cat, as a moving frame repaints them.
  QRegion region;
  region += QRect(60, 40, 250, 120);
  region += QRect(230, 400, 90, 60);
  region += QRect(640, 300, 40, 200);
  region += QRect(0, 500, 300, 60);
  QImage part(W, H, QImage::Format_ARGB32_Premultiplied);
  part.fill(Qt::transparent);
  view.render(&part, region.boundingRect().topLeft(), region);  // the region's corner lands there
  int inside = 0, wrong = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (region.contains(QPoint(x, y))) {
        ++inside;
        if (part.pixel(x, y) != whole.pixel(x, y)) ++wrong;
      } else if (qAlpha(part.pixel(x, y)) != 0) {
        ++wrong;
      }
    }
  }
  EXPECT_GT(inside, 40000);
  EXPECT_EQ(wrong, 0);
}

// Painted into a kept opaque picture by regions, the scenery, the clouds, the cards' shadows and the
// cats are laid by hand: inside the region the picture has exactly the pixels the engine paints for
// the whole frame into such a picture, outside it what it held.
TEST(SkyFrameTest, PicturesLaidByHandInARegionAreTheEnginesFrame) {
  SkyPainter sky(sky_colours(DEFAULT_THEME), false, 0.91);
  SkyFrameInput in = scene();
  in.covers = std::vector<Cover>{{QRectF(250, 120, 400, 300), true}};
  QImage whole(W, H, QImage::Format_RGB32);
  sky.paint(whole, in);
  QRegion across;  // the sky, a cloud, the hills, the card's shadow and both cats
  across += QRect(60, 40, 250, 120);
  across += QRect(0, 380, 300, 180);
  across += QRect(640, 300, 40, 200);
  across += QRect(700, 380, 200, 180);
  struct Case {
    const char* what;
    QRegion region;
    int laid;  // at least, by hand
  };
  // Across: the two layers, the shadow, three clouds and both cats. Beside the card: the layers and
  // the shadow.
  const Case cases[] = {{"across the frame", across, 8},
                        {"the card's shadow beside it", QRegion(235, 160, 10, 60), 3}};
  const QRgb old = qRgb(200, 10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage kept(W, H, QImage::Format_RGB32);
    kept.fill(old);
    const int laid = sky.laid_by_hand();
    {
      QPainter p(&kept);
      p.setClipRegion(c.region);
      sky.paint(p, in, c.region);
    }
    EXPECT_GE(sky.laid_by_hand() - laid, c.laid);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        wrong += kept.pixel(x, y) != (c.region.contains(QPoint(x, y)) ? whole.pixel(x, y) : old);
    EXPECT_EQ(wrong, 0);
  }
}

// A frame repaints of its cats the pixels they changed since the frame before: nothing when they
// stand as they stood, the tails alone when only the clock went on, and all of it after a frame
// was painted from cats the repaints were not told of.
TEST(SkyFrameTest, CatChangesHoldEveryPixelTheCatsChanged) {
  enum class Expect { nothing, tails, some };
  struct Case {
    const char* what;
    std::function<void(SkyFrameInput&)> change;
    // Painted between the two frames without being told, as a repaint asked from above may be.
    std::function<void(SkyFrameInput&)> between;
    Expect expect = Expect::some;
  };
  const Case cases[] = {
      {"the same frame", [](SkyFrameInput&) {}, {}, Expect::nothing},
      {"a frame's time", [](SkyFrameInput& in) { in.t += 0.066; }, {}, Expect::tails},
      {"a step of the walker",
       [](SkyFrameInput& in) { in.walker_feet.rx() += 0.73, in.walker.step += 0.6; },
       {}},
      {"a blink", [](SkyFrameInput& in) { in.sitter_blink = 0.1; }, {}},
      {"a guest",
       [](SkyFrameInput& in) { in.visitor = SkyFrameInput::Visitor{in.sitter_feet + QPointF(40, 0)}; },
       {}},
      {"economy", [](SkyFrameInput& in) { in.eco = true; }, {}},
      {"a frame painted between", [](SkyFrameInput&) {},
       [](SkyFrameInput& in) { in.sitter_feet.ry() -= 9, in.walker_feet.rx() += 30; }},
  };
  for (double dpr : {1.0, 2.0})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << " " << dpr);
      SkyPainter sky(sky_colours("clair"), false, 1.3);
      // The cats alone: the birds' flight also follows the clock.
      SkyFrameInput was = scene();
      was.dpr = dpr;
      was.flock.clear();
      was.leaves.clear();
      sky.cat_changes(was);
      QImage before = frame(sky, was, dpr);
      if (c.between) {
        SkyFrameInput stray = was;
        c.between(stray);
        before = frame(sky, stray, dpr);
      }
      SkyFrameInput now = was;
      c.change(now);
      const std::vector<QRect> rects = sky.cat_changes(now);
      const QImage after = frame(sky, now, dpr);
      QRegion repaint;
      long area = 0;
      for (const QRect& r : rects) {
        repaint += r;
        area += long(r.width()) * r.height();
      }
      int changed = 0, missed = 0;
      for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
          if (after.pixel(x, y) != before.pixel(x, y)) {
            ++changed;
            missed += !repaint.contains(QPoint(int(x / dpr), int(y / dpr)));
          }
      EXPECT_EQ(missed, 0);
      EXPECT_EQ(rects.empty(), c.expect == Expect::nothing);
      EXPECT_EQ(changed > 0, c.expect != Expect::nothing);
      // The tails alone: far less than the box of one cat.
      const double s = 1.3 * 1.2;
      if (c.expect == Expect::tails) EXPECT_LT(area, long(52 * s * 43 * s / 2)) << "the tails, not the cats";
    }
}

// Frames painted with no step to tell the repaints of them, as a framed sky paints whole at each
// of its frames or a page repaints from above between two steps, leave a few rectangles to repaint
// at the next step, not one more for every frame painted.
TEST(SkyFrameTest, FramesPaintedWithoutAStepLeaveFewRectangles) {
  for (const bool framed : {true, false}) {
    SCOPED_TRACE(framed ? "framed" : "behind a page");
    SkyPainter sky(sky_colours("clair"), framed, 1.3);
    SkyFrameInput in = scene();
    in.flock.clear();
    in.leaves.clear();
    if (!framed) sky.cat_changes(in);
    for (int i = 0; i < 200; ++i) {
      in.t += 0.05;
      frame(sky, in);
    }
    const std::vector<QRect> rects = sky.cat_changes(in);
    EXPECT_FALSE(rects.empty());
    EXPECT_LE(rects.size(), 16u);
  }
}

// The cats laid from their pictures, their still parts kept from one frame to the next, are the
// cats drawn whole where they stand within a few levels: the walker on its whole device pixel,
// the sitting cats between two, a fading guest among them.
TEST(SkyFrameTest, CatsFromKeptPicturesAreTheCatsDrawnWhole) {
  pet::PetLook own = adult_look("#C8743A", "#FFF3E0");
  own.pattern = "rayures";
  own.pat = QColor("#8A4B20");
  own.acc = {"collier"};
  pet::PetLook guest = own;
  guest.fur = QColor("#2E2E36");
  for (double dpr : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(dpr);
    SkyPainter sky(sky_colours("clair"), false, 1.3);
    SkyFrameInput in = scene();
    in.flock.clear();
    in.leaves.clear();
    in.hearts.clear();
    in.walker_feet += QPointF(0.31, 0.44);
    in.walker.step = 0.9;
    in.walker_gaze = QPointF(0.4, -0.3);
    in.sitter_feet += QPointF(0.37, 0.21);
    in.sitter_gaze = QPointF(-0.3, 0.2);
    in.pet = &own;
    in.visitor = SkyFrameInput::Visitor{in.sitter_feet + QPointF(-60.6, 0.13), 0, &guest, 0.6};
    // A long walk first, which fills the kept moving parts at a high ratio: past their bound
    // some are drawn at each frame, which must lay the same pixels.
    for (int f = 0; f < 300; ++f) {
      SkyFrameInput walk = in;
      walk.dpr = dpr;
      walk.t += 0.066 * f;
      walk.walker.step += 0.6 * f;
      sky.cat_changes(walk);
    }
    frame(sky, in, dpr);
    const int made = sky.stills_built();
    in.t += 0.066;
    in.walker.step += 0.6;
    const QImage got = frame(sky, in, dpr);
    EXPECT_EQ(sky.stills_built(), made) << "the still parts are kept";
    // A gait and a clock's whole cycle later the same phases come again, from kept pictures.
    const int parts = sky.parts_built();
    SkyFrameInput later = in;
    later.t += 20 * std::numbers::pi;  // 22 wags and 13 swishes
    later.walker.step += 2 * std::numbers::pi * 7;
    frame(sky, later, dpr);
    EXPECT_EQ(sky.parts_built(), parts) << "the moving parts are kept";

    // The same frame without its cats, and the cats drawn whole over it.
    SkyFrameInput bare = in;
    bare.walker_feet = bare.sitter_feet = bare.visitor->feet = QPointF(-500, -500);
    SkyPainter plain(sky_colours("clair"), false, 1.3);
    QImage want = frame(plain, bare, dpr);
    {
      QPainter p(&want);
      p.setRenderHint(QPainter::Antialiasing);
      const QPointF walker =
          QPointF(std::round(in.walker_feet.x() * dpr), std::round(in.walker_feet.y() * dpr)) / dpr;
      const SkyColours c = sky_colours("clair");
      // At the phases of their motions the kept pictures show.
      const CatMotion walks = walker_motion(in.walker, in.t), sits = sitting_motion(in.t);
      draw_walking_cat(p, walker, walks.pose, in.walker_gaze, c.cat_cols[0], c.eye_col, 1.3, walks.t);
      draw_sitting_cat(p, {in.visitor->feet, 0, &guest, {}, true, 0.6}, c, 1.3, sits.t);
      draw_sitting_cat(p, {in.sitter_feet, 0, &own, in.sitter_gaze, false, 1.0, true, false}, c, 1.3, sits.t);
    }
    int worst = 0, cat_pixels = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) {
        const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    const QImage none = frame(plain, bare, dpr);
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) cat_pixels += got.pixel(x, y) != none.pixel(x, y);
    EXPECT_GT(cat_pixels, 1000) << "the cats are there";
    EXPECT_LE(worst, 4);
  }
}

// The cats' motions shown at one of MOTION_PHASES a cycle: at 15 frames a second no frame shows
// its cat as the frame before did but where the tail turns back, each part stands within a fifth of a pixel
// of its place at the exact phase, and the pictures kept for a long walk stay few and small.
TEST(SkyFrameTest, CatsMoveAtEveryFrameFromFewKeptPictures) {
  SkyPainter sky(sky_colours("clair"), false, 1.3);
  // The sitting cat alone, which shows whether its tail stood still for a frame.
  SkyPainter sitter(sky_colours("clair"), false, 1.3);
  SkyFrameInput in = scene();
  in.flock.clear();
  in.leaves.clear();
  in.hearts.clear();
  in.walker.v = 1.0;
  sky.cat_changes(in);
  sitter.cat_changes(in);
  double held_moving = 0, last_swish = 1.3 * 4 * std::sin(1.3 * in.t);
  double worst_swing = 0, worst_wag = 0, worst_swish = 0;
  // Half a minute: more than six swishes of the sitting cat, the slowest motion.
  for (int f = 0; f < 450; ++f) {
    in.t += 0.066;
    in.walker.step += 9 * 0.066;
    // The cats' eyes follow the pointer a while: their heads change, not their legs and tails.
    if (f < 90) in.walker_gaze = in.sitter_gaze = QPointF(0.5 * std::sin(f * 0.05), 0.2);
    const CatMotion walks = walker_motion(in.walker, in.t), sits = sitting_motion(in.t);
    // Pixels of the parts' swing: the legs' 2.2, the wag's 2.5 and the swish's 4 units, at the
    // cat scale.
    worst_swing =
        std::max(worst_swing, 1.3 * 2.2 * std::abs(std::sin(walks.pose.step) - std::sin(in.walker.step)));
    worst_wag = std::max(worst_wag, 1.3 * 2.5 * std::abs(std::sin(2.2 * walks.t) - std::sin(2.2 * in.t)));
    worst_swish = std::max(worst_swish, 1.3 * 4 * std::abs(std::sin(1.3 * sits.t) - std::sin(1.3 * in.t)));
    SkyFrameInput alone = in;
    alone.eco = true;
    // Where the tail turns back it hardly moves between two frames, at its exact phases too.
    const double swish = 1.3 * 4 * std::sin(1.3 * in.t);
    if (sitter.cat_changes(alone).empty()) held_moving = std::max(held_moving, std::abs(swish - last_swish));
    last_swish = swish;
    sky.cat_changes(in);
  }
  // Half of a cycle's phases for each part, their sines being the same for the other half.
  EXPECT_LE(sky.parts_built(), 3 * (MOTION_PHASES / 2 + 1) + 4);
  // A few turns, each through poses laid once, and the walker is back to a pose whose phases
  // were all seen: nothing of it is drawn again.
  for (int turn = 0; turn < 3; ++turn)
    for (int f = 0; f <= 20; ++f) {
      in.t += 0.066;
      in.walker.face = std::cos(std::numbers::pi * f / 10);
      sky.cat_changes(in);
    }
  const int before_walk = sky.parts_built();
  for (int f = 0; f < 100; ++f) {
    in.t += 0.066;
    in.walker.step += 9 * 0.066;
    sky.cat_changes(in);
  }
  EXPECT_EQ(sky.parts_built(), before_walk) << "the walker's pose was pushed out by its turns";
  EXPECT_LT(held_moving, 0.3) << "a frame showed the swish of the one before";
  EXPECT_LT(worst_swing, 0.2);
  EXPECT_LT(worst_wag, 0.2);
  EXPECT_LT(worst_swish, 0.25);
  EXPECT_LT(sky.part_bytes(), 200 * 1024);
}

// The kept moving parts of three cats on a long walk, both ways, stay within their bound: at a
// ratio of one all of them are kept, a second walk drawing none again; at a higher one those past
// the bound are drawn at each frame, and every frame still shows its cats moving.
TEST(SkyFrameTest, KeptMovingPartsStayWithinTheirBound) {
  pet::PetLook own = adult_look("#C8743A", "#FFF3E0");
  for (double dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    SkyPainter sky(sky_colours("clair"), false, 1.3);
    SkyFrameInput in = scene();
    in.dpr = dpr;
    in.pet = &own;
    in.visitor = SkyFrameInput::Visitor{in.sitter_feet + QPointF(-60.6, 0.13), 0, &own, 1.0};
    int still_frames = 0, built = 0;
    for (int walk = 0; walk < 2; ++walk) {
      built = sky.parts_built();
      for (int f = 0; f < 900; ++f) {
        in.t += 0.066;
        in.walker.step += 9 * 0.066;
        in.walker.face = f < 450 ? 1 : -1;
        still_frames += sky.cat_changes(in).empty();
      }
    }
    EXPECT_EQ(still_frames, 0);
    EXPECT_LE(sky.part_bytes(), 400 * 1024);
    if (dpr == 1.0) EXPECT_EQ(sky.parts_built(), built) << "the second walk drew no part again";
  }
}

}  // namespace
}  // namespace korvane::sky
