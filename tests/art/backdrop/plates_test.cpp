#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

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

// A plate with every kind of alpha a drawing has: a soft disc, thin antialiased strokes, a flat
// half-tone block, and ink up to its right and bottom edges, where the sample clamps.
void write_rich_plate(const QString& dir, const std::string& stem) {
  QImage img(120, 160, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient soft(QPointF(50, 60), 40);
  soft.setColorAt(0, QColor(0, 0, 0, 255));
  soft.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(img.rect(), soft);
  p.setPen(QPen(QColor(10, 200, 30), 1.3));
  for (int i = 0; i < 8; ++i) p.drawEllipse(QRectF(20 + i * 3, 70 + i * 4, 80 - i * 6, 70 - i * 8));
  p.fillRect(QRect(70, 10, 50, 30), QColor(0, 0, 0, 128));
  p.fillRect(QRect(0, 150, 120, 10), QColor(0, 0, 0, 200));
  p.end();
  ASSERT_TRUE(img.save(dir + "/" + QString::fromStdString(stem) + ".png"));
}

// The greatest channel difference of two pictures over the pixels where `where` holds, and their
// mean difference over all of them.
struct Difference {
  int most_inside = 0, most_edge = 0;
  double mean = 0;
};
Difference compare(const QImage& a, const QImage& b, const std::function<bool(int, int)>& inside) {
  Difference d;
  double total = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      total += most;
      int& into = inside(x, y) ? d.most_inside : d.most_edge;
      into = std::max(into, most);
    }
  d.mean = total / (a.width() * a.height());
  return d;
}

TEST(AnatomyPlates, HandBlendedPlatesMatchTheEnginesSmoothDrawing) {
  QTemporaryDir dir;
  write_rich_plate(dir.path(), "vessaro_bras");
  Plates plates(dir.path().toStdString());
  LayerCache cache;
  const QColor ink("#4E3519");
  const auto tinted = plates.plate(cache, "vessaro_bras", 150.0, 1.0, ink);
  ASSERT_TRUE(tinted);
  const PlateLayer with_mask{{}, *tinted, plates.mask("vessaro_bras", *tinted)};
  ASSERT_TRUE(with_mask.mask);
  const PlateLayer engine_only{{}, *tinted, nullptr};
  struct Case {
    double zoom;
    QPointF at;
    double opacity;
    QRegion clip;  // none when empty
    bool antialiased;
    QImage::Format format;
    QPoint moved;  // the painter's translation
  };
  const QRegion holed = QRegion(0, 0, 220, 200) - QRegion(40, 50, 90, 60);
  const QRegion cells = QRegion(0, 0, 220, 30) + QRegion(0, 30, 25, 170) + QRegion(150, 30, 70, 120);
  const Case cases[] = {
      {1.0, {10, 12}, 0.58, {}, true, QImage::Format_RGB32, {}},
      {1.0, {10.6, 12.3}, 0.58, {}, true, QImage::Format_RGB32, {}},  // at its own size: copied
      {1.0, {-4.5, 60.5}, 0.4, holed, true, QImage::Format_RGB32, {}},
      {1.037, {10.3, 7.6}, 0.29, {}, true, QImage::Format_RGB32, {}},
      {1.1, {-20.4, -15.2}, 0.58, {}, true, QImage::Format_RGB32, {}},  // off the top left
      {1.06, {130.7, 60.2}, 0.5, {}, true, QImage::Format_RGB32, {}},   // off the bottom right
      {1.05, {20.5, 10.25}, 0.58, holed, true, QImage::Format_RGB32, {}},
      {1.02, {30.9, 20.1}, 0.45, cells, true, QImage::Format_RGB32, {}},
      {1.08, {15.5, 9.7}, 0.58, {}, false, QImage::Format_RGB32, {}},
      {1.04, {12.2, 18.8}, 0.58, holed, true, QImage::Format_ARGB32_Premultiplied, {}},
      {1.09, {3.3, 4.4}, 0.58, cells, true, QImage::Format_RGB32, {7, -3}},
      {1.01, {40.6, 22.4}, 0.03, {}, true, QImage::Format_RGB32, {}},
  };
  for (const Case& c : cases) {
    const QRectF target(c.at, QSizeF(tinted->width(), tinted->height()) * c.zoom);
    auto render = [&](const PlateLayer& plate) {
      QImage img(220, 200, c.format);
      {
        QPainter p(&img);
        QLinearGradient ground(0, 0, 220, 200);
        ground.setColorAt(0, QColor(248, 243, 233, 255));
        ground.setColorAt(1, QColor(60, 80, 120, c.format == QImage::Format_RGB32 ? 255 : 160));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(img.rect(), ground);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing, c.antialiased);
        p.translate(c.moved);
        if (!c.clip.isEmpty()) p.setClipRegion(c.clip.translated(-c.moved));
        lay_plate(p, plate, target, ink, c.opacity);
      }
      return img;
    };
    const QImage by_hand = render(with_mask), engine = render(engine_only);
    // Inside: a pixel at least one pixel clear of the target's edges.
    const QRectF device = target.translated(c.moved);
    const Difference d = compare(by_hand, engine, [&](int x, int y) {
      return device.adjusted(1, 1, -1, -1).contains(QRectF(x, y, 1, 1)) ||
             !device.intersects(QRectF(x, y, 1, 1));
    });
    EXPECT_LE(d.most_inside, 2) << c.zoom << " " << c.at.x();
    EXPECT_LE(d.most_edge, 6) << c.zoom << " " << c.at.x();
    EXPECT_LT(d.mean, 0.3) << c.zoom << " " << c.at.x();
  }
}

