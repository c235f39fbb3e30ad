#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>
#include <set>

#include "art/sky/colours.h"
#include "art/sky/paint_hills.h"
#include "art/sky/paint_medina.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::clear_image;
using korvane::testing::painted_box;

TEST(HillsTest, CrestFollowsItsRow) {
  const double pi = std::numbers::pi;
  for (int k = 0; k < 3; ++k) {
    const HillRow r = HILLS[k];
    const double u = 200.0 / 800.0;
    const double want = 500 * r.base - r.amp * (std::sin(pi * r.waves * u + r.shift) +
                                                0.35 * std::sin(2.7 * pi * r.waves * u));
    EXPECT_NEAR(hill_y(k, 200, 800, 500), want, 1e-9) << k;
  }
  // A zero width counts as one pixel rather than dividing by zero.
  EXPECT_TRUE(std::isfinite(hill_y(0, 0, 0, 100)));
}

TEST(HillsTest, OutlinesAreMadeOncePerSizeAndCloseOnTheBottomEdge) {
  HillOutlines hills;
  const std::vector<QPainterPath>& a = hills.paths(800, 500);
  ASSERT_EQ(a.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const QPainterPath& p = a[k];
    ASSERT_EQ(p.elementCount(), 51 + 1);  // the closing element goes back to the start
    EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(0, 500));
    EXPECT_NEAR(p.elementAt(2).x - p.elementAt(1).x, 800.0 / 48, 1e-9);
    EXPECT_NEAR(p.elementAt(49).x, 800, 1e-9);
    EXPECT_NEAR(p.elementAt(49).y, hill_y(k, 800, 800, 500), 1e-9);
    EXPECT_EQ(QPointF(p.elementAt(50)), QPointF(800, 500));
  }
  EXPECT_EQ(&hills.paths(800, 500), &a);
  EXPECT_EQ(hills.builds(), 1);
  hills.paths(800, 501);
  hills.paths(801, 501);
  EXPECT_EQ(hills.builds(), 3);
}

TEST(MountainsTest, ShapesOfAnEightHundredByFiveHundredSky) {
  const auto m = mountain_shapes(800, 500);
  const std::vector<std::vector<QPointF>> want = {
      {{155, 350}, {210.25, 265.5}, {240, 220}, {265.5, 256.4}, {325, 350}},
      {{240, 220}, {260.4, 249.64}, {245.1, 241.84}, {229.8, 252.76}, {220.45, 248.08}},
      {{250, 350}, {290.3, 291.5}, {312, 260}, {330.6, 285.2}, {374, 350}},
      {{312, 260}, {326.88, 280.52}, {315.72, 275.12}, {304.56, 282.68}, {297.74, 279.44}}};
  const QPolygonF got[] = {m[0].body, m[0].cap, m[1].body, m[1].cap};
  for (int s = 0; s < 4; ++s) {
    ASSERT_EQ(got[s].size(), 5) << s;
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(got[s][i].x(), want[s][i].x(), 1e-9) << s << " " << i;
      EXPECT_NEAR(got[s][i].y(), want[s][i].y(), 1e-9) << s << " " << i;
    }
  }
  // The back hill hides the mountains' feet.
  for (double x = 155; x <= 374; x += 1) EXPECT_LT(hill_y(0, x, 800, 500), 323.4 + 1e-9) << x;
}

TEST(MedinaTest, ScaleAndBaseFollowTheHeight) {
  struct Case {
    double h, s;
  };
  for (const Case c : {Case{300, 0.3}, Case{420, 0.3}, Case{700, 0.5}, Case{980, 0.7}, Case{1200, 0.7}}) {
    EXPECT_NEAR(medina_scale(c.h), c.s, 1e-12) << c.h;
  }
  EXPECT_DOUBLE_EQ(medina_base(700), 521.5);
}

TEST(MedinaTest, HorseshoeArchSwellsAboveItsJambs) {
  const QPainterPath a = arch(0, 100, 10, 20);
  const QRectF box = a.boundingRect();
  EXPECT_NEAR(box.top(), 80, 1e-6);
  EXPECT_NEAR(box.bottom(), 100, 1e-6);
  EXPECT_NEAR(box.left(), -5.6, 1e-3);
  EXPECT_NEAR(box.right(), 5.6, 1e-3);
  EXPECT_TRUE(a.contains(QPointF(5.5, 85.6)));  // beyond the jamb at the spring line
  EXPECT_FALSE(a.contains(QPointF(5.2, 95)));   // straight jambs below
  EXPECT_TRUE(a.contains(QPointF(4.9, 95)));
}

