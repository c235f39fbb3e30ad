/*
 * Each drawing here is a closure over a QPainter that runs twice, once on a plain painter and once
 * inside raster::paint_filled, and compare_pixels measures the gap between the two results. The
 * comparison is repeated on images, pixmaps and widgets, at several pixel ratios, and with clips
 * and transforms set by the caller or by the drawing. Both runs must start from the same ground
 * colour, antialiasing hint, clip and placement, or the gap would measure the setup and not the
 * fill. Two tests leave the comparison aside: one feeds in coordinates that are not finite or are
 * huge, the other checks the painter's state after the call.
 */
#include "art/raster/fill_engine.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <functional>
#include <string>

#include "../../support/drawn_by_qt.h"

namespace korvane::testing {
namespace {

using Paint = std::function<void(QPainter&)>;

// The side in logical units. An image with a device pixel ratio has SIDE times that ratio pixels,
// so 1.25 gives 150, while the drawings keep their coordinates.
constexpr int SIDE = 120;

// The ground is opaque and the same on each call, so two blanks compare equal and a drawing that
// paints nothing can be checked against a fresh one.
QImage blank(QColor ground = QColor(40, 90, 160)) {
  QImage img(SIDE, SIDE, QImage::Format_ARGB32_Premultiplied);
  img.fill(ground);
  return img;
}

// What Qt alone paints.
QImage by_qt(const Paint& paint, QImage img = blank()) {
  // The image comes in by value, so the caller's copy keeps its ground. The hint is set before the
  // drawing runs, because paint_filled hands over the plain painter when antialiasing is off and
  // the comparison would then prove nothing.
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return img;
}

// The same through our fill, straight into the image.
QImage by_fill(const Paint& paint, QImage img = blank()) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The rectangle is in the painter's logical units, so it covers the whole picture even for an
  // image whose pixel ratio is 2.
  raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), paint);
  return img;
}

// Five points on a circle of radius 50, each 144 degrees on from the last, starting at the top at
// (60, 10). The outline crosses itself and goes round the middle twice: an even count, which the
// odd-even rule leaves open and the winding rule fills.
QPainterPath star(bool winding) {
  QPainterPath s;
  s.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
  const QPointF c(60, 60);
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 4 * M_PI / 5;
    const QPointF at = c + 50 * QPointF(std::cos(a), std::sin(a));
    if (k == 0)
      s.moveTo(at);
    else
      s.lineTo(at);
  }
  s.closeSubpath();
  return s;
}

// With same_way the inner ellipse runs in the outer one's direction, so the count inside it is 2
// and only the odd-even rule leaves a hole. Reversed, the count is 1 - 1 = 0 and the hole stays
// under the winding rule too.
QPainterPath ring(bool same_way) {
  QPainterPath r;
  r.addEllipse(QPointF(60, 60), 45, 35);
  QPainterPath inner;
  inner.addEllipse(QPointF(62, 58), 25, 18);
  r.addPath(same_way ? inner : inner.toReversed());
  return r;
}

// A solid shape nearly as large as the picture, a gradient over it and a round-ended line across.
void shapes_over_the_picture(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 120, 20));
  p.drawEllipse(QPointF(60, 60), 52.3, 44.7);
  // The gradient is set in the painter's coordinates and runs from 20 to 100, past the rectangle's
  // 30.25 to 80.25, so neither end colour is reached. An error in mapping it through the caller's
  // transform shifts the shades inside the shape.
  QLinearGradient g(QPointF(0, 20), QPointF(0, 100));
  g.setColorAt(0, Qt::white), g.setColorAt(1, QColor(20, 20, 20, 120));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(25.5, 30.25, 70, 50), 9, 9);
  p.setPen(QPen(QColor(255, 255, 255, 200), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 110), QPointF(112, 12));
}

