/*
 * Tests the building blocks of the line style: the wavering strokes of several passes, the
 * sampling of a path into points, the grey washes, and the skin and neck. Strokes are checked as
 * data, by their points and pens, with bounds on how far a point may stray; the skin is checked by
 * counting pixels in a rendered image. Equal arguments must give equal strokes throughout.
 */
#include "art/portrait/line_base.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "portrait_probe.h"

namespace korvane::line {
namespace {

QPointF element_at(const QPainterPath& path, int i) {
  return path.elementAt(i);
}

TEST(LineSketch, PassesOvershootAndDeterminism) {
  const QPointF two[] = {{10, 10}, {20, 10}};
  const QPointF five[] = {{10, 10}, {20, 12}, {30, 10}, {40, 12}, {50, 10}};
  // One point, none, or zero passes give an empty list, not a pass with an empty path.
  EXPECT_TRUE(sketch(std::span(two).first(1)).empty());
  EXPECT_TRUE(sketch({}).empty());
  EXPECT_TRUE(sketch(five, 1.0, 0, LINE, 0).empty());

  const auto one = sketch(five, 1.5, 4, LINE, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].pen.widthF(), 1.5);
  EXPECT_NEAR(one[0].pen.color().alphaF(), 0.9, 0.003);
  EXPECT_EQ(one[0].pen.capStyle(), Qt::RoundCap);
  EXPECT_EQ(one[0].pen.joinStyle(), Qt::RoundJoin);

  const auto three = sketch(five, 1.5, 4, LINE, 3);
  ASSERT_EQ(three.size(), 3u);
  // The first pass is the same whatever follows it: the passes share one generator in order.
  EXPECT_EQ(three[0].path, one[0].path);
  for (int k : {1, 2}) {
    // Later passes are fainter: 1.5 × 0.7 = 1.05 wide, with half the first pass's alpha.
    EXPECT_DOUBLE_EQ(three[k].pen.widthF(), 1.05);
    EXPECT_NEAR(three[k].pen.color().alphaF(), 0.45, 0.003);
  }
  EXPECT_NE(three[1].path, three[2].path);
  for (const auto& pass : three) {
    ASSERT_EQ(pass.path.elementCount(), 5);
    // Ends pushed outward along the first and last segments by at most 0.8, never inward.
    const QPointF s = element_at(pass.path, 0), e = element_at(pass.path, 4);
    // Unit vectors along the first segment (10, 2) and the last (10, −2), both √104 long. d0
    // points into the stroke, so the start is subtracted the other way round: `back` and `fwd` are
    // both positive for an outward push.
    const QPointF d0 = (five[1] - five[0]) / std::hypot(10.0, 2.0),
                  d1 = (five[4] - five[3]) / std::hypot(10.0, 2.0);
    const double back = QPointF::dotProduct(five[0] - s, d0), fwd = QPointF::dotProduct(e - five[4], d1);
    EXPECT_GE(back, 0);
    EXPECT_LT(back, 0.8);
    EXPECT_GE(fwd, 0);
    EXPECT_LT(fwd, 0.8);
    for (int i = 1; i < 4; ++i) {
      EXPECT_LE(std::abs(element_at(pass.path, i).x() - five[i].x()), 0.28);
      EXPECT_LE(std::abs(element_at(pass.path, i).y() - five[i].y()), 0.28);
    }
  }
  // No overshoot keeps the ends exactly, and the inner points move as with any overshoot.
  const auto still = sketch(five, 1.0, 4, LINE, 2, 0);
  // The second pass can agree only if the first uses up as many random numbers without overshoot
  // as with it; skipping those draws would shift the later offsets. The width, 1.0 against 1.5,
  // must not matter either.
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(element_at(still[k].path, 0), five[0]);
    EXPECT_EQ(element_at(still[k].path, 4), five[4]);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(element_at(still[k].path, i), element_at(three[k].path, i));
  }
  // Same arguments, same stroke; another point count, other offsets.
  EXPECT_EQ(sketch(five, 1.5, 4)[1].path, sketch(five, 1.5, 4)[1].path);
  const QPointF four[] = {{10, 10}, {20, 12}, {30, 10}, {50, 10}};
  // Point 1 starts from (20, 12) in both, so the difference lies in the offset alone.
  EXPECT_NE(element_at(sketch(four, 1.5, 4)[0].path, 1), element_at(sketch(five, 1.5, 4)[0].path, 1));
  // A zero first segment leaves the start where it is.
  const QPointF dup[] = {{10, 10}, {10, 10}, {30, 10}};
  // Dividing by this segment's zero length would give a NaN start.
  EXPECT_EQ(element_at(sketch(dup)[0].path, 0), QPointF(10, 10));

  QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setBrush(Qt::red);
  sk(p, five, 1.5, 4, SOFT, 3);
  // The pen of the last pass stays on the painter, and the red brush is gone, as it would fill a
  // drawn path. rgb() leaves the alpha out of the comparison.
  EXPECT_EQ(p.pen().color().rgb(), SOFT.rgb());
  EXPECT_DOUBLE_EQ(p.pen().widthF(), 1.05);
  EXPECT_EQ(p.brush().style(), Qt::NoBrush);
}

TEST(LineShapes, PathPointsWashSkinAndFace) {
  QPainterPath twenty(QPointF(0, 0));
  twenty.lineTo(20, 0);
  const auto pts = _path_pts(twenty);
  // A step of 1.6 gives int(20 / 1.6) + 1 = 13 points, both ends included.
  ASSERT_EQ(pts.size(), 13u);
  EXPECT_EQ(pts.front(), QPointF(0, 0));
  EXPECT_NEAR(pts.back().x(), 20, 1e-9);
  QPainterPath short_line(QPointF(0, 0));
  short_line.lineTo(3, 0);
  // By that rule a length of 3 would get 2 points; nine shows that a minimum applies.
  EXPECT_EQ(_path_pts(short_line).size(), 9u);
  // Along lines, curves and several subpaths alike, the points sit where the path's own
  // measure of its length puts them.
  QPainterPath mixed(QPointF(10, 10));
  mixed.lineTo(40, 10);
  mixed.cubicTo(60, 10, 60, 50, 30, 60);
  mixed.quadTo(10, 60, 10, 30);
  mixed.addEllipse(QPointF(100, 100), 20, 12);
  const auto along = _path_pts(mixed, 1.6);
  ASSERT_EQ(along.size(), static_cast<std::size_t>(mixed.length() / 1.6) + 1);
  for (std::size_t i = 0; i < along.size(); ++i) {
    const QPointF want = mixed.pointAtPercent(static_cast<double>(i) / static_cast<double>(along.size() - 1));
    EXPECT_NEAR(along[i].x(), want.x(), 0.05) << i;
    EXPECT_NEAR(along[i].y(), want.y(), 0.05) << i;
  }

  // A grey's luminance is its channel value, so 69 and 70 lie either side of a step.
  EXPECT_EQ(_wash(QColor(69, 69, 69)), QColor("#CFCFCF"));
  EXPECT_EQ(_wash(QColor(70, 70, 70)), QColor("#E6E6E6"));
  EXPECT_EQ(_wash(QColor(150, 150, 150)), PAPER);

  const QPainterPath face = _face_path();
  for (int i = 0; i < face.elementCount(); ++i) EXPECT_NE(QPointF(face.elementAt(i)), QPointF(102.5, 58));
  EXPECT_NEAR(face.boundingRect().bottom(), 107.5, 1e-9);

  const auto spots = [&](QColor skin) {
    AvatarLook lk;
    lk.skin = skin;
    const QImage img =
        testing::render_portrait([&](QPainter& p) { _skin(p, lk, face); }, Qt::transparent, true);
    int n = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) n += qAlpha(img.pixel(x, y)) == 255 && qRed(img.pixel(x, y)) < 240;
    return n;
  };
  EXPECT_EQ(spots(QColor(205, 205, 205)), 0);
  const int matte = spots(QColor(150, 150, 150)), dark = spots(QColor(149, 149, 149));
  EXPECT_GT(matte, 0);
  EXPECT_GT(dark, matte);

  AvatarLook lk;
  lk.skin = QColor("#F7DCC6");
  const auto neck = [&] {
    return testing::render_portrait([&](QPainter& p) { _neck(p, lk); }, Qt::transparent, true);
  };
  EXPECT_EQ(neck(), neck());
}

}  // namespace
}  // namespace korvane::line
