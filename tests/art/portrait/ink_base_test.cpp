/*
 * Checks the drawing tools of the ink style mostly through the geometry they compute: sampled
 * curves, outlines of tapered strokes, hatch lines and dot centres. Expected values are worked out
 * by hand, with exact equality where a seed must reproduce the same lines. Images serve to show
 * that hatching repeats and stays inside its clip. The tests also fix what each tool does to the
 * painter: hatch and dots hand it back as it was, while stroke and _outline leave their own pen
 * and brush set.
 */
#include "art/portrait/ink_base.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "portrait_probe.h"

namespace korvane::ink {
namespace {

TEST(InkTone, LuminanceThresholds) {
  EXPECT_DOUBLE_EQ(_lum(INK), 18.0);
  EXPECT_DOUBLE_EQ(_lum(PENCIL), 112.0);
  EXPECT_NEAR(_lum(PAPER), 252.071, 1e-9);
  EXPECT_EQ(_tone(INK), "noir");
  EXPECT_EQ(_tone(PENCIL), "hachure");
  EXPECT_EQ(_tone(PAPER), "blanc");
  // The grey of 149 sits just under 150 in the order of additions the thresholds assume.
  EXPECT_EQ(_lum(QColor(149, 149, 149)), 148.99999999999997);
  // The greys stand on either side of both borders: black below 70, hatching from 70 to just under
  // 150, white from 150.
  const std::pair<int, const char*> greys[] = {
      {69, "noir"}, {70, "hachure"}, {149, "hachure"}, {150, "blanc"}};
  for (const auto& [g, tone] : greys) EXPECT_EQ(_tone(QColor(g, g, g)), tone) << g;
  EXPECT_EQ(_tone("#1C1410"), "noir");
  // A name that is not a colour raises no error: its luminance is 0, which falls in the black
  // range.
  EXPECT_EQ(_tone("pas une couleur"), "noir");
  EXPECT_EQ(_lum("pas une couleur"), 0.0);
}

TEST(InkBezier, SamplesBothEndsAndChecksItsInput) {
  // Sixteen steps by default give 17 points, so index 8 is t = 0.5. There the weights are 1/4, 1/2
  // and 1/4, hence x = 5 + 2.5 and y = 2.5.
  const auto q = _bez({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
  ASSERT_EQ(q.size(), 17u);
  EXPECT_EQ(q.front(), QPointF(0, 0));
  EXPECT_DOUBLE_EQ(q[8].x(), 7.5);
  EXPECT_DOUBLE_EQ(q[8].y(), 2.5);
  EXPECT_EQ(q.back(), QPointF(10, 10));
  const auto c = _bez({QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)}, 4);
  ASSERT_EQ(c.size(), 5u);
  // Index 2 of 4 steps is again t = 0.5, now with weights 1/8, 3/8, 3/8 and 1/8: x = 30/8 + 10/8 =
  // 5 and y = 30/8 + 30/8 = 7.5.
  EXPECT_DOUBLE_EQ(c[2].x(), 5.0);
  EXPECT_DOUBLE_EQ(c[2].y(), 7.5);
  EXPECT_EQ(c.back(), QPointF(10, 0));
  // Two points make neither a quadratic nor a cubic, and zero steps leave nothing to divide by, so
  // both are refused with an exception.
  EXPECT_THROW(_bez({QPointF(0, 0), QPointF(1, 1)}), std::invalid_argument);
  EXPECT_THROW(_bez({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2)}, 0), std::invalid_argument);
}

// Half-widths of a rightward stroke at each point: its first edge runs along y + hw.
std::vector<double> half_widths(std::span<const QPointF> pts, double w, Taper taper) {
  // This works only for points on a level line running right, where the width is measured straight
  // down. It also relies on the first edge taking the path's first elements, one per point.
  const QPainterPath path = stroke_path(pts, w, taper);
  std::vector<double> out;
  for (std::size_t i = 0; i < pts.size(); ++i)
    out.push_back(path.elementAt(static_cast<int>(i)).y - pts[i].y());
  return out;
}

TEST(InkStroke, WidthsAndTapers) {
  const auto line = [](int n) {
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(i * 2.0, 50);
    return pts;
  };
  const auto two = line(2), three = line(3), seventeen = line(17), five = line(5);
  // With two points both are ends, so the stroke never reaches full width: the half-width of 1 is
  // cut to a fifth at each.
  for (double hw : half_widths(two, 2.0, {})) EXPECT_NEAR(hw, 0.2, 1e-9);
  EXPECT_NEAR(half_widths(three, 2.0, {})[1], 1.0, 1e-9);
  const auto hw17 = half_widths(seventeen, 2.0, {});
  // By default the width grows over the first quarter and shrinks over the last. Point 1 of 17 is
  // at t = 1/16, a quarter of the ramp, so its factor is 0.2 + 0.8 × 0.25 = 0.4.
  const double ramp[] = {0.2, 0.4, 0.6, 0.8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(hw17[i], ramp[i], 1e-12) << i;
    EXPECT_NEAR(hw17[16 - i], ramp[i], 1e-12) << i;
  }
  for (int i = 4; i <= 12; ++i) EXPECT_NEAR(hw17[i], 1.0, 1e-9);
  // A taper of zero means no ramp at all: even the ends keep the full half-width.
  for (double hw : half_widths(five, 3.0, {0, 0})) EXPECT_NEAR(hw, 1.5, 1e-9);
  // A fifth of the half-width 0.25 would be 0.05, but the ends stop at 0.1, so a thin stroke does
  // not vanish at its tips.
  const auto thin = half_widths(five, 0.5, {});
  EXPECT_NEAR(thin.front(), 0.1, 1e-9);
  EXPECT_NEAR(thin.back(), 0.1, 1e-9);
  // Overlapping ramps: each point takes the smaller factor (t = 0.5: min(0.5/0.8, 0.5/0.6)).
  EXPECT_NEAR(half_widths(five, 2.0, {0.8, 0.6})[2], 0.2 + 0.8 * 0.625, 1e-12);
  // The path runs out along one edge and back along the other.
  const QPainterPath path = stroke_path(three, 2.0, {});
  // Three points out, three back and the closing line make seven elements. Element 3 is where the
  // path turns back, at the last point on the upper edge: 50 − 0.2.
  EXPECT_EQ(path.elementCount(), 7);
  EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(4, 49.8));

  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(Qt::red);
  stroke(p, std::span(two).first(1));
  EXPECT_EQ(p.pen().color(), QColor(Qt::red));  // one point: nothing at all
  // The stroke is a filled outline, so it needs no pen and puts its colour in the brush. Both stay
  // on the painter afterwards, so callers must set their own again.
  stroke(p, two, 1.6, {}, Qt::blue);
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  EXPECT_EQ(p.brush().color(), QColor(Qt::blue));
}

QPainterPath square(double x, double y, double side) {
  QPainterPath path;
  path.addRect(x, y, side, side);
  return path;
}

TEST(InkHatch, SpanSeedAndDeterminism) {
  const QPainterPath clip = square(10, 10, 20);
  const auto lines = hatch_lines(clip);
  ASSERT_FALSE(lines.empty());
  // The span is half the diagonal of the square's box, widened from 20 to 28, plus 2. Lines laid
  // from −span to +span thus cover the clip at any angle.
  const double span = std::hypot(28.0, 28.0) / 2 + 2;
  EXPECT_NEAR(span, 21.80, 0.005);
  // The first line's centre lies within 0.4 of −span along the normal of −35°.
  const double rad = -35 * std::numbers::pi / 180;
  const QPointF centre(20, 20), normal(-std::sin(rad), std::cos(rad));
  const QPointF mid = (lines[0].line.p1() + lines[0].line.p2()) / 2;
  const double off = QPointF::dotProduct(mid - centre, normal);
  EXPECT_NEAR(off, -span, 0.4);
  // The length is measured along the hatch direction. The ends vary, but a line stays between 1.7
  // and 2 spans, here about 37.1 to 43.6.
  const double along =
      QPointF::dotProduct(lines[0].line.p2() - lines[0].line.p1(), QPointF(std::cos(rad), std::sin(rad)));
  EXPECT_GE(along, 1.7 * span - 1e-9);
  EXPECT_LE(along, 2 * span + 1e-9);
  for (const HatchLine& l : lines) {
    EXPECT_GE(l.width, 0.6 * 0.7);
    EXPECT_LT(l.width, 0.6 * 1.2);
  }
  // At a gap of 3, a width of 43.6 holds about 14.5 lines; the tolerance of 3 leaves room for
  // uneven spacing.
  EXPECT_NEAR(static_cast<double>(lines.size()), 2 * span / 3.0, 3);

  const auto same = hatch_lines(clip);
  ASSERT_EQ(same.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(same[i].line, lines[i].line);
    EXPECT_EQ(same[i].width, lines[i].width);
  }
  EXPECT_NE(hatch_lines(clip, {.seed = 2})[0].line, lines[0].line);

  // The cross pass follows the first from the same generator.
  const auto cross = hatch_lines(clip, {.cross = true});
  ASSERT_GT(cross.size(), lines.size());
  // Turning the cross pass on must not disturb the first pass, so its lines are compared exactly
  // and the crossing ones come after them.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(cross[i].line, lines[i].line);
  EXPECT_NEAR(cross[lines.size()].line.angle(), 360 - 40.0, 1e-9);  // QLineF counts angles upward

  // A step of zero or less would never reach the far side, so such gaps give an empty list.
  for (double gap : {0.0, -1.0}) {
    EXPECT_TRUE(hatch_lines(clip, {.gap = gap}).empty());
    EXPECT_TRUE(dot_centres(clip.boundingRect(), gap).empty());
  }
}

TEST(InkHatch, ImagesRepeatAndThePainterIsHandedBack) {
  const QPainterPath clip = square(30, 30, 60);
  const auto draw = [&](QPainter& p) {
    hatch(p, clip, {.seed = 7, .cross = true});
    dots(p, clip.translated(20, 20));
  };
  const QImage once = testing::render_portrait(draw, Qt::transparent, true);
  // The green square is painted first with the same painter, to show that earlier drawing does not
  // alter the hatching. The comparison then starts at (10, 10), just past that square.
  const QImage other = testing::render_portrait(
      [&](QPainter& p) {
        p.fillRect(0, 0, 10, 10, Qt::green);
        draw(p);
      },
      Qt::transparent, true);
  EXPECT_EQ(once, testing::render_portrait(draw, Qt::transparent, true));
  EXPECT_EQ(once.copy(10, 10, 150, 150), other.copy(10, 10, 150, 150));
  // Nothing outside the clips.
  EXPECT_EQ(qAlpha(once.pixel(25, 25)), 0);
  EXPECT_EQ(qAlpha(once.pixel(115, 40)), 0);
  testing::expect_state_restored([&](QPainter& p) {
    hatch(p, clip);
    dots(p, clip);
    // A gap that draws nothing must hand the painter back unchanged as well.
    hatch(p, clip, {.gap = 0});
    dots(p, clip, {.gap = -2});
  });
}

TEST(InkDots, TheLatticeOfATenUnitSquare) {
  // Rows are 0.87 of the gap apart, 2.958 here, and every second row is shifted by half a gap,
  // 1.7. The lattice runs past the square, to 11.9 across and 11.832 down, so the dots need a clip
  // to stay inside it.
  const auto centres = dot_centres(QRectF(0, 0, 10, 10), 3.4);
  ASSERT_EQ(centres.size(), 20u);  // five rows of four
  const double row0[] = {0, 3.4, 6.8, 10.2}, row1[] = {1.7, 5.1, 8.5, 11.9};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(centres[i].x(), row0[i], 1e-12);
    EXPECT_EQ(centres[i].y(), 0);
    EXPECT_NEAR(centres[4 + i].x(), row1[i], 1e-12);
    EXPECT_NEAR(centres[4 + i].y(), 2.958, 1e-12);
  }
  EXPECT_NEAR(centres.back().y(), 11.832, 1e-9);
}

TEST(InkPaths, PolyAndOutline) {
  EXPECT_EQ(_poly({QPointF(3, 4)}).boundingRect().width(), 0);
  const QPainterPath tri = _poly({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)});
  // Three corners and the closing line make four elements. The point (8, 8) is inside the bounding
  // box but beyond the slanted side, where x + y = 10.
  EXPECT_EQ(tri.elementCount(), 4);
  EXPECT_TRUE(tri.contains(QPointF(2, 2)));
  EXPECT_FALSE(tri.contains(QPointF(8, 8)));
  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setBrush(Qt::red);
  // The red brush set before must not fill the triangle: _outline removes it and leaves its own
  // round pen on the painter.
  _outline(p, tri, 2.5);
  EXPECT_EQ(p.brush().style(), Qt::NoBrush);
  EXPECT_EQ(p.pen().color(), INK);
  EXPECT_EQ(p.pen().widthF(), 2.5);
  EXPECT_EQ(p.pen().capStyle(), Qt::RoundCap);
  EXPECT_EQ(p.pen().joinStyle(), Qt::RoundJoin);
}

}  // namespace
}  // namespace korvane::ink