TEST(MedinaTest, GroundShadowColumnsFadeTowardsTheMiddle) {
  // At night the left range's last column, at the very end of its fade, still gets one band.
  const auto bands = medina_shadow_bands(1000, 700, true);
  std::set<double> left, right;
  for (const ShadowBand& b : bands) (b.rect.x() < 500 ? left : right).insert(b.rect.x());
  EXPECT_EQ(left.size(), 37u);
  EXPECT_EQ(*left.begin(), 0);
  EXPECT_EQ(*left.rbegin(), 144);
  // The right range starts at 855, whose column fades to nothing.
  EXPECT_EQ(right.size(), 36u);
  EXPECT_EQ(*right.begin(), 859);
  EXPECT_EQ(*right.rbegin(), 999);

  for (const bool night : {false, true}) {
    std::vector<int> alphas;
    double top = 0;
    for (const ShadowBand& b : medina_shadow_bands(1000, 700, night)) {
      if (b.rect.x() != 100) continue;
      if (alphas.empty()) top = b.rect.y();
      alphas.push_back(b.alpha);
      EXPECT_NEAR(b.rect.width(), 4.2, 1e-12);
      EXPECT_NEAR(b.rect.height(), 0.85, 1e-12);
    }
    EXPECT_EQ(alphas, night ? std::vector<int>({63, 54, 45, 36, 27, 18, 9})
                            : std::vector<int>({41, 35, 29, 23, 17, 11, 5}));
    EXPECT_NEAR(top, hill_y(1, 100, 1000, 700), 1e-9);
  }
  // A sky no wider than one quarter gets both ranges over its whole width, unfaded.
  const auto narrow = medina_shadow_bands(100, 700, false);
  EXPECT_EQ(narrow.size(), 2u * 37 * 7);
}

TEST(MedinaTest, MerlonsDoNotDependOnTheScale) {
  for (const double s : {0.3, 0.5, 0.7}) {
    const auto gate = merlon_paths(0, 88 * s, 0, 9 * s);
    ASSERT_EQ(gate.size(), 6u) << s;
    EXPECT_NEAR(gate[0].boundingRect().width(), 9 * s, 1e-9);
    EXPECT_NEAR(gate[0].boundingRect().top(), -1.1 * 9 * s, 1e-9);
    EXPECT_NEAR(gate[0].boundingRect().center().x(), 88 * s / 12, 1e-9);
    EXPECT_EQ(merlon_paths(0, 28 * s, 0, 7 * s).size(), 2u) << s;
  }
  EXPECT_EQ(merlon_paths(0, 10, 0, 9).size(), 2u);  // too short a wall still gets two
}

// Where one quarter paints, in Medina units from its outer edge and above its base line.
QRectF quarter_reach(bool mosque, bool night) {
  const double s = 2, base = 600;
  SkyColours c = sky_colours(night ? "medina_nuit" : "medina_clair");
  QImage im = clear_image(700, 1000);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  draw_medina_quarter(p, base, s, mosque, c);
  p.end();
  const QRect box = painted_box(im);
  return QRectF(box.left() / s, (base - box.top()) / s, (box.right() + 1) / s, (base - box.bottom() - 1) / s);
}

TEST(MedinaTest, QuarterReachesFromTheMinaretToTheNearHouseAndUpToTheFinial) {
  for (const bool mosque : {false, true}) {
    for (const bool night : {false, true}) {
      const QRectF r = quarter_reach(mosque, night);
      EXPECT_NEAR(r.left(), 20, 0.6) << mosque << night;    // outer face of the minaret
      EXPECT_NEAR(r.width(), 292, 0.6) << mosque << night;  // inner wall of the near house
      EXPECT_NEAR(r.top(), 199, 0.6) << mosque << night;    // tip of the finial
      EXPECT_NEAR(r.height(), -FOOT, 0.6) << mosque << night;
    }
  }
}

TEST(MedinaTest, MosqueCrescentTopsTheMosque) {
  const double s = 2, base = 600, mx = 300;
  SkyColours c = sky_colours("medina_clair");
  QImage im = clear_image(700, 1000);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  draw_mosque(p, mx, base, s, c.city_shade, false, c);
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  EXPECT_EQ(p.brush().color(), QColor("#B7832F"));
  p.end();
  const QRect box = painted_box(im);
  EXPECT_NEAR((base - box.top()) / s, 124.6, 0.6);
  EXPECT_NEAR((box.right() + 1 - box.left()) / s, 118, 0.6);
  EXPECT_NEAR((box.bottom() + 1 - base) / s, FOOT, 0.6);
  // The mirrored drawing puts the light end of the dome outwards: white at the quarter's left end.
  EXPECT_TRUE(
      korvane::testing::near_colour(im.pixelColor(mx - 28 * s, base - 64 * s), QColor("#FFFFFF"), 12));
}

}  // namespace
}  // namespace korvane::sky