// The three limits catch different errors: interior_off must be zero, worst leaves room for edge
// coverage rounded differently, and mean keeps small differences from spreading over the whole
// picture.
TEST(FillEngine, SolidFillsLookAsQtPaintsThem) {
  struct Case {
    std::string name;
    Paint paint;
  };
  const std::vector<Case> cases = {
      {"ellipse",
       [](QPainter& p) {
         p.setPen(Qt::NoPen), p.setBrush(QColor(230, 120, 20)), p.drawEllipse(QPointF(60, 60), 40.3, 22.7);
       }},
      {"translucent ellipses over each other",
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(255, 255, 255, 90));
         p.drawEllipse(QPointF(50, 60), 30, 30);
         p.drawEllipse(QPointF(72, 55), 30, 20);
       }},
      {"rounded rectangle",
       [](QPainter& p) {
         p.setPen(Qt::NoPen), p.setBrush(Qt::black), p.drawRoundedRect(QRectF(10.5, 20.25, 90, 60), 12, 12);
       }},
      {"rectangles",
       [](QPainter& p) {
         // The first rectangle has all four edges between pixels and so needs partial coverage.
         // The second lies on whole pixels and goes through fillRect, which takes its own colour
         // and leaves the painter's brush aside.
         p.setPen(Qt::NoPen), p.setBrush(Qt::yellow), p.drawRect(QRectF(3.3, 4.6, 50.2, 7.1)),
             p.fillRect(QRectF(70, 70, 10, 30), Qt::red);
       }},
      {"odd-even star leaves its middle open",
       [](QPainter& p) { p.setPen(Qt::NoPen), p.setBrush(Qt::white), p.drawPath(star(false)); }},
      {"winding star fills its middle",
       [](QPainter& p) { p.setPen(Qt::NoPen), p.setBrush(Qt::white), p.drawPath(star(true)); }},
      {"ring run the other way round",
       [](QPainter& p) {
         // The reversed inner ellipse cancels the outer one's winding, so the middle must stay
         // open under the winding rule set here. An engine that ignored direction would fill it.
         QPainterPath r = ring(false);
         r.setFillRule(Qt::WindingFill);
         p.setPen(Qt::NoPen), p.setBrush(Qt::green), p.drawPath(r);
       }},
      {"ring the same way, odd-even",
       [](QPainter& p) { p.setPen(Qt::NoPen), p.setBrush(Qt::green), p.drawPath(ring(true)); }},
      {"sliver thinner than a pixel",
       [](QPainter& p) {
         // The strip is 0.3 high at its left end and 0.4 at its right, so no pixel is wholly
         // covered. Coverage has to be summed from fractions; sampling pixel centres would break
         // the strip into pieces.
         const QPointF pts[] = {{5, 10}, {115, 14}, {115, 14.4}, {5, 10.3}};
         p.setPen(Qt::NoPen), p.setBrush(Qt::white), p.drawPolygon(pts, 4);
       }},
      {"shapes over every edge of the picture",
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(200, 30, 90));
         // The four ellipses cross the left, right, top and bottom edges in turn; this one spans x
         // from -35.5 to 24.5. The part outside must be cut off and still count correctly towards
         // the coverage of the rows inside.
         p.drawEllipse(QPointF(-5.5, 60), 30, 50);
         p.drawEllipse(QPointF(125.2, 40), 30, 20);
         p.drawEllipse(QPointF(60, -8.7), 20, 30);
         p.drawEllipse(QPointF(70, 128), 40, 20);
       }},
      // Qt fills straight-ended lines one by one, round-ended ones as one outline.
      {"lines of each cap, crossing",
       [](QPainter& p) {
         p.scale(1.3, 1.3);
         for (const Qt::PenCapStyle cap : {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap}) {
           p.setPen(QPen(QColor(255, 255, 255, 150), 6.5, Qt::SolidLine, cap));
           // Qt's cap values are 0, 16 and 32, so the division gives 0, 1 and 2 and the first line
           // starts at y 10, 35 or 60. Each cap thus crosses the second line at another angle. The
           // translucent pen makes the crossing show whether it was laid once or twice.
           const QLineF lines[] = {{10, 10 + 25.0 * static_cast<int>(cap) / 16, 80, 30}, {20, 60, 40, 5}};
           p.drawLines(lines, 2);
           p.translate(2, 20);
         }
       }},
      {"linear gradient, turned",
       [](QPainter& p) {
         p.translate(60, 60);
         p.rotate(-20);
         QLinearGradient g(QPointF(-40, -30), QPointF(30, 40));
         g.setColorAt(0, QColor("#DDD6FE"));
         g.setColorAt(0.55, QColor("#A78BFA"));
         g.setColorAt(1, QColor(124, 58, 237, 120));
         p.setPen(Qt::NoPen), p.setBrush(g), p.drawRoundedRect(QRectF(-45, -35, 90, 70), 10, 10);
       }},
      {"radial gradient fading out, on a squeezed painter",
       [](QPainter& p) {
         // The squeeze turns the round gradient into an ellipse on the device, so colour can't be
         // found from plain device distance. The shape is 55 wide against a gradient radius of 50,
         // which also tests the clear area past the last stop.
         p.scale(1, 0.6);
         QRadialGradient g(QPointF(60, 90), 50);
         g.setColorAt(0, QColor(0, 0, 0, 200));
         g.setColorAt(1, QColor(0, 0, 0, 0));
         p.setPen(Qt::NoPen), p.setBrush(g), p.drawEllipse(QPointF(60, 90), 55, 45);
       }},
      {"inside a clip rectangle that cuts pixels",
       [](QPainter& p) {
         p.translate(0.3, 0.6);
         p.scale(1.37, 1.37);
         // After the move and scale the clip's left edge falls at 0.3 + 1.37 * 10.25 = 14.34 and
         // its top at 17.73, both inside a pixel. The fills under it must treat such cut pixels as
         // Qt does.
         p.setClipRect(QRectF(10.25, 12.5, 50.4, 40.7));
         p.setPen(Qt::NoPen), p.setBrush(QColor(250, 200, 0, 180)), p.drawEllipse(QPointF(40, 40), 45, 35);
         QLinearGradient g(QPointF(0, 0), QPointF(0, 80));
         g.setColorAt(0, Qt::white), g.setColorAt(1, Qt::black);
         p.fillRect(QRectF(5, 30, 80, 10), g);
       }},
      {"rotated and scaled",
       [](QPainter& p) {
         p.translate(60, 60);
         p.rotate(33);
         p.scale(1.7, 0.8);
         p.setPen(Qt::NoPen), p.setBrush(QColor(10, 200, 180, 200)),
             p.drawRoundedRect(QRectF(-30, -25, 60, 50), 9, 9);
       }},
  };
  // Both runs start from a fresh blank, so no case sees what an earlier one painted.
  for (const Case& c : cases) {
    const PixelGap g = compare_pixels(by_qt(c.paint), by_fill(c.paint));
    EXPECT_EQ(g.interior_off, 0) << c.name;
    EXPECT_LE(g.worst, 48) << c.name;  // an antialiased edge pixel, never a wrong area
    EXPECT_LT(g.mean, 0.4) << c.name;
  }
}

