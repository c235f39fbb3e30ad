/*
 * Paints single strokes given as JSON onto a white picture and reads the pixels back, then checks
 * the geometry the eraser uses to find a stroke. The painting tests go through painted() and judge
 * the result with inked() or exact colours. Coordinates are picked just inside and just outside
 * the expected edge, so a change of width, head size or tolerance shows up. The eraser test works
 * on numbers alone and paints nothing.
 */
#include "core/annotation/strokes.h"

#include <gtest/gtest.h>

#include <QImage>

namespace korvane::annotation {
namespace {

// A white 200 × 200 picture with one stroke painted, without antialiasing for exact pixels.
QImage painted(const Json& st) {
  QImage im(200, 200, QImage::Format_RGB32);
  im.fill(Qt::white);
  QPainter p(&im);
  paint_stroke(p, st);
  // The painter must let go of the picture before it is returned, since an image should not be
  // copied or handed over while a painter is still active on it.
  p.end();
  return im;
}
// Anything other than pure white counts, so translucent ink does too.
bool inked(const QImage& im, int x, int y) {
  return im.pixel(x, y) != qRgb(255, 255, 255);
}

TEST(Strokes, PenDotsPressureAndConstantWidth) {
  const QImage dot = painted(Json::parse(R"({"t":"pen","c":"#E11D48","w":10,"pts":[[50,50,1.0]]})"));
  EXPECT_EQ(dot.pixel(50, 50), qRgb(0xE1, 0x1D, 0x48));
  // A single point paints a round dot as wide as the pen: with w 10 the radius is 5, so 3 pixels
  // from the centre is inked and 7 is not.
  EXPECT_TRUE(inked(dot, 53, 50));
  EXPECT_FALSE(inked(dot, 57, 50));

  // Full pressure within a stylus stroke is 1.25 × w; at pressure 0 the segment is 0.35 × w.
  const auto width_at = [](const QImage& im, int x) {
    // Counts the inked rows of one column, which for a level stroke is its thickness.
    int n = 0;
    for (int y = 0; y < 200; ++y) n += inked(im, x, y);
    return n;
  };
  // Pressure 1.0 at each point is what a mouse gives, and the stroke then keeps its plain width of
  // 20.
  const QImage mouse =
      painted(Json::parse(R"({"t":"pen","c":"#111827","w":20,"pts":[[10,100,1.0],[190,100,1.0]]})"));
  const QImage stylus = painted(
      Json::parse(R"({"t":"pen","c":"#111827","w":20,"pts":[[10,100,1.0],[100,100,1.0],[190,100,0.0]]})"));
  EXPECT_NEAR(width_at(mouse, 50), 20, 1);
  EXPECT_NEAR(width_at(stylus, 50), 25, 1);
  // A segment takes the mean pressure of its ends: (1.0 + 0.0) / 2 = 0.5 gives 20 × 0.8 = 16.
  EXPECT_NEAR(width_at(stylus, 150), 20 * (0.35 + 0.9 * 0.5), 1);
  // Points without a pressure value are accepted and drawn at the plain width.
  const QImage pairs = painted(Json::parse(R"({"t":"pen","c":"#111827","w":20,"pts":[[10,100],[190,100]]})"));
  EXPECT_NEAR(width_at(pairs, 50), 20, 1);
}

TEST(Strokes, ShapesArrowHeadsAndTranslucentHighlights) {
  const QImage hl = painted(Json::parse(R"({"t":"hl","c":"#000000","w":12,"pts":[[100,100,1]]})"));
  const int grey = qRed(hl.pixel(100, 100));
  EXPECT_NEAR(grey, 255 - 95, 2);  // alpha 95 over white

  // The head's base lies 0.9 × head before the tip; the shaft stops under it.
  const QImage arrow =
      painted(Json::parse(R"({"t":"arrow","c":"#2563EB","w":4,"pts":[[20,100,1],[180,100,1]]})"));
  // The head is 18 long, so its base is at 180 - 16.2 = 163.8. At x 166 its half width is 9 × 14 /
  // 16.2 = 7.8, which covers the row 6 above the shaft.
  EXPECT_TRUE(inked(arrow, 178, 100));
  EXPECT_TRUE(inked(arrow, 166, 94));   // head 18 wide at its base: ±7.8 around the shaft
  EXPECT_FALSE(inked(arrow, 100, 94));  // the shaft itself is 4 wide
  EXPECT_FALSE(inked(arrow, 182, 100));

  // The corners are given bottom right first, so the order in which the user dragged must not
  // matter.
  const QImage frame =
      painted(Json::parse(R"({"t":"rect","c":"#16A34A","w":2,"pts":[[150,150,1],[50,50,1]]})"));
  EXPECT_TRUE(inked(frame, 100, 50));
  EXPECT_FALSE(inked(frame, 100, 100));  // outlines are never filled
  const QImage circle =
      painted(Json::parse(R"({"t":"ellipse","c":"#16A34A","w":2,"pts":[[50,50,1],[150,150,1]]})"));
  EXPECT_TRUE(inked(circle, 100, 50));
  EXPECT_FALSE(inked(circle, 100, 100));
  // A frame with one corner, a pen without points, an unknown type and a text without its string
  // paint nothing and do not throw, even where the width is absent.
  for (const char* nothing :
       {R"({"t":"rect","c":"#000","w":2,"pts":[[5,5,1]]})", R"({"t":"pen","c":"#000","pts":[]})",
        R"({"t":"eraser","c":"#000","pts":[[5,5,1],[9,9,1]]})",
        R"({"t":"text","c":"#000","pts":[[5,5,1]]})"}) {
    const QImage im = painted(Json::parse(nothing));
    EXPECT_EQ(im.pixel(5, 5), qRgb(255, 255, 255)) << nothing;
    EXPECT_EQ(im.pixel(7, 7), qRgb(255, 255, 255)) << nothing;
  }
}

TEST(Strokes, TextHasAContrastingHalo) {
  // Collects the distinct colours around the text, since the exact place of a glyph's edge depends
  // on the font.
  const auto colours = [](const char* c) {
    QImage im = painted(Json{{"t", "text"}, {"c", c}, {"w", 40}, {"pts", {{20, 100, 1}}}, {"s", "IIII"}});
    std::set<QRgb> seen;
    for (int y = 50; y < 120; ++y)
      for (int x = 10; x < 150; ++x) seen.insert(im.pixel(x, y));
    return seen;
  };
  // White text gets the dark halo; yellow the white one (invisible on white paper).
  const auto white = colours("#FFFFFF");
  EXPECT_TRUE(std::any_of(white.begin(), white.end(), [](QRgb c) { return qRed(c) < 80; }));
  const auto yellow = colours("#FACC15");
  EXPECT_TRUE(yellow.count(qRgb(0xFA, 0xCC, 0x15)));
  // Yellow has red 250 and white 255, so a red below 80 could only come from a dark halo.
  EXPECT_FALSE(std::any_of(yellow.begin(), yellow.end(), [](QRgb c) { return qRed(c) < 80; }));
}

TEST(Strokes, EraserHitTable) {
  // A segment of no length is measured as a point, a foot beyond the end is clamped to that end,
  // and a point on the segment gives 0.
  EXPECT_DOUBLE_EQ(seg_dist(3, 4, 0, 0, 0, 0), 5);
  EXPECT_DOUBLE_EQ(seg_dist(13, 4, 0, 0, 10, 0), 5);
  EXPECT_DOUBLE_EQ(seg_dist(5, 0, 0, 0, 10, 0), 0);
  struct Case {
    const char* stroke;
    double x, y, tol;
    bool hit;
  };
  // The reach is the tolerance plus half the width: 6 + 4 / 2 = 8, so 8.0 hits and 8.01 does not.
  // The single highlighter point is 5 away with a reach of 4 + 1. Text is hit anywhere in its box,
  // which grows with its second line. Ellipses and frames are hit on their outline and not at the
  // centre: the ellipse reaches 50 + 3 + 1 = 54 from its centre, so 53.9 counts.
  const std::vector<Case> cases = {
      {R"({"t":"pen","w":4.0,"pts":[[0,0,1],[100,0,1]]})", 50, 8.0, 6, true},
      {R"({"t":"pen","w":4.0,"pts":[[0,0,1],[100,0,1]]})", 50, 8.01, 6, false},
      {R"({"t":"hl","w":2,"pts":[[10,10,1]]})", 13, 14, 4, true},
      {R"({"t":"pen","w":2,"pts":[]})", 0, 0, 100, false},
      {R"({"t":"text","w":20.0,"s":"abc\nde","pts":[[100,200,1]]})", 86, 166, 4, true},
      {R"({"t":"text","w":20.0,"s":"abc\nde","pts":[[100,200,1]]})", 151.2, 244, 4, true},
      {R"({"t":"text","w":20.0,"s":"abc\nde","pts":[[100,200,1]]})", 151.3, 200, 4, false},
      {R"({"t":"text","s":"ab","pts":[[0,100,1]]})", 0, 89.5, 0.5, true},  // box with w 10, tolerance + 1
      {R"({"t":"text","w":10,"s":"","pts":[[50,50,1]]})", 56, 50, 1, true},
      {R"({"t":"ellipse","w":2.0,"pts":[[0,0,1],[100,100,1]]})", 50 + 53.9, 50, 3, true},
      {R"({"t":"ellipse","w":2.0,"pts":[[0,0,1],[100,100,1]]})", 50, 50, 3, false},
      {R"({"t":"rect","w":1,"pts":[[0,0,1],[100,100,1]]})", 50, 50, 1, false},
      {R"({"t":"rect","w":1,"pts":[[0,0,1],[100,100,1]]})", 50, 0, 1, true},
      {R"({"t":"arrow","w":1,"pts":[[0,0,1],[100,0,1]]})", 100, 1, 1, true},
      {R"({"t":"arrow","w":1,"pts":[[30,30,1]]})", 31, 31, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hit(Json::parse(c.stroke), c.x, c.y, c.tol), c.hit) << c.stroke << " " << c.x;
}

}  // namespace
}  // namespace korvane::annotation
