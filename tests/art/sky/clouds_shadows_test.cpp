#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>

#include "art/sky/clouds.h"
#include "art/sky/shadows.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::clear_image;

TEST(CloudSpritesTest, SizeAndAlphaFollowTheFactorAndTheRatio) {
  struct Case {
    double s;
    int w, h;  // logical pixels
    double factor;
  };
  const Case cases[] = {
      {0.6, 132, 60, 0.55}, {0.8, 176, 80, 0.688}, {1.0, 220, 100, 0.827}, {1.25, 275, 125, 1.0}};
  for (const double dpr : {1.0, 1.5}) {
    CloudSprites clouds(QColor(255, 255, 255, 235));
    for (const Case& c : cases) {
      const QPixmap& pm = clouds.image(c.s, dpr);
      EXPECT_EQ(pm.width(), static_cast<int>(2 * 110 * c.s * dpr)) << c.s << " at " << dpr;
      EXPECT_EQ(pm.height(), static_cast<int>(2 * 50 * c.s * dpr)) << c.s << " at " << dpr;
      EXPECT_NEAR(pm.width() / dpr, c.w, 1.0) << c.s;
      EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), dpr);
      EXPECT_NEAR(CloudSprites::alpha_factor(c.s), c.factor, 5e-4);
      // The middle of the cloud is one flat fill of the cloud colour at that share of its alpha.
      const QColor mid = pm.toImage().pixelColor(pm.width() / 2, pm.height() / 2);
      EXPECT_NEAR(mid.alpha(), 235 * CloudSprites::alpha_factor(c.s), 1.5) << c.s;
      EXPECT_EQ(mid.red(), 255);
    }
  }
  CloudSprites clouds(QColor(255, 255, 255, 235));
  EXPECT_EQ(clouds.image(1.0, 1.5).width(), 330);
  EXPECT_EQ(clouds.image(1.0, 1.5).height(), 150);
}

TEST(CloudSpritesTest, OneOutlinePerRoundedFactorAndOneSpritePerRatio) {
  CloudSprites clouds(QColor(203, 213, 225, 70));
  const QPixmap* first = &clouds.image(0.8123, 1.0);
  EXPECT_EQ(&clouds.image(0.8124, 1.0), first);  // same factor to three decimals
  EXPECT_EQ(clouds.outlines_built(), 1);
  EXPECT_EQ(clouds.sprites_built(), 1);
  clouds.image(0.8124, 1.5);  // a new screen: a new sprite, the outline reused
  EXPECT_EQ(clouds.outlines_built(), 1);
  EXPECT_EQ(clouds.sprites_built(), 2);
  clouds.image(0.9, 1.0);
  EXPECT_EQ(clouds.outlines_built(), 2);
  EXPECT_EQ(clouds.sprites_built(), 3);

  // The outline spans -68..72 by -36..28 at factor 1, moved to the asked centre.
  const QRectF box = clouds.path(100, 50, 1.0).boundingRect();
  EXPECT_NEAR(box.left(), 32, 0.01);
  EXPECT_NEAR(box.right(), 172, 0.01);
  EXPECT_NEAR(box.top(), 14, 0.01);
  EXPECT_NEAR(box.bottom(), 78, 0.01);
}

TEST(SoftShadowTest, RingAlphasForLightAndDarkThemes) {
  const std::vector<int> light = {2, 2, 3, 3, 4, 4, 5, 5, 5};
  const std::vector<int> dark = {2, 3, 4, 5, 5, 6, 6, 7, 7};
  std::vector<int> got_light, got_dark;
  for (int i = HALO; i >= 2; i -= 2) {
    got_light.push_back(shadow_ring_alpha(i, HALO, sky_shadow_style(false).strength));
    got_dark.push_back(shadow_ring_alpha(i, HALO, sky_shadow_style(true).strength));
  }
  EXPECT_EQ(got_light, light);
  EXPECT_EQ(got_dark, dark);
  EXPECT_EQ(sky_shadow_style(true).shade, QColor(0, 0, 0));
  EXPECT_EQ(sky_shadow_style(false).shade, QColor(24, 60, 96));
}

