#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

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

// The largest difference of any channel between two pictures of one size.
int max_channel_difference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

TEST(Halos, KeptPicturesShadeAsTheRingsDoUnderAClip) {
  const std::vector<QRectF> cards = {QRectF(60, 40, 300, 150), QRectF(420, 40, 300, 150),
                                     QRectF(60.5, 260, 200, 90)};  // the last one off the pixel grid
  // A clip of many pieces, as a frame's repaint has.
  QRegion clip;
  for (int x = 0; x < 800; x += 40) clip += QRect(x, 0, 24, 400);
  for (const bool dark : {false, true}) {
    auto render = [&](auto&& shade) {
      QImage img(800, 400, QImage::Format_RGB32);
      img.fill(QColor(200, 220, 240));
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setClipRegion(clip);
      shade(p);
      return img;
    };
    HaloShade kept(dark);
    const QImage rings = render([&](QPainter& p) { draw_halos(p, cards, dark); });
    const QImage sprites = render([&](QPainter& p) { kept.draw(p, cards); });
    EXPECT_LE(max_channel_difference(rings, sprites), 2) << dark;
    EXPECT_NE(sprites.pixel(100, 30), qRgb(200, 220, 240)) << dark;  // shaded, inside the clip
    EXPECT_EQ(sprites.pixel(150, 30), qRgb(200, 220, 240)) << dark;  // outside the clip
    // The card off the grid is drawn ring by ring, exactly.
    EXPECT_EQ(rings.copy(38, 238, 245, 140), sprites.copy(38, 238, 245, 140)) << dark;
    EXPECT_EQ(kept.kept(), 1U);  // both whole cards share one picture
    QImage other(800, 400, QImage::Format_RGB32);
    QPainter p(&other);
    kept.draw(p, {QRectF(10, 10, 100, 100)});
    EXPECT_EQ(kept.kept(), 1U);  // the sizes no longer shown are let go
  }
}

TEST(Grounds, LaidByHandAsTheEngineLaysThem) {
  // An opaque ground and a translucent picture with every alpha, laid under a clip of many pieces,
  // by a moved painter, partly off the image: by hand on a plain image, by the engine on a
  // non-premultiplied one, which blends opaque pixels with the same arithmetic.
  QImage opaque(150, 90, QImage::Format_RGB32), translucent(150, 90, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 150; ++x) {
      opaque.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
      const int a = (x * 7 + y * 3) % 256;
      translucent.setPixel(x, y, qPremultiply(qRgba((x * 5) % 256, 255 - y, 90, a)));
    }
  QRegion clip;
  for (int x = 0; x < 200; x += 30) clip += QRect(x, 0, 21, 120);
  clip += QRect(0, 100, 200, 20);
  struct Case {
    const QImage* ground;
    QPoint at, moved;
    bool clipped;
  };
  const Case cases[] = {{&opaque, {0, 0}, {0, 0}, false},       {&opaque, {30, 25}, {0, 0}, true},
                        {&opaque, {-20, 50}, {7, -3}, true},    {&translucent, {0, 0}, {0, 0}, false},
                        {&translucent, {40, 35}, {0, 0}, true}, {&translucent, {-15, -10}, {5, 4}, true}};
  for (const Case& c : cases) {
    const QPixmap ground = QPixmap::fromImage(*c.ground);
    auto render = [&](QImage::Format format) {
      QImage img(200, 120, format);
      img.fill(QColor(30, 140, 200));
      QPainter p(&img);
      p.translate(c.moved);
      if (c.clipped) p.setClipRegion(clip.translated(-c.moved));
      lay_ground(p, ground, c.at);
      p.end();
      return img.convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(render(QImage::Format_RGB32), render(QImage::Format_ARGB32)) << c.at.x() << "," << c.at.y();
  }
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
