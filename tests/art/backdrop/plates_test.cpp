#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "art/backdrop/plates.h"

namespace korvane::backdrop {
namespace {

// A synthetic plate: a filled disc in the alpha channel, colour channels ignored.
void write_plate(const QString& dir, const std::string& stem) {
  QImage img(60, 90, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setBrush(QColor(0, 255, 0));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(10, 20, 40, 50));
  p.end();
  ASSERT_TRUE(img.save(dir + "/" + QString::fromStdString(stem) + ".png"));
}

TEST(AnatomyPlates, OnlyPresentStemsInTheirFixedOrder) {
  QTemporaryDir dir;
  write_plate(dir.path(), "vessaro_etudes");
  write_plate(dir.path(), "vessaro_epaule");
  Plates plates(dir.path().toStdString());
  EXPECT_EQ(plates.stems(), (std::vector<std::string>{"vessaro_epaule", "vessaro_etudes"}));
  EXPECT_TRUE(Plates(dir.path().toStdString() + "/absent").stems().empty());
}

TEST(AnatomyPlates, ScheduleCrossFadesEachSlotThroughItsOwnPlates) {
  // t = 0: slot 0 on the first plate at the start of its turn, slot 1 half-way through the second.
  auto at0 = plate_schedule(0, 13);
  ASSERT_EQ(at0.size(), 2U);
  EXPECT_EQ(at0[0].plate, 0);
  EXPECT_DOUBLE_EQ(at0[0].opacity, 1.0);
  EXPECT_DOUBLE_EQ(at0[0].u, 0.0);
  EXPECT_EQ(at0[1].plate, 1);
  EXPECT_DOUBLE_EQ(at0[1].u, 0.5);
  // t = 13.75: slot 1 in the middle of its fade from the second plate to the fourth.
  auto mid = plate_schedule(13.75, 13);
  ASSERT_EQ(mid.size(), 3U);
  EXPECT_EQ(mid[1].slot, 1);
  EXPECT_EQ(mid[1].plate, 1);
  EXPECT_NEAR(mid[1].opacity, 0.5, 1e-9);
  EXPECT_NEAR(1 + 0.1 * mid[1].u, 1.0923, 1e-4);
  EXPECT_EQ(mid[2].plate, 3);
  EXPECT_NEAR(mid[2].opacity, 0.5, 1e-9);
  EXPECT_EQ(mid[2].u, 0.0);
  // t = 30: slot 0 mid-fade from the first plate to the third.
  auto late = plate_schedule(30, 13);
  ASSERT_EQ(late[1].slot, 0);
  EXPECT_EQ(late[1].plate, 2);
  // One plate fades into itself in both slots; none at all shows nothing.
  for (const PlateDraw& d : plate_schedule(30, 1)) EXPECT_EQ(d.plate, 0);
  EXPECT_TRUE(plate_schedule(5, 0).empty());
}

TEST(AnatomyPlates, OneFileLoadPerStemAndOneTintPerHeight) {
  QTemporaryDir dir;
  write_plate(dir.path(), "vessaro_crane");
  Plates plates(dir.path().toStdString());
  LayerCache cache;
  auto pm = plates.plate(cache, "vessaro_crane", 420.0, 1.5, QColor("#4E3519"));
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->height(), 630);  // device pixels at 150 %
  EXPECT_DOUBLE_EQ(pm->devicePixelRatio(), 1.5);
  plates.plate(cache, "vessaro_crane", 420.7, 1.5, QColor("#4E3519"));  // same whole height
  EXPECT_EQ(plates.tints, 1);
  cache.clear();  // a resize
  plates.plate(cache, "vessaro_crane", 300.0, 1.0, QColor("#4E3519"));
  EXPECT_EQ(plates.loads, 1);
  EXPECT_EQ(plates.tints, 2);
  // The drawing keeps its alpha and takes the ink everywhere.
  const QImage img = pm->toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb inside = img.pixel(img.width() / 2, img.height() / 2);
  EXPECT_EQ(qAlpha(inside), 255);
  EXPECT_EQ(QColor(inside).name(), QString("#4e3519"));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

TEST(AnatomyPlates, AMissingFileIsTriedAgainAndWithoutPlatesOnlyPaperShows) {
  QTemporaryDir dir;
  write_plate(dir.path(), "vessaro_main");
  Plates plates(dir.path().toStdString());
  QFile::remove(dir.path() + "/vessaro_main.png");
  LayerCache cache;
  EXPECT_FALSE(plates.plate(cache, "vessaro_main", 200, 1, Qt::black));
  EXPECT_FALSE(plates.plate(cache, "vessaro_main", 200, 1, Qt::black));
  EXPECT_EQ(plates.loads, 2);

  const Look look{false, std::nullopt, QColor("#3366CC"), QColor("#FFFFFF")};
  Plates none(dir.path().toStdString() + "/nothing");
  QImage a(200, 100, QImage::Format_ARGB32_Premultiplied), b = a;
  LayerCache ca, cb;
  {
    QPainter p(&a);
    paint_anatomie(p, 200, 100, 0, none, look, ca, 1.0);
    QPainter q(&b);
    q.drawPixmap(0, 0, paper(cb, 200, 100, look));
  }
  EXPECT_EQ(a, b);
}

TEST(AnatomyPlates, TheBandsKeptPictureLightsAsItsGradientDoes) {
  QTemporaryDir dir;
  write_plate(dir.path(), "vessaro_main");
  Plates plates(dir.path().toStdString());
  for (const bool dark : {false, true}) {
    const Look look{dark, std::nullopt, QColor("#3366CC"), QColor("#FFFFFF")};
    LayerCache cache;
    for (const double t : {0.0, 17.3, 29.0}) {  // the band entering, mid-page, leaving
      const AnatomieLayers layers = anatomie_layers(320, 200, t, plates, look, cache, 1.0);
      ASSERT_FALSE(layers.light.picture.isNull());
      AnatomieLayers filled = layers;
      filled.light = {};
      auto render = [&](const AnatomieLayers& l) {
        QImage img(320, 200, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setClipRegion(QRegion(0, 0, 320, 90) + QRegion(40, 90, 200, 110));
        draw_anatomie(p, 320, 200, t, l, look);
        return img;
      };
      const QImage kept = render(layers), gradient = render(filled);
      int most = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const QRgb a = kept.pixel(x, y), b = gradient.pixel(x, y);
          most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b))});
        }
      EXPECT_LE(most, 1) << dark << " " << t;
    }
    EXPECT_EQ(cache.count({"band", {}, 320, 200}), 1U);  // made once per size
  }
}

}  // namespace
}  // namespace korvane::backdrop