// Pictures, text and clipped fills go to Qt on the same pixels, in order with our own fills.
TEST(FillEngine, PicturesTextAndClippedFillsArePaintedByQtInOrder) {
  QImage dot(9, 9, QImage::Format_ARGB32_Premultiplied);
  dot.fill(QColor(250, 0, 250));
  // The order matters: translucent fills, a line, an image and text overlap or follow each other,
  // so a fill held back past one of Qt's own operations would change the result. The clip comes
  // last because it would cut whatever followed it.
  const Paint paint = [&](QPainter& p) {
    QLinearGradient g(QPointF(0, 0), QPointF(120, 0));
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(60, 60), 50, 40);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPointF(50, 50), 20, 20);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(10, 100), QPointF(110, 20));
    p.setPen(Qt::NoPen);
    p.drawImage(QPointF(80, 80), dot);
    QFont f;
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::yellow);
    p.drawText(QPointF(20, 30), QStringLiteral("z"));
    p.setClipRect(QRectF(0, 0, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(60, 95), 20, 12);  // clipped: Qt's
  };
  const QImage want = by_qt(paint);
  const PixelGap direct = compare_pixels(want, by_fill(paint));
  EXPECT_EQ(direct.interior_off, 0);
  EXPECT_LE(direct.worst, 48);
  // The last ellipse reaches from x 40 to 80 but the clip ends at 60. Pixel (70, 95) is inside the
  // ellipse and outside the clip, so it must still show the gradient; a fill that missed the clip
  // would turn it white.
  EXPECT_EQ(want.pixel(70, 95), by_fill(paint).pixel(70, 95));  // the clip held

  // Through a layer: onto a pixmap, which is not an image we can write into.
  QPixmap pm(SIDE, SIDE);
  pm.fill(QColor(40, 90, 160));
  {
    // The inner scope ends the painter before the pixmap is read back.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), paint);
  }
  const PixelGap layered =
      compare_pixels(want, pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_EQ(layered.interior_off, 0);
  EXPECT_LE(layered.worst, 48);

  // Through a layer onto a pixmap of twice as many pixels as its size says.
  const auto on_sharp_pixmap = [&](bool ours) {
    QPixmap sharp(2 * SIDE, 2 * SIDE);
    sharp.setDevicePixelRatio(2);
    sharp.fill(QColor(40, 90, 160));
    QPainter p(&sharp);
    p.setRenderHint(QPainter::Antialiasing);
    if (ours)
      raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), paint);
    else
      paint(p);
    // Painting must be over before toImage reads the pixmap, and the painter would otherwise live
    // until the lambda returns.
    p.end();
    return sharp.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  const PixelGap sharp_layer = compare_pixels(on_sharp_pixmap(false), on_sharp_pixmap(true));
  EXPECT_EQ(sharp_layer.interior_off, 0);
  EXPECT_LE(sharp_layer.worst, 48);

  // Straight into an image of twice as many pixels as its size says.
  QImage sharp(2 * SIDE, 2 * SIDE, QImage::Format_ARGB32_Premultiplied);
  sharp.setDevicePixelRatio(2);
  sharp.fill(QColor(40, 90, 160));
  QImage sharp_qt = sharp;
  // QImage copies share their pixels until one is changed. Detaching gives Qt's run its own memory
  // before the other run writes into the image.
  sharp_qt.detach();
  const PixelGap doubled = compare_pixels(by_qt(paint, sharp_qt), by_fill(paint, sharp));
  EXPECT_EQ(doubled.interior_off, 0);
  EXPECT_LE(doubled.worst, 48);
}

