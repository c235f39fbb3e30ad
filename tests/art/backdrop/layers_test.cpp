#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "art/backdrop/layers.h"
#include "art/backdrop/minimal.h"

namespace korvane::backdrop {
namespace {

TEST(Halos, RingAlphasFollowTheirTable) {
  const int dark[] = {3, 4, 5, 6, 6, 7, 8, 8, 9};
  const int light[] = {2, 3, 3, 4, 4, 5, 5, 6, 6};
  for (int n = 0, i = HALO; i > 0; i -= 2, ++n) {
    EXPECT_EQ(halo_alpha(i, true), dark[n]) << i;
    EXPECT_EQ(halo_alpha(i, false), light[n]) << i;
  }
}

TEST(Halos, ShadeReachesEighteenPixelsAroundTheLoweredCard) {
  // A card 400 × 200 at (100, 50): the widest ring runs from (82, 35) to (518, 271).
  QImage img(700, 400, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw_halos(p, {QRectF(100, 50, 400, 200)}, false);
  }
  EXPECT_NE(img.pixel(300, 38), qRgb(255, 255, 255));  // inside the widest ring, above the card
  EXPECT_EQ(img.pixel(300, 32), qRgb(255, 255, 255));  // beyond it
  EXPECT_NE(img.pixel(300, 268), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(300, 274), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(78, 150), qRgb(255, 255, 255));
  EXPECT_NE(img.pixel(85, 150), qRgb(255, 255, 255));
}

TEST(BaseGradient, CachedPerKeyAndSize) {
  LayerCache cache;
  const QPixmap& a = base(cache, 40, 30, Qt::black, Qt::white);
  const qint64 id = a.cacheKey();
  EXPECT_EQ(base(cache, 40, 30, Qt::red, Qt::red).cacheKey(), id);  // not repainted
  base(cache, 40, 30, Qt::black, Qt::white, "paperbase");
  EXPECT_EQ(cache.size(), 2U);  // side by side
  const QImage img = base(cache, 40, 30, Qt::black, Qt::white).toImage();
  EXPECT_LT(qRed(img.pixel(5, 0)), 20);
  EXPECT_GT(qRed(img.pixel(5, 29)), 230);
  EXPECT_EQ(base(cache, 0, 0, Qt::black, Qt::white).size(), QSize(1, 1));
}

TEST(Blend, TruncatesEachChannelAndDropsAlpha) {
  EXPECT_EQ(blend_q(QColor(0, 0, 0, 10), QColor(255, 255, 255), 0.5), QColor(127, 127, 127));
  EXPECT_EQ(blend_q(QColor("#102030"), QColor("#FFFFFF"), 0.0), QColor("#102030"));
}

TEST(MinimalBackdrop, ColoursBreatheFromThePanel) {
  const Look light{false, std::nullopt, QColor("#FF0000"), QColor("#000000")};
  const Look dark{true, std::nullopt, QColor("#FF0000"), QColor("#C8C8C8")};
  auto [top, bot] = minimal_colours(0, light);
  EXPECT_EQ(top, blend_q(light.panel, light.accent, 0.045));
  EXPECT_EQ(bot, blend_q(light.panel, light.accent, 0.09 + 0.02 * (1 + std::sin(1.0))));
  auto [dtop, dbot] = minimal_colours(0, dark);
  EXPECT_EQ(dtop, QColor(150, 150, 150));  // 25 % darker
  EXPECT_EQ(dbot, QColor(110, 110, 110));  // 45 % darker
  auto [peak, _] = minimal_colours(M_PI / 2 / 0.2, light);
  EXPECT_EQ(peak, blend_q(light.panel, light.accent, 0.06));
}

TEST(MinimalBackdrop, VignetteMadeOncePerSize) {
  const Look look{false, std::nullopt, QColor("#3366CC"), QColor("#F0F0F0")};
  LayerCache cache;
  QImage img(120, 80, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  paint_minimal(p, 120, 80, 0, look, cache);
  const qint64 id = cache.at({"vign", {}, 120, 80}).cacheKey();
  paint_minimal(p, 120, 80, 5, look, cache);
  EXPECT_EQ(cache.at({"vign", {}, 120, 80}).cacheKey(), id);
  EXPECT_EQ(cache.size(), 1U);
}

}  // namespace
}  // namespace korvane::backdrop