TEST(AnatomyPlates, MaskIsUsedOnlyWhereThePainterLaysPlainPixels) {
  // A mask that disagrees with its picture shows which of the two was drawn.
  QTemporaryDir dir;
  write_rich_plate(dir.path(), "vessaro_bras");
  Plates plates(dir.path().toStdString());
  LayerCache cache;
  const auto tinted = plates.plate(cache, "vessaro_bras", 150.0, 1.0, Qt::black);
  ASSERT_TRUE(tinted);
  auto blank = std::make_shared<PlateMask>(*plates.mask("vessaro_bras", *tinted));
  blank->alpha.fill(0);
  const PlateLayer plate{{}, *tinted, blank};
  struct Case {
    const char* what;
    QImage::Format format;
    std::function<void(QPainter&)> setup;
    bool by_hand;
  };
  const Case cases[] = {
      {"opaque image", QImage::Format_RGB32, [](QPainter&) {}, true},
      {"premultiplied image", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, true},
      {"whole-pixel translation", QImage::Format_RGB32, [](QPainter& p) { p.translate(3, 4); }, true},
      {"fractional translation", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }, false},
      {"scaled painter", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false},
      {"faded painter", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false},
      {"other composition", QImage::Format_RGB32,
       [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false},
      {"other format", QImage::Format_RGB888, [](QPainter&) {}, false},
  };
  for (const Case& c : cases) {
    QImage img(200, 200, c.format);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      c.setup(p);
      lay_plate(p, plate, QRectF(0, 0, tinted->width() * 1.05, tinted->height() * 1.05), Qt::black, 0.8);
    }
    QImage white(img.size(), c.format);
    white.fill(Qt::white);
    EXPECT_EQ(img == white, c.by_hand) << c.what;
  }
  // The mask kept is the latest height's: an older picture finds none.
  plates.plate(cache, "vessaro_bras", 120.0, 1.0, Qt::black);
  EXPECT_FALSE(plates.mask("vessaro_bras", *tinted));
  EXPECT_TRUE(plates.mask("vessaro_bras", *plates.plate(cache, "vessaro_bras", 120.0, 1.0, Qt::black)));
}

TEST(AnatomyPlates, HandLaidPageMatchesTheEnginesLayers) {
  QTemporaryDir dir;
  write_rich_plate(dir.path(), "vessaro_crane");
  write_plate(dir.path(), "vessaro_main");
  Plates plates(dir.path().toStdString());
  QRegion cells;  // a frame's clip around cards
  for (int x = 0; x < 480; x += 60) cells += QRect(x, 0, 45, 300);
  cells += QRect(0, 250, 480, 50);
  for (const bool dark : {false, true}) {
    const Look look{dark, std::nullopt, QColor("#3366CC"), QColor("#FFFFFF")};
    LayerCache cache;
    // Within one turn, in the middle of a cross-fade (the incoming plates at their own size),
    // and with the band on its way across.
    for (const double t : {3.0, 13.75, 29.0, 41.2}) {
      const AnatomieLayers layers = anatomie_layers(480, 300, t, plates, look, cache, 1.0);
      ASSERT_GE(layers.plates.size(), 2U);
      // On a plain opaque image the page is laid by hand; on a non-premultiplied one the engine
      // lays it, with the same arithmetic on opaque pixels.
      auto render = [&](QImage::Format format, const QRegion& clip) {
        QImage img(480, 300, format);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (!clip.isEmpty()) p.setClipRegion(clip);
        draw_anatomie(p, 480, 300, t, layers, look);
        p.end();
        return img.convertToFormat(QImage::Format_RGB32);
      };
      for (const QRegion& clip : {QRegion(), cells}) {
        const Difference d = compare(render(QImage::Format_RGB32, clip), render(QImage::Format_ARGB32, clip),
                                     [](int, int) { return true; });
        EXPECT_LE(d.most_inside, 3) << dark << " " << t;
        EXPECT_LT(d.mean, 0.5) << dark << " " << t;
      }
    }
  }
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