// The caller's clip holds for our fills and Qt's alike: a region of whole pixels, also moved by the
// painter's translation, and a clip path with its antialiased edge.
TEST(FillEngine, TheCallersClipHolds) {
  QImage dot(SIDE, SIDE, QImage::Format_ARGB32_Premultiplied);
  dot.fill(QColor(250, 0, 250));
  const Paint paint = [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0, 0, SIDE, 60));
    p.drawImage(QPointF(0, 60), dot);
  };
  // The rectangles span y from 20 to 80 and from 40 to 100, so both cross y 60, where the white
  // fill gives way to the image. Each therefore checks the clip on a fill and on a picture at
  // once.
  const QRegion region = QRegion(20, 20, 30, 60) + QRegion(70, 40, 20, 60);
  QPainterPath round;
  round.addEllipse(QPointF(60, 60), 35.5, 30.3);
  struct Case {
    std::string name;
    std::function<void(QPainter&)> clip;
  };
  const std::vector<Case> cases = {
      {"region", [&](QPainter& p) { p.setClipRegion(region); }},
      {"region, translated painter",
       [&](QPainter& p) {
         // The region is moved back by what the painter was moved, so it lands on the same device
         // pixels as in the first case while the drawing itself shifts by (3, -2). Applying the
         // translation twice, or not at all, would show.
         p.translate(3, -2);
         p.setClipRegion(region.translated(-3, 2));
       }},
      {"path", [&](QPainter& p) { p.setClipPath(round); }},
  };
  for (const double ratio : {1.0, 1.25, 2.0})
    for (const Case& c : cases) {
      QImage want(QSize(SIDE, SIDE) * ratio, QImage::Format_ARGB32_Premultiplied);
      want.setDevicePixelRatio(ratio);
      want.fill(QColor(40, 90, 160));
      // The copy is taken before either painter starts, so both runs begin with the same ground.
      QImage got = want.copy();
      {
        QPainter p(&want);
        p.setRenderHint(QPainter::Antialiasing);
        c.clip(p);
        paint(p);
      }
      {
        QPainter p(&got);
        p.setRenderHint(QPainter::Antialiasing);
        c.clip(p);
        // The bounds reach 10 units past each side so that, with the painter moved by (3, -2),
        // they still cover the whole picture and only the caller's clip limits what is painted.
        raster::paint_filled(p, QRectF(-10, -10, SIDE + 20, SIDE + 20), paint);
      }
      const PixelGap g = compare_pixels(want, got);
      EXPECT_EQ(g.interior_off, 0) << c.name << " at ratio " << ratio;
      EXPECT_LE(g.worst, 48) << c.name << " at ratio " << ratio;
    }
}