// Paints the shadow of one card onto a clear image and returns it.
QImage shadow_of(const std::vector<Cover>& covers, bool dark) {
  QImage im = clear_image(400, 300);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QPen pen(Qt::red, 3);
  p.setPen(pen);
  p.setBrush(Qt::green);
  const ShadowStyle st = sky_shadow_style(dark);
  draw_soft_shadows(p, covers, st.shade, st.strength);
  EXPECT_EQ(p.pen(), pen);
  EXPECT_EQ(p.brush().color(), QColor(Qt::green));
  p.end();
  return im;
}

TEST(SoftShadowTest, ReachAroundTheCardAndItsDarkestEdge) {
  const QRectF card(100, 100, 200, 100);
  for (const bool dark : {false, true}) {
    const QImage im = shadow_of({{card, true}}, dark);
    const auto alpha = [&](int x, int y) { return im.pixelColor(x, y).alpha(); };
    // 15 px above the top edge, 21 below the bottom, 18 to each side; the middle of each edge.
    EXPECT_GT(alpha(200, 85), 0);
    EXPECT_EQ(alpha(200, 84), 0);
    EXPECT_GT(alpha(200, 220), 0);
    EXPECT_EQ(alpha(200, 221), 0);
    EXPECT_GT(alpha(82, 150), 0);
    EXPECT_EQ(alpha(81, 150), 0);
    EXPECT_GT(alpha(317, 150), 0);
    EXPECT_EQ(alpha(318, 150), 0);
    // One ring at the rim, all nine along the card's edge.
    EXPECT_EQ(alpha(200, 85), 2);
    int all = 0;
    for (int i = HALO; i >= 2; i -= 2) all += shadow_ring_alpha(i, HALO, sky_shadow_style(dark).strength);
    EXPECT_NEAR(alpha(200, 202), all, 3);
    // Black in the dark themes, dark blue otherwise (low alphas round the colour coarsely).
    const QColor mid = im.pixelColor(200, 150);
    if (dark) {
      EXPECT_LE(std::max({mid.red(), mid.green(), mid.blue()}), 8);
    } else {
      EXPECT_LT(mid.red() + 20, mid.green());
      EXPECT_LT(mid.green() + 20, mid.blue());
    }
  }
}

TEST(SoftShadowTest, HiddenAndNarrowCardsCastNone) {
  struct Case {
    double width;
    bool visible;
    bool shadow;
  };
  for (const Case c : {Case{59.5, true, false}, Case{60, true, true}, Case{200, false, false}}) {
    const QImage im = shadow_of({{QRectF(100, 100, c.width, 100), c.visible}}, false);
    EXPECT_EQ(korvane::testing::painted_box(im).isEmpty(), !c.shadow) << c.width << " " << c.visible;
  }
  EXPECT_TRUE(korvane::testing::painted_box(shadow_of({}, true)).isEmpty());
}

TEST(SoftShadowTest, SpritesLayTheSameShadowAndAreMadeOncePerCardSize) {
  const std::vector<Cover> cards = {
      {QRectF(40, 40, 120, 90), true}, {QRectF(220, 60, 120, 90), true}, {QRectF(100, 180, 59, 60), true}};
  const ShadowStyle st = sky_shadow_style(true);
  for (const double dpr : {1.0, 1.5}) {
    QImage direct = clear_image(400, 300, dpr);
    QImage laid = clear_image(400, 300, dpr);
    {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing);
      draw_soft_shadows(p, cards, st.shade, st.strength);
    }
    ShadowSprites sprites;
    for (int frame = 0; frame < 3; ++frame) {
      laid.fill(Qt::transparent);
      QPainter p(&laid);
      p.setRenderHint(QPainter::Antialiasing);
      sprites.draw(p, cards, st.shade, st.strength, dpr);
    }
    EXPECT_EQ(sprites.built(), 1) << dpr;  // both wide cards share a size; the narrow one casts none
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x)
        worst = std::max(worst, std::abs(qAlpha(direct.pixel(x, y)) - qAlpha(laid.pixel(x, y))));
    // At a fractional ratio a sprite lands on whole device pixels, up to half a pixel off.
    EXPECT_LE(worst, dpr == 1.0 ? 1 : 6) << dpr;

    // A card that changes size gets a new sprite, and the old one is let go.
    QPainter p(&laid);
    sprites.draw(p, {{QRectF(40, 40, 130, 90), true}}, st.shade, st.strength, dpr);
    EXPECT_EQ(sprites.built(), 2);
    EXPECT_EQ(sprites.kept(), 1);
  }
}

}  // namespace
}  // namespace korvane::sky
