/*
 * Checks the cats at three levels: the values that sitting_figure and walker_sadness derive, the
 * colours found at chosen points of a cat painted large, and the match between a cat laid from a
 * stored picture and one drawn in place. Probe points are given in the cat's own units from its
 * feet and turned into pixels by the scale, so they depend on the proportions the drawing code
 * uses. Changing those proportions means working out the probes again.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

#include "art/sky/colours.h"
#include "art/sky/paint_cats.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::clear_image;
using korvane::testing::near_colour;

// A friend's cat built by hand, as the friends' side will hand it over.
pet::PetLook look(const char* coat, const char* stage, const char* mood) {
  // The coat must be one that find_coat knows, since its result is used without a check. Pattern
  // and stripe colour are filled in only for a coat that has stripes.
  pet::PetLook l;
  l.name = "Minou";
  l.coat = coat;
  l.stage = stage;
  l.mood = mood;
  const pet::Coat* c = pet::find_coat(coat);
  l.fur = QColor(c->fur);
  l.chest = QColor(c->chest);
  l.eyes = QColor(c->eyes);
  if (c->stripes) {
    l.pattern = "rayures";
    l.pat = QColor(c->stripes);
  }
  l.scale = 1.0;
  return l;
}

TEST(SittingCatTest, DefaultCatWithoutALook) {
  const SkyColours light = sky_colours("clair");
  const SkyColours dark = sky_colours("sombre");
  SittingCat cat;
  cat.gaze = QPointF(0.3, -0.2);
  SittingFigure f = sitting_figure(cat, light, 1.3);
  EXPECT_EQ(f.col, QColor("#34343F"));
  EXPECT_EQ(f.eye_col, QColor("#2F7D32"));
  EXPECT_DOUBLE_EQ(f.eye_h, 1.2);
  EXPECT_DOUBLE_EQ(f.k, 1.3);
  EXPECT_FALSE(f.detailed);
  EXPECT_FALSE(f.fauve);
  EXPECT_EQ(f.gaze, QPointF(0.3, -0.2));
  f = sitting_figure(cat, dark, 1.3);
  EXPECT_EQ(f.col, QColor("#0B1621"));
  EXPECT_EQ(f.eye_col, QColor("#FACC15"));
  cat.blink = 0.1;
  // A small blink value is enough to narrow the eye from 1.2 to 0.25; the height is one of fixed
  // steps here, not scaled by the blink.
  EXPECT_DOUBLE_EQ(sitting_figure(cat, light, 1.3).eye_h, 0.25);
  // During a visit the own cat looks at its guest, unless the pointer is over the sky.
  cat.visit_running = true;
  // A running visit replaces the eased gaze with a fixed one towards the guest, and the pointer
  // takes priority over the visit.
  EXPECT_EQ(sitting_figure(cat, light, 1.3).gaze, QPointF(0.8, 0.1));
  cat.pointer_over = true;
  EXPECT_EQ(sitting_figure(cat, light, 1.3).gaze, QPointF(0.3, -0.2));
}

TEST(SittingCatTest, MoodStageAndThemeShapeTheFigure) {
  const SkyColours light = sky_colours("clair");
  const SkyColours dark = sky_colours("medina_nuit");
  struct Case {
    const char* name;
    const char* stage;
    const char* mood;
    bool blink;
    bool dark_theme;
    double eye_h;
    QPointF gaze;
    bool detailed;
  };
  // A gaze unlike the fixed sulking one, so each row shows whether the mood replaced it or let it
  // through.
  const QPointF eased(0.2, 0.1);
  const Case cases[] = {
      {"content", "adulte", "content", false, false, 1.2, eased, true},
      {"sulk", "adulte", "boude", false, false, 0.45, {-0.8, 0.2}, true},
      {"sulk blinking", "adulte", "boude", true, false, 0.45, {-0.8, 0.2}, true},
      {"delighted", "jeune", "ravi", false, false, 0.45, eased, true},
      {"hungry blinking", "chaton", "faim", true, false, 0.25, eased, true},
      {"dark theme", "adulte", "content", false, true, 1.2, eased, false},
  };
  for (const Case& c : cases) {
    pet::PetLook l = look("roux", c.stage, c.mood);
    // The look's scale multiplies the one passed in, so k is 0.91 * 0.86 = 0.7826. The figure
    // holds a pointer to this look, which has to outlive the call.
    l.scale = 0.86;
    SittingCat cat;
    cat.look = &l;
    cat.gaze = eased;
    cat.blink = c.blink ? 0.1 : 0.0;
    const SkyColours& theme = c.dark_theme ? dark : light;
    const SittingFigure f = sitting_figure(cat, theme, 0.91);
    EXPECT_DOUBLE_EQ(f.eye_h, c.eye_h) << c.name;
    EXPECT_EQ(f.gaze, c.gaze) << c.name;
    EXPECT_EQ(f.detailed, c.detailed) << c.name;
    EXPECT_NEAR(f.k, 0.91 * 0.86, 1e-12) << c.name;
    // On the dark theme the fur is the coat's colour with its brightness divided by 2.6, and the
    // eyes take the theme's colour instead of the coat's.
    EXPECT_EQ(f.col, c.dark_theme ? QColor("#D9822B").darker(260) : QColor("#D9822B")) << c.name;
    EXPECT_EQ(f.eye_col, c.dark_theme ? theme.eye_col : QColor("#3F8F3A")) << c.name;
  }
  // A visitor looks towards the own cat, and its look's mood cannot turn it away.
  pet::PetLook friend_cat = look("gris", "fauve", "content");
  SittingCat guest;
  guest.visitor = true;
  guest.look = &friend_cat;
  guest.gaze = QPointF(0.5, 0.5);
  const SittingFigure g = sitting_figure(guest, light, 1.3);
  // The guest's gaze mirrors the (0.8, 0.1) of the own cat during a visit, so the two face each
  // other; the gaze set above is ignored.
  EXPECT_EQ(g.gaze, QPointF(-0.8, 0.1));
  EXPECT_TRUE(g.fauve);
}

// The sitting cat painted large on a clear image, seat at (200, 400), scale 10.
QImage sitting(const SittingCat& cat, const SkyColours& c) {
  QImage im = clear_image(400, 420);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  draw_sitting_cat(p, cat, c, 10, 0);
  p.end();
  return im;
}

TEST(SittingCatTest, PaintsFurChestCollarAndEyes) {
  const SkyColours light = sky_colours("clair");
  const auto px = [](const QImage& im, double ux, double uy) {
    // Turns cat units into pixels, with y growing downwards: (0, -7) becomes pixel (200, 330). The
    // 10 and the seat must match those used by sitting().
    return im.pixelColor(200 + 10 * ux, 400 + 10 * uy);
  };
  SittingCat cat;
  cat.feet = QPointF(200, 400);
  const QImage plain = sitting(cat, light);
  EXPECT_TRUE(near_colour(px(plain, 0, -7), QColor("#34343F")));
  EXPECT_TRUE(near_colour(px(plain, -2.3, -20.5), QColor("#2F7D32")));

  pet::PetLook l = look("roux", "adulte", "content");
  l.acc = {"collier"};
  cat.look = &l;
  const QImage dressed = sitting(cat, light);
  EXPECT_TRUE(near_colour(px(dressed, 0, -7), QColor("#F6C995")));      // chest patch
  EXPECT_TRUE(near_colour(px(dressed, 0, -13.6), QColor("#D9822B")));   // fur between chest and head
  EXPECT_TRUE(near_colour(px(dressed, 4, -15.0), QColor("#B87333")));   // collar, beside the chin
  EXPECT_TRUE(near_colour(px(dressed, 6.2, -8.4), QColor("#A9581A")));  // flank bar
  EXPECT_TRUE(near_colour(px(dressed, 2.3, -20.5), QColor("#3F8F3A")));

  // A sulking cat's eyes are half shut: above the eye's slit the head's fur shows.
  l.mood = "boude";
  const QImage sulk = sitting(cat, light);
  // The eye moves with the head and again within it, and both shifts follow the sulking gaze
  // (-0.8, 0.2). That gives ex = -0.72 - 1.04 = -1.76 and ey = 0.12 + 0.2 = 0.32, so the right eye
  // is probed near (0.54, -20.18).
  const double ex = 0.9 * -0.8 + 1.3 * -0.8, ey = 0.6 * 0.2 + 1.0 * 0.2;
  EXPECT_TRUE(near_colour(px(sulk, 2.3 + ex, -20.5 + ey), QColor("#3F8F3A")));
  EXPECT_TRUE(near_colour(px(sulk, 2.3 + ex, -20.5 + ey - 0.8), QColor("#D9822B")));
}

TEST(WalkingCatTest, SadnessBelowZeroDrawsLikeNoSadness) {
  EXPECT_DOUBLE_EQ(walker_sadness(-0.01), 0.0);
  // The sadness is scaled before it is limited to the range 0 to 1: 0.3 gives 0.5, and 2.0 stops
  // at 1.
  EXPECT_DOUBLE_EQ(walker_sadness(0.3), 0.5);
  EXPECT_DOUBLE_EQ(walker_sadness(2.0), 1.0);
  const auto draw = [](double sad) {
    QImage im = clear_image(400, 400);
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    WalkerPose pose;
    pose.sad = sad;
    draw_walking_cat(p, QPointF(200, 380), pose, QPointF(0, 0), QColor("#E8913A"), QColor("#2F7D32"), 12,
                     0.7);
    p.end();
    return im;
  };
  EXPECT_EQ(draw(-0.01), draw(0.0));
  // The smallest sadness above zero must already change the picture, which shows that the equality
  // before it is not met by a drawing that ignores sadness.
  EXPECT_NE(draw(0.01), draw(0.0));
}

TEST(WalkingCatTest, TurningShowsOneEyeOrTwo) {
  struct Case {
    double face;
    bool near_eye, far_eye;
  };
  const QColor fur("#E8913A"), eye("#2F7D32");
  for (const Case c : {Case{1.0, true, false}, Case{0.7, true, false}, Case{0.5, true, true},
                       Case{0.0, true, true}, Case{-1.0, true, false}, Case{3.0, true, false}}) {
    QImage im = clear_image(600, 500);
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    WalkerPose pose;
    pose.face = c.face;
    const double k = 20;
    draw_walking_cat(p, QPointF(300, 480), pose, QPointF(0, 0), fur, eye, k, 0);
    // The painter comes back as it was.
    EXPECT_EQ(p.transform(), QTransform());
    p.end();
    // The facing value is the cosine of the turn. Clamping keeps acos defined, so 3.0 is probed
    // like 1.0, a full side view.
    const double th = std::acos(std::clamp(c.face, -1.0, 1.0));
    const double cs = std::cos(th), sn = std::sin(th);
    // Projects a point of the turned body onto the picture, with px along the body and pz across
    // it. At face 0.5 the eyes at pz 1.8 and -1.8 land at -0.56 and 2.56 from the head, about 62
    // pixels apart at this scale.
    const auto X = [&](double px, double pz) { return px * cs - pz * sn; };
    const double hx0 = X(9, 0), hy0 = -12.5 - sn;
    const auto colour_at = [&](double ez) {
      return im.pixelColor(300 + k * (hx0 + X(2.0, ez)), 480 + k * (hy0 - 0.7));
    };
    EXPECT_EQ(near_colour(colour_at(1.8), eye), c.near_eye) << c.face;
    // In a full side view the sine is zero, so both eyes project onto the same point and a probe
    // for the far one would find the near one. It is checked only for turns in between.
    if (std::abs(c.face) < 1) {
      EXPECT_EQ(near_colour(colour_at(-1.8), eye), c.far_eye) << c.face;
    }
  }
}

// A cat laid from its picture gives the pixels of the cat drawn in place, wherever it stands
// between two pixels, whatever the screen's ratio, the fade of a visitor included.
TEST(CatPictureTest, LaidPictureIsTheCatDrawnInPlace) {
  constexpr double SCALE = 1.3;
  const SkyColours c = sky_colours("clair");
  const pet::PetLook tabby = look("roux", "fauve", "content");
  struct Case {
    const char* what;
    double dpr;
    QPointF feet;
    std::function<void(QPainter&, QPointF)> draw;
  };
  WalkerPose stride;
  stride.step = 1.1;
  stride.face = 0.4;
  const auto walker = [&](QPainter& p, QPointF feet) {
    draw_walking_cat(p, feet, stride, QPointF(0.3, -0.2), c.cat_cols[0], c.eye_col, SCALE, 2.7);
  };
  const auto sitter = [&](double opacity) {
    // The opacity is captured by value because the parameter is gone once sitter returns, while
    // the returned function runs later. The cat counts as a visitor only when it is below 1.
    return [&, opacity](QPainter& p, QPointF feet) {
      SittingCat cat{feet, 0, &tabby, QPointF(-0.4, 0.1), opacity < 1, opacity};
      draw_sitting_cat(p, cat, c, SCALE, 1.9);
    };
  };
  const Case cases[] = {
      {"walker between pixels", 1.0, QPointF(120.37, 140.81), walker},
      {"walker at 1.5", 1.5, QPointF(120.62, 140.15), walker},
      {"sitter at 2", 2.0, QPointF(130.26, 141.5), sitter(1.0)},
      {"fading visitor", 1.0, QPointF(130.71, 140.33), sitter(0.45)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A ground of two tones under the cat, as the hills lie under it.
    QImage ground(int(260 * k.dpr), int(180 * k.dpr), QImage::Format_ARGB32_Premultiplied);
    ground.setDevicePixelRatio(k.dpr);
    {
      QPainter p(&ground);
      p.fillRect(QRectF(0, 0, 260, 180), QColor("#8CC46B"));
      p.fillRect(QRectF(0, 0, 260, 118.5), QColor("#BFE3F5"));
    }
    // Both results start from the same ground; painting on one copy detaches it and leaves the
    // ground unchanged for the count below.
    QImage direct = ground;
    {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing);
      k.draw(p, k.feet);
    }
    const CatPicture pic =
        cat_picture(cat_box(k.feet, SCALE), k.dpr, [&](QPainter& p) { k.draw(p, k.feet); });
    QImage laid = ground;
    {
      QPainter p(&laid);
      // The picture's corner is divided by the ratio because drawImage expects logical units. The
      // corner then falls on a whole device pixel and the picture is laid without resampling.
      p.drawImage(QPointF(pic.at) / k.dpr, pic.image);
    }
    int worst = 0, changed = 0;
    for (int y = 0; y < laid.height(); ++y)
      for (int x = 0; x < laid.width(); ++x) {
        const QRgb a = laid.pixel(x, y), b = direct.pixel(x, y);
        // Counts the pixels the direct drawing changed, so that two empty results can't pass as a
        // match.
        changed += b != ground.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_GT(changed, 100) << "a cat was drawn";
    EXPECT_LE(worst, 3);
  }
}

}  // namespace
}  // namespace korvane::sky