// The caller's own painter placed off the device's origin (moved by whole and by part pixels,
// scaled, turned) before the drawing starts: on an image we write into and on a pixmap we paint
// through a layer, at each pixel ratio, the fills land where Qt alone puts them.
TEST(FillEngine, TheCallersPlacementHolds) {
  const Paint paint = shapes_over_the_picture;
  struct Place {
    std::string name;
    std::function<void(QPainter&)> place;
  };
  const std::vector<Place> places = {
      {"moved by whole pixels", [](QPainter& p) { p.translate(37, 21); }},
      {"moved by part pixels", [](QPainter& p) { p.translate(17.5, 9.25); }},
      {"moved back past the origin", [](QPainter& p) { p.translate(-23.7, -11); }},
      {"scaled", [](QPainter& p) { p.translate(12, 30), p.scale(1.3, 0.7); }},
      {"turned", [](QPainter& p) { p.translate(100, 10), p.rotate(30); }},
  };
  const auto drawn = [&](const Place& at, double ratio, bool on_pixmap, bool ours) {
    // The target is twice the drawing's side, which leaves room for the moved, scaled and turned
    // drawings. The negative move pushes part of the drawing off the top left instead.
    const QSize size = QSize(2 * SIDE, 2 * SIDE) * ratio;
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPixmap pm(size);
    img.fill(QColor(40, 90, 160)), pm.fill(QColor(40, 90, 160));
    img.setDevicePixelRatio(ratio), pm.setDevicePixelRatio(ratio);
    {
      QPainter p;
      if (on_pixmap)
        p.begin(&pm);
      else
        p.begin(&img);
      p.setRenderHint(QPainter::Antialiasing);
      // The placement is set before paint_filled is entered, so it belongs to the caller's state
      // and not to the drawing, unlike the transforms inside the cases of the first test.
      at.place(p);
      if (ours)
        raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), paint);
      else
        paint(p);
    }
    return on_pixmap ? pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : img;
  };
  for (const bool on_pixmap : {false, true})
    for (const double ratio : {1.0, 1.25, 2.0})
      for (const Place& at : places) {
        const std::string name =
            at.name + (on_pixmap ? " on a pixmap" : " on an image") + " at ratio " + std::to_string(ratio);
        const PixelGap g =
            compare_pixels(drawn(at, ratio, on_pixmap, false), drawn(at, ratio, on_pixmap, true));
        EXPECT_EQ(g.interior_off, 0) << name;
        EXPECT_LE(g.worst, 48) << name;
        EXPECT_LT(g.mean, 0.4) << name;
      }
}

