/*
 * Checks that outlines built as filled areas look like those Qt paints with a pen. Each case in
 * the main test holds two paint callbacks, one using QPainter's own pen and one using the helpers;
 * drawn renders both under identical settings and compare counts the pixels that clearly disagree.
 * The small path builders supply shapes with different difficulties, such as sharp corners, smooth
 * bends and a cusp. Further tests check the painter state the helpers leave behind and the exact
 * distances of offset paths.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>

#include "art/cat/cat.h"
#include "art/cat/outline.h"

namespace korvane::testing {
namespace {

// A drawing at scale 3 into a transparent image, antialiased like the cat.
QImage drawn(const std::function<void(QPainter&)>& paint) {
  // At three pixels per unit the canvas shows 80 by about 66 units, so the shapes and half their
  // pen width have to fit in that range.
  QImage img(240, 200, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(3, 3);
  paint(p);
  return img;
}

int channel_gap(QRgb a, QRgb b) {
  // Takes the largest single difference rather than a sum, so several small deviations cannot add
  // up to a false alarm. Alpha counts as a channel, which makes a painted pixel differ from an
  // empty one whatever its colour.
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Qt's own curved strokes come out a few hundredths of a unit thinner than the pen, so edge
// pixels may differ; a missing end, a wrong side or a hole makes pixels that one picture paints
// fully in one colour and the other fully in another, or not at all.
struct Gap {
  int painted = 0;  // pixels either picture covers
  int apart = 0;    // of those, pixels whose colours differ by more than 60 % of the range
  // Alpha summed over the picture in units of whole pixels, so two half-covered pixels count as
  // one.
  double cover_want = 0, cover_got = 0;
};
Gap compare(const QImage& want, const QImage& got) {
  Gap g;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
      // Coverage is added before the skip below, which is harmless since doubly transparent pixels
      // contribute zero.
      g.cover_want += qAlpha(a) / 255.0;
      g.cover_got += qAlpha(b) / 255.0;
      if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
      ++g.painted;
      // 153 is 60 % of 255. Outline (30, 58, 138) against fill (246, 201, 149) gives a gap of 216
      // in red, so a pixel with line in one picture and fill in the other is counted.
      if (channel_gap(a, b) > 153) ++g.apart;
    }
  return g;
}

QPainterPath crown() {
  QPainterPath c;
  c.moveTo(20, 50);
  c.lineTo(18, 25);
  c.lineTo(32, 38);
  c.lineTo(40, 15);
  c.lineTo(48, 38);
  c.lineTo(62, 25);
  c.lineTo(60, 50);
  // Closing the path gives the bottom corner at the start point a join like the others, instead of
  // two loose ends.
  c.closeSubpath();
  return c;
}

QPainterPath reversed(const QPainterPath& path) {
  // Same shape with the opposite winding, for checking that the outer side is found whichever way
  // a path runs.
  return path.toReversed();
}

QPainterPath blob() {
  QPainterPath b;
  b.moveTo(15, 55);
  b.cubicTo(10, 25, 30, 12, 40, 12);
  b.cubicTo(50, 12, 70, 25, 65, 55);
  b.closeSubpath();
  return b;
}

QPainterPath wavy() {
  QPainterPath w;
  w.moveTo(10, 40);
  w.quadTo(25, 15, 40, 40);
  // The control points (25, 15) and (55, 65) lie in line with (40, 40), so the two curves meet
  // smoothly there while the bend changes side.
  w.quadTo(55, 65, 70, 35);
  return w;
}

QPainterPath mouth() {
  QPainterPath m;
  m.moveTo(20, 30);
  m.quadTo(30, 45, 40, 30);
  // The first curve arrives at (40, 30) heading along (10, -15) and the second leaves along (10,
  // 15), which makes a sharp corner inside an open path.
  m.quadTo(50, 45, 60, 30);
  return m;
}

TEST(Outline, FillsPaintWhatTheRoundPenAndBrushPaint) {
  const QColor line("#1E3A8A"), fill("#F6C995");
  const QPen round = pet::_pen(line, 2.4);
  struct Case {
    // qt paints the reference and ours paints the same thing through the helpers. The lambdas
    // capture the colours and pen by reference, so the cases must not outlive this test's locals.
    std::string what;
    std::function<void(QPainter&)> qt, ours;
  };
  const Case cases[] = {
      {"ellipse",
       [&](QPainter& p) {
         p.setPen(round);
         p.setBrush(fill);
         p.drawEllipse(QPointF(40, 35), 25, 15);
       },
       [&](QPainter& p) { pet::ellipse_outlined(p, QPointF(40, 35), 25, 15, line, 2.4, fill); }},
      {"rounded rectangle",
       [&](QPainter& p) {
         p.setPen(round);
         p.setBrush(fill);
         p.drawRoundedRect(QRectF(10, 20, 60, 25), 7, 7);
       },
       [&](QPainter& p) { pet::rounded_outlined(p, QRectF(10, 20, 60, 25), 7, line, 2.4, fill); }},
      {"curved shape",
       [&](QPainter& p) {
         p.setPen(round);
         p.setBrush(fill);
         p.drawPath(blob());
       },
       [&](QPainter& p) { pet::fill_outlined(p, blob(), line, 2.4, fill); }},
      {"curved shape traced the other way",
       [&](QPainter& p) {
         p.setPen(round);
         p.setBrush(fill);
         // The reference keeps the original direction, since a centred pen stroke covers the same
         // area either way; only the helper gets the reversed path.
         p.drawPath(blob());
       },
       [&](QPainter& p) { pet::fill_outlined(p, reversed(blob()), line, 2.4, fill); }},
      {"sharp points",
       [&](QPainter& p) {
         p.setPen(round);
         p.setBrush(fill);
         p.drawPath(crown());
       },
       [&](QPainter& p) { pet::fill_outlined(p, crown(), line, 2.4, fill); }},
      {"bevelled corners",
       [&](QPainter& p) {
         // A QPen built from just a brush and a width has Qt's default bevel join, the counterpart
         // of the BevelJoin passed to the helper. Its default square cap has no effect on a closed
         // path.
         p.setPen(QPen(QBrush(line), 2.4));
         p.setBrush(fill);
         p.drawPath(crown());
       },
       [&](QPainter& p) { pet::fill_outlined(p, crown(), line, 2.4, fill, Qt::BevelJoin); }},
      {"open curve",
       [&](QPainter& p) {
         p.setPen(pet::_pen(line, 6));
         // No brush is set here, and a fresh painter has none, so Qt strokes the curve without
         // filling the area it encloses.
         p.drawPath(wavy());
       },
       [&](QPainter& p) { pet::round_stroke(p, wavy(), line, 6); }},
      {"open curve with a corner",
       [&](QPainter& p) {
         p.setPen(pet::_pen(line, 3));
         p.drawPath(mouth());
       },
       [&](QPainter& p) { pet::round_stroke(p, mouth(), line, 3); }},
      {"ring",
       [&](QPainter& p) {
         p.setPen(pet::_pen(line, 3));
         p.drawEllipse(QPointF(40, 35), 12, 9);
       },
       [&](QPainter& p) {
         QPainterPath e;
         e.addEllipse(QPointF(40, 35), 12, 9);
         pet::round_stroke(p, e, line, 3);
       }},
      {"line",
       [&](QPainter& p) {
         p.setPen(pet::_pen(line, 5));
         p.drawLine(QPointF(15, 50), QPointF(65, 20));
       },
       [&](QPainter& p) { pet::round_line(p, QPointF(15, 50), QPointF(65, 20), line, 5); }},
  };
  for (const Case& c : cases) {
    const QImage want = drawn(c.qt), got = drawn(c.ours);
    const Gap g = compare(want, got);
    // Without this, two blank pictures would agree perfectly and pass.
    EXPECT_GT(g.painted, 100) << c.what;
    // Two pixels may disagree by chance of rounding at the edges; the area check below catches a
    // stroke that is evenly too thin or too thick, which may leave no pixel far enough apart.
    EXPECT_LE(g.apart, 2) << c.what << ": " << g.apart << " of " << g.painted;
    EXPECT_NEAR(g.cover_got, g.cover_want, 0.08 * g.cover_want) << c.what;
  }
}

TEST(Outline, TheHelpersLeaveNoPen) {
  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setPen(QPen(Qt::red, 3));
  pet::fill_outlined(p, crown(), Qt::black, 1, Qt::white);
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  // Besides removing the pen, fill_outlined leaves the fill colour as the painter's brush, so
  // callers must set their own before drawing on.
  EXPECT_EQ(p.brush().color(), QColor(Qt::white));
  // The red pen is set again so that round_line is tested by itself and not on the state left by
  // fill_outlined.
  p.setPen(QPen(Qt::red, 3));
  pet::round_line(p, QPointF(1, 1), QPointF(5, 5), Qt::black, 1);
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
}

TEST(Outline, GrowingAndShrinkingMoveTheEdgeByTheDistance) {
  QPainterPath square;
  square.addRect(QRectF(0, 0, 20, 20));
  // Positive distances must grow and negative ones shrink for both windings, so the sign cannot
  // depend on the direction in which the path is traced.
  for (const QPainterPath& path : {square, reversed(square)}) {
    const QRectF grown = pet::offset_outline(path, 2).boundingRect();
    EXPECT_NEAR(grown.left(), -2, 1e-9);
    EXPECT_NEAR(grown.bottom(), 22, 1e-9);
    const QRectF shrunk = pet::offset_outline(path, -2).boundingRect();
    EXPECT_NEAR(shrunk.left(), 2, 1e-9);
    EXPECT_NEAR(shrunk.bottom(), 18, 1e-9);
  }
  // The grown square's corners are rounded as a round pen's: the corner point itself is outside.
  const QPainterPath grown = pet::offset_outline(square, 2);
  // The point is 1.8 × √2 ≈ 2.55 from the corner, beyond the radius of 2; the next one, at about
  // 1.84, is within it.
  EXPECT_FALSE(grown.contains(QPointF(-1.8, -1.8)));
  EXPECT_TRUE(grown.contains(QPointF(-1.3, -1.3)));
  EXPECT_TRUE(pet::offset_outline(square, 2, Qt::BevelJoin).contains(QPointF(-0.9, -0.9)));
  // The bevel cuts straight from (-2, 0) to (0, -2), where x + y = -2. A sum of -1.8 is inside and
  // -2.2 outside, although a round corner would still contain this point.
  EXPECT_FALSE(pet::offset_outline(square, 2, Qt::BevelJoin).contains(QPointF(-1.1, -1.1)));
  // A line's band ends in half circles of the pen.
  QPainterPath line(QPointF(0, 0));
  line.lineTo(10, 0);
  // The width of 4 is split over both sides, so the band reaches 2 units from the line and 2 units
  // past its ends.
  const QPainterPath band = pet::stroke_area(line, 4);
  EXPECT_TRUE(band.contains(QPointF(11.9, 0)));
  EXPECT_FALSE(band.contains(QPointF(12.1, 0)));
  // About 2.4 from the end point, so outside a half circle of radius 2, whereas a square cap would
  // contain it.
  EXPECT_FALSE(band.contains(QPointF(11.7, 1.7)));
  EXPECT_TRUE(band.contains(QPointF(5, 1.9)));
  EXPECT_FALSE(band.contains(QPointF(5, 2.1)));
  // As Qt's pen, a line of no length paints nothing.
  EXPECT_TRUE(pet::stroke_area(QPainterPath(QPointF(3, 3)), 4).isEmpty());
}

}  // namespace
}  // namespace korvane::testing
