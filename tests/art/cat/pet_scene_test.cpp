/*
 * Paints whole scenes off screen and checks where the cat, its bowl and the effects around it
 * land. scene_frame renders one frame from a look and a Motion, and the tests change single Motion
 * values between frames to see what appears, fades or vanishes. Points on the bowl are given in
 * cat units and converted by at_cat, while sparkles and hearts are read directly in image pixels
 * because zooming must not move them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "art/cat/pet_scene.h"

namespace korvane::testing {
namespace {

QImage scene_frame(const std::optional<pet::PetLook>& lk, const pet_view::Motion& m, int w = 260,
                   double zoom = 1.0) {
  // The height follows from the width, 234 for 260, which is the size at_cat assumes.
  QImage img(w, pet_view::view_height(w), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  pet_view::paint_scene(p, lk, m, img.width(), img.height(), zoom);
  p.end();
  return img;
}

pet::PetLook scene_adult() {
  return pet::look_of("gris", "adulte", "content");
}

// The pixel under a point given in cat units of a 260-wide adult view.
QColor at_cat(const QImage& img, QPointF c) {
  // Scale and origin are fixed to a width of 260 and a zoom of 1, so at_cat gives wrong pixels for
  // frames drawn otherwise.
  const double s = pet_view::draw_scale(1.0, 260, 1.0);
  const QPointF o = pet_view::cat_origin(260, 234);
  return img.pixelColor((o + c * s).toPoint());
}

TEST(PetScene, NothingWithoutALook) {
  pet_view::Motion m;
  // Food, sparkles and a heart are all switched on, so a blank frame shows that a missing look
  // suppresses the effects as well as the cat.
  m.eat = 2.6;
  m.sparkle = 3.0;
  m.hearts.push_back({130, 80, 0, 1.0});
  const QImage img = scene_frame(std::nullopt, m);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

TEST(PetScene, OriginAndCroquetteRow) {
  EXPECT_EQ(pet_view::cat_origin(220, 198), QPointF(110, 184));
  EXPECT_EQ(pet_view::cat_origin(260, 234), QPointF(130, 220));
  const double xs[] = {-14, -9.5, -5, -0.5, 4, 8.5, 13};
  // The pieces are 4.5 units apart from -14 and alternate in height: k = 3 gives x = -0.5 and,
  // being odd, y = -7.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(pet_view::croquette_at(k), QPointF(xs[k], k % 2 ? -7 : -5)) << k;
}

TEST(PetScene, BowlShowsItsCroquettesWhileTheCatEats) {
  pet_view::Motion m;
  const QColor bowl("#2563EB"), croq("#A0652B");
  EXPECT_NE(at_cat(scene_frame(scene_adult(), m), {0, 6}), bowl);
  m.eat = 2.6;
  QImage full = scene_frame(scene_adult(), m);
  EXPECT_EQ(at_cat(full, {0, 6}), bowl);
  EXPECT_EQ(at_cat(full, pet_view::croquette_at(6)), croq);
  // A tenth less on the eat value removes the piece with index 6 while index 5 stays, so the row
  // empties from the right.
  m.eat = 2.5;
  QImage six = scene_frame(scene_adult(), m);
  EXPECT_EQ(at_cat(six, pet_view::croquette_at(5)), croq);
  EXPECT_NE(at_cat(six, pet_view::croquette_at(6)), croq);
}

TEST(PetScene, SparkleRingAndHeartsKeepTheirPixelsWhateverTheZoom) {
  EXPECT_EQ(pet_view::sparkle_at(0, 0, 260, 234), QPointF(190, 0.48 * 234));
  pet_view::Motion m;
  m.sparkle = 3.0;
  m.hearts.push_back({40, 30, 0, 0.3});
  auto star = [](const QImage& img) {
    return img.pixelColor(pet_view::sparkle_at(0, 0, 260, 234).toPoint());
  };
  // The same pixel is read at both zooms; a star that scaled with the cat would have moved off it.
  for (double zoom : {1.0, 2.0}) {
    const QImage img = scene_frame(scene_adult(), m, 260, zoom);
    EXPECT_EQ(star(img).rgb(), QColor("#F5C542").rgb()) << zoom;
    EXPECT_EQ(star(img).alpha(), 255) << zoom;
  }
  // A fading heart, clear of the cat.
  EXPECT_NEAR(scene_frame(scene_adult(), m).pixelColor(40, 30).alpha(), 128, 2);
  // At 0.5 the star is half transparent, about 128 of 255, and at zero it is gone.
  m.sparkle = 0.5;
  EXPECT_NEAR(star(scene_frame(scene_adult(), m)).alpha(), 128, 2);
  m.sparkle = 0.0;
  EXPECT_EQ(star(scene_frame(scene_adult(), m)).alpha(), 0);
}

TEST(PetScene, ZoomDoublesTheCat) {
  // The lowest painted row above the ground line moves with the cat's size.
  auto height_of_cat = [](double zoom) {
    const QImage img = scene_frame(scene_adult(), pet_view::Motion{}, 260, zoom);
    // Scans the middle column downwards and stops at the first painted pixel, the top of the cat;
    // 220 is the ground line, so the result is a height in pixels, or 0 for an empty column.
    for (int y = 0; y < img.height(); ++y)
      if (img.pixelColor(130, y).alpha() > 0) return 220 - y;
    return 0;
  };
  const int one = height_of_cat(0.5), two = height_of_cat(1.0);
  // Rules out an empty drawing, for which 0 = 2 × 0 would satisfy the doubling check.
  EXPECT_GT(one, 20);
  // Three pixels of slack cover rounding, since an error of one pixel in the smaller height is
  // doubled here.
  EXPECT_NEAR(two, 2 * one, 3);
}

}  // namespace
}  // namespace korvane::testing