// Points at infinity, not numbers or far away paint nothing, and a shape of huge coordinates
// stays inside the picture's memory (the sanitizers watch it).
TEST(FillEngine, WildCoordinatesPaintNothingAmiss) {
  const double nan = std::nan(""), inf = INFINITY;
  const Paint wild = [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // One triangle has a NaN, one has infinities, and the third is finite but beyond the range of
    // a 32-bit integer, so converting its coordinates without a check would be undefined
    // behaviour.
    const QPointF tris[][3] = {{{nan, 10}, {50, 50}, {10, 80}},
                               {{-inf, 10}, {50, 50}, {10, inf}},
                               {{5e9, 5e9}, {6e9, 5e9}, {6e9, 6e9}}};
    for (const auto& tri : tris) p.drawPolygon(tri, 3);
    p.drawEllipse(QPointF(nan, 50), 10, 10);
    p.drawEllipse(QPointF(50, 50), inf, 10);
    QPainterPath curve(QPointF(10, 10));
    curve.cubicTo(QPointF(inf, 0), QPointF(50, nan), QPointF(90, 90));
    p.drawPath(curve);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(nan, 0), QPointF(40, 40));
    // Here the points are ordinary and the pen's width is infinite, so checking the line's ends
    // alone would not be enough.
    p.setPen(QPen(Qt::white, inf, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(40, 40));
  };
  // The images must match exactly, with no tolerance: one touched pixel among these shapes fails
  // the test. The reference is the bare ground and not Qt's own result.
  EXPECT_EQ(by_fill(wild), blank());
  const QImage huge = by_fill([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // These coordinates are finite, so the shape must be painted and not dropped. The triangle
    // surrounds the whole picture, and the pixel at (60, 60) must come out white.
    const QPointF tri[] = {{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}};
    p.drawPolygon(tri, 3);
  });
  EXPECT_EQ(huge.pixel(60, 60), qRgb(255, 255, 255));
}

TEST(FillEngine, ThePainterComesBackAsTheDrawingLeftIt) {
  QImage img = blank();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(5, 7);
  p.setPen(QPen(Qt::red, 2));
  const QTransform before = p.transform();
  bool nested = false;
  // The transform is put back after the drawing, so its scale by 2 does not leak out, while the
  // pen and brush it set stay on the caller's painter.
  raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), [&](QPainter& q) {
    EXPECT_EQ(q.pen().color(), QColor(Qt::red));  // it starts from the caller's state
    q.scale(2, 2);
    q.setBrush(Qt::blue);
    q.setPen(Qt::NoPen);
    q.drawEllipse(QPointF(10, 10), 5, 5);
    // A second call inside the first must still hand its drawing a painter that is_filled
    // recognises, so helpers that call paint_filled themselves can be nested.
    raster::paint_filled(q, QRectF(0, 0, 10, 10), [&](QPainter& r) { nested = raster::is_filled(r); });
  });
  EXPECT_TRUE(nested);
  EXPECT_EQ(p.transform(), before);
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  EXPECT_EQ(p.brush().color(), QColor(Qt::blue));
  EXPECT_FALSE(p.hasClipping());

  // Without antialiasing the drawing gets the painter itself.
  p.setRenderHint(QPainter::Antialiasing, false);
  bool direct = false;
  // Comparing addresses proves that no substitute painter was put in between, which equal state
  // alone would not show.
  raster::paint_filled(p, QRectF(0, 0, SIDE, SIDE), [&](QPainter& q) { direct = &q == &p; });
  EXPECT_TRUE(direct);
}

