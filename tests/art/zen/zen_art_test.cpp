/*
 * Pins the zen garden's painting to exact pixels, outline points and draw counts. The sand tests
 * render whole images and compare them with each other; the leaf and sprite tests build their
 * shapes from fixed seeds. A random draw added, dropped or moved in the painting code therefore
 * shifts the values after it and fails a test. The sprite tests share one cache and its paint
 * counter, so a test that counts paints clears the cache first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <tuple>
#include <vector>

#include "art/zen/items.h"
#include "art/zen/sand.h"
#include "core/zen/garden.h"

namespace korvane::zen {
namespace {

// `more` draws with the same painter straight over the sand, so it makes the whole difference from
// a bare render. The default, an empty function, leaves the sand bare.
QImage render_sand(const std::function<void(QPainter&)>& more = {}) {
  QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  paint_sand(p);
  if (more) more(p);
  return img;
}

QImage sprite_image(const std::string& kind, int seed, double r) {
  Json item = Json::object();
  item["k"] = kind;
  item["x"] = 0.0;
  item["y"] = 0.0;
  item["r"] = r;
  item["seed"] = seed;
  return sprite(item).pm.toImage();
}

TEST(Sand, TwoRendersAreIdentical) {
  EXPECT_EQ(render_sand(), render_sand());
}

TEST(Sand, RakeGroovesSitAtTheTinesWhateverTheDirection) {
  const QImage bare = render_sand();
  const QImage right = render_sand([](QPainter& p) { paint_rake(p, 100, 100, 200, 100); });
  const QImage left = render_sand([](QPainter& p) { paint_rake(p, 200, 100, 100, 100); });
  const QColor groove(197, 183, 154);
  // The tines sit 7 units apart around the stroke at y = 100, the outermost 14 away at 86 and 114.
  // A groove 2.4 wide centred on 86 spans 84.8 to 87.2, which covers row 86 fully, so its colour
  // is exact despite antialiasing.
  for (int y : {86, 93, 100, 107, 114}) {
    EXPECT_EQ(QColor(right.pixel(150, y)).rgb(), groove.rgb()) << y;
    EXPECT_EQ(QColor(left.pixel(150, y)).rgb(), groove.rgb()) << y;
  }
  // Going right the light ridge lies 2 units above each groove and the shadow below it; going
  // left, the other way round.
  auto light = [](const QImage& img, int y) { return QColor(img.pixel(150, y)).lightness(); };
  // For the groove at 86 the ridge lies at 84 going right and at 88 going left, because its offset
  // of -2 follows the stroke's normal, which turns round with the direction.
  EXPECT_GT(light(right, 84), light(left, 84));
  EXPECT_GT(light(left, 88), light(right, 88));
  EXPECT_EQ(right.pixel(150, 60), bare.pixel(150, 60));             // outside the rake's reach
  render_sand([](QPainter& p) { paint_rake(p, 50, 50, 50, 50); });  // a still step draws nothing harmful
}

// One rake step the plain way: tine after tine, within a tine shadow, groove, ridge.
void rake_tine_by_tine(QPainter& p, double x1, double y1, double x2, double y2) {
  // A still step has length 0. Dividing by 1 instead keeps the normal at zero, so the tines meet
  // in one point and no NaN arises.
  const double n = std::hypot(x2 - x1, y2 - y1) == 0 ? 1.0 : std::hypot(x2 - x1, y2 - y1);
  const double nx = -(y2 - y1) / n, ny = (x2 - x1) / n;
  // The shadow goes first because the groove covers its middle and the ridge its edge; another
  // order would change the pixels.
  const std::tuple<QColor, double, Qt::PenCapStyle, double> pens[] = {
      {QColor(222, 209, 181), 4.6, Qt::FlatCap, 0.6},
      {QColor(197, 183, 154), 2.4, Qt::RoundCap, 0.0},
      {QColor(244, 237, 223), 1.2, Qt::RoundCap, -2.0}};
  for (int k = 0; k < TINES; ++k)
    for (const auto& [colour, width, cap, d] : pens) {
      QPen pen(colour, width);
      pen.setCapStyle(cap);
      p.setPen(pen);
      // Tine 2 runs on the stroke itself. With a gap of 7, the ridge of tine 0 lies at -14 - 2 =
      // -16 along the normal.
      const double s = (k - 2.0) * TINE_GAP + d;
      p.drawLine(QPointF(x1 + nx * s, y1 + ny * s), QPointF(x2 + nx * s, y2 + ny * s));
    }
}

TEST(Sand, RakeStepsLeaveThePixelsOfTineByTineLines) {
  // Strokes in every direction, short and long steps, sharp bends, a still step and a stroke
  // crossing another.
  const std::vector<std::vector<QPointF>> strokes = {
      {{100, 100}, {200, 100}, {203.5, 104.1}, {180, 160}, {100, 100}},
      {{500, 300}, {500, 340}, {461.3, 377.7}, {461.3, 377.7}, {520.2, 311.9}},
      {{0, 0}, {4.1, 2.2}, {8.3, 0.4}, {12.0, 4.9}, {995.5, 639.9}},
      {{150, 80}, {150, 180}, {820.4, 90.6}}};
  auto replay = [&](auto step) {
    return render_sand([&](QPainter& p) {
      for (const auto& s : strokes)
        for (size_t i = 0; i + 1 < s.size(); ++i) step(p, s[i].x(), s[i].y(), s[i + 1].x(), s[i + 1].y());
    });
  };
  // Whole images are compared, so paint_rake must also match where tines, bends and strokes
  // overlap and the painting order shows.
  EXPECT_EQ(replay(paint_rake), replay(rake_tine_by_tine));
}

TEST(Sand, OutlineWithoutWavesIsTheInscribedPolygonAndStillDrawsEight) {
  Mt19937 rnd(5), twin(5);
  const QPainterPath path = noisy(rnd, 30, 20, 0.0);
  EXPECT_EQ(path.elementCount(), 73);  // 72 vertices and the closing line
  EXPECT_DOUBLE_EQ(path.elementAt(0).x, 30.0);
  EXPECT_DOUBLE_EQ(path.elementAt(0).y, 0.0);
  EXPECT_NEAR(path.elementAt(18).y, 20.0, 1e-9);  // straight down
  // noisy must use up eight real() draws even without waves. If it skipped them, whatever is drawn
  // next from the same generator would change.
  for (int i = 0; i < 8; ++i) twin.real();
  EXPECT_EQ(rnd.next(), twin.next());
  Mt19937 flat_rnd(5);
  const QPainterPath flat = noisy(flat_rnd, 30, 20, 0.0, 0.15);
  // The flattening of 0.15 raises the bottom to 20 * 0.85 = 17 while the top stays at -20.
  EXPECT_NEAR(flat.elementAt(18).y, 17.0, 1e-9);
  EXPECT_NEAR(flat.elementAt(54).y, -20.0, 1e-9);
}

TEST(Sand, SoftShadowGivesThePainterBack) {
  QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.translate(3, 4);
  p.setBrush(Qt::red);
  soft_shadow(p, 50, 50, 20, 10, 80);
  EXPECT_EQ(p.transform(), QTransform::fromTranslate(3, 4));
  EXPECT_EQ(p.brush().color(), QColor(Qt::red));
}

TEST(Leaves, FirstDrawsOfFixedSeeds) {
  Mt19937 one(1);
  // This pins the number of draws inside leaf_look as well as its results: one more or one fewer
  // would shift the randint below.
  const LeafLook a = leaf_look(one);
  EXPECT_EQ(a.kind, "erable");
  EXPECT_EQ(a.edge, QColor("#8E2430"));
  EXPECT_EQ(a.centre, QColor("#D44A3A"));
  EXPECT_NEAR(a.rot, 305.076, 5e-4);
  EXPECT_EQ(one.randint(15, 40), 39);  // the first speckle follows at once
  Mt19937 zero(0);
  const LeafLook b = leaf_look(zero);
  EXPECT_EQ(b.kind, "simple");
  EXPECT_EQ(b.edge, QColor("#7A5230"));
  EXPECT_NEAR(b.rot, 14.574, 5e-4);
}

TEST(Leaves, OutlinesOfTheThreeKinds) {
  const LeafShape maple = leaf_path("erable", 10);
  EXPECT_NEAR(maple.path.elementAt(45).x, 0.0, 1e-9);
  EXPECT_NEAR(maple.path.elementAt(45).y, -10.5, 1e-9);  // top lobe with its scallop
  EXPECT_NEAR(maple.path.elementAt(0).x, -4.0, 1e-9);    // the floor value: no lobe reaches
  EXPECT_EQ(maple.veins.size(), 5U);
  const LeafShape ginkgo = leaf_path("ginkgo", 10);
  const QPointF notch = ginkgo.path.elementAt(31);  // after the move to the base
  EXPECT_NEAR(std::hypot(notch.x() - ginkgo.base.x(), notch.y() - ginkgo.base.y()), 6.87, 0.01);
  EXPECT_EQ(ginkgo.veins.size(), 10U);
  const LeafShape plain = leaf_path("chene", 10);
  EXPECT_EQ(plain.base, QPointF(0, 7));
  EXPECT_EQ(plain.veins.size(), 7U);
  EXPECT_EQ(QPointF(plain.path.elementAt(0)), QPointF(0, -10));
}

TEST(Sprites, SizesAndOneBuildPerKindSeedAndRadius) {
  // Both sides fit 14.4 pixels per unit of radius: 15 gives 216, and 12 gives 172.8, which becomes
  // 173.
  EXPECT_EQ(sprite_side(12), 173);
  EXPECT_EQ(sprite_side(15), 216);
  clear_sprites();
  // The counter may already include sprites of earlier tests, so later counts are compared with
  // this reading.
  const long long before = sprites_painted();
  const QImage a = sprite_image("pierre", 99, 15.0);
  EXPECT_EQ(a.size(), QSize(216, 216));
  sprite_image("pierre", 99, 15.0);
  EXPECT_EQ(sprites_painted(), before + 1);  // the second is the cached one
  clear_sprites();
  EXPECT_EQ(sprite_image("pierre", 99, 15.0), a);  // painted again: pixel-identical
  EXPECT_EQ(sprite_image("mousse", 3, 20.5), sprite_image("mousse", 3, 20.5));
  // Anything that is neither stone nor moss is a leaf.
  clear_sprites();
  EXPECT_EQ(sprite_image("bambou", 1, 14.0), sprite_image("feuille", 1, 14.0));
  // Seeds matter.
  EXPECT_NE(sprite_image("pierre", 1, 15.0), sprite_image("pierre", 2, 15.0));
}

TEST(Sprites, PaintedInsideTheirSquareWithTransparentCorners) {
  for (const char* kind : {"pierre", "mousse", "feuille"}) {
    const QImage img = sprite_image(kind, 7, 20.0);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << kind;
    EXPECT_GT(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 200) << kind;
  }
}

TEST(Sprites, CacheIsBoundedInBytesAndEvictsSingleEntries) {
  clear_sprites();
  // 700 small sprites stay far below the byte bound: none is thrown away.
  for (int seed = 0; seed < 700; ++seed) sprite_image("feuille", seed, 1.0);
  EXPECT_EQ(sprites_cached(), 700);
  const long long before = sprites_painted();
  // The second pass must find the same 700 sprites cached; any that had been dropped would be
  // painted again and raise the count.
  for (int seed = 0; seed < 700; ++seed) sprite_image("feuille", seed, 1.0);
  EXPECT_EQ(sprites_painted(), before);
  clear_sprites();
}

}  // namespace
}  // namespace korvane::zen