// A widget that draws through our fill (or through Qt alone), placed anywhere inside a window.
class Canvas : public QWidget {
 public:
  Canvas(Paint paint, Paint clip, bool ours, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)), clip_(std::move(clip)), ours_(ours) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty function means no clip. When there is one, it is set before paint_filled so that it
    // counts as the caller's.
    if (clip_) clip_(p);
    if (ours_)
      raster::paint_filled(p, QRectF(-10, -10, SIDE + 20, SIDE + 20), paint_);
    else
      paint_(p);
  }

 private:
  Paint paint_, clip_;
  bool ours_;
};

// The window around a canvas at `at`, as the screen would show it at the pixel ratio `ratio`.
QImage window_with(const Paint& paint, const Paint& clip, bool ours, QPoint at, double ratio) {
  QWidget window;
  window.resize(300, 260);
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, QColor(40, 90, 160));
  window.setPalette(pal);
  // The canvas is declared after its parent window and so is destroyed first, taking itself off
  // the window's list of children. In the other order the window would try to delete an object
  // that lives on the stack.
  Canvas canvas(paint, clip, ours, &window);
  canvas.setGeometry(QRect(at, QSize(SIDE, SIDE)));
  QPixmap shot(window.size() * ratio);
  shot.setDevicePixelRatio(ratio);
  shot.fill(Qt::black);
  // The window is never shown; render paints it and its child into the pixmap, so the canvas's
  // painter starts at an offset from the pixmap's corner.
  window.render(&shot);
  return shot.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Inside a widget that is not at its window's corner, at either pixel ratio, under the caller's
// clip and with the painter turned, the fill lands where Qt would paint it and nowhere else.
TEST(FillEngine, AWidgetAnywhereInItsWindowLooksAsQtPaintsIt) {
  const Paint paint = shapes_over_the_picture;
  const Paint turned = [&](QPainter& p) {
    // Moving to the canvas's centre and back makes the turn and the squeeze happen about (60, 60),
    // which keeps the drawing mostly inside the widget.
    p.translate(60, 60);
    p.rotate(21);
    p.scale(0.9, 0.8);
    p.translate(-60, -60);
    paint(p);
  };
  const Paint clip_rect = [](QPainter& p) { p.setClipRect(QRect(10, 15, 90, 70)); };
  const Paint clip_path = [](QPainter& p) {
    QPainterPath round;
    round.addEllipse(QPointF(55, 62), 48.5, 40.3);
    p.setClipPath(round);
  };
  struct Case {
    std::string name;
    Paint paint, clip;
    QPoint at;
  };
  // Each position keeps the canvas wholly inside the 300 by 260 window; the furthest ends at (283,
  // 248). That one is offset by more than the canvas's own side, so an offset left out or added
  // twice puts the fill somewhere clearly wrong.
  const std::vector<Case> cases = {
      {"at the window's corner", paint, {}, {0, 0}},      {"moved a little", paint, {}, {47, 31}},
      {"moved past its own size", paint, {}, {163, 128}}, {"turned and scaled painter", turned, {}, {71, 52}},
      {"clip rectangle", paint, clip_rect, {35, 90}},     {"clip path", paint, clip_path, {120, 12}},
  };
  for (const double ratio : {1.0, 1.25, 2.0})
    for (const Case& c : cases) {
      const std::string name = c.name + " at ratio " + std::to_string(ratio);
      const PixelGap g = compare_pixels(window_with(c.paint, c.clip, false, c.at, ratio),
                                        window_with(c.paint, c.clip, true, c.at, ratio));
      EXPECT_EQ(g.interior_off, 0) << name;
      EXPECT_LE(g.worst, 48) << name;
      EXPECT_LT(g.mean, 0.4) << name;
    }
}

}  // namespace
}  // namespace korvane::testing
