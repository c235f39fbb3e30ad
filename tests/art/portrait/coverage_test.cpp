#include "art/portrait/coverage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>

#include "art/portrait/ink_base.h"
#include "portrait_probe.h"

namespace korvane::ink {
namespace {

TEST(Coverage, DiscsCapsulesAndHowOverlapsMix) {
  // Aliased, exactly the pixels whose centre lies inside are covered.
  Coverage hard(QSize(12, 12), false);
  hard.disc({6, 6}, 2.2);
  int inside = 0, covered = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      inside += std::hypot(x + 0.5 - 6, y + 0.5 - 6) < 2.2;
      covered += hard.at(x, y) == 1.0f;
      EXPECT_TRUE(hard.at(x, y) == 0.0f || hard.at(x, y) == 1.0f);
    }
  EXPECT_EQ(covered, inside);
  EXPECT_EQ(covered, 16);

  // Antialiased, a horizontal stroke from y = 4 to y = 6 fills its rows and leaves the edge
  // row half covered when its edge runs through the pixels' centres.
  Coverage soft(QSize(20, 12), true);
  soft.capsule({3, 5}, {15, 5}, 1.0);
  EXPECT_FLOAT_EQ(soft.at(9, 4), 1.0f);
  EXPECT_FLOAT_EQ(soft.at(9, 5), 1.0f);
  soft.capsule({3, 9.5}, {15, 9.5}, 0.5);
  EXPECT_FLOAT_EQ(soft.at(9, 9), 1.0f);
  EXPECT_FLOAT_EQ(soft.at(9, 8), 0.0f);
  EXPECT_FLOAT_EQ(soft.at(9, 3), 0.0f);
  EXPECT_FLOAT_EQ(soft.at(1, 4), 0.0f);  // past the round cap

  // Two half-covering strokes: painted in turn they darken their overlap, as parts of one line
  // they do not.
  struct Case {
    Coverage::Mix mix;
    float want;
  };
  for (const Case& c : {Case{Coverage::Mix::over, 0.75f}, Case{Coverage::Mix::join, 0.5f}}) {
    Coverage cov(QSize(8, 8), true, c.mix);
    cov.capsule({1, 4.0}, {7, 4.0}, 0.5);
    cov.capsule({1, 4.0}, {7, 4.0}, 0.5);
    EXPECT_FLOAT_EQ(cov.at(4, 3), c.want);
    EXPECT_FLOAT_EQ(cov.at(4, 4), c.want);
  }

  // A clip limits the columns of each row; nothing outside it is touched.
  QImage clip(10, 4, QImage::Format_ARGB32_Premultiplied);
  clip.fill(Qt::transparent);
  for (int y = 0; y < 4; ++y) clip.setPixel(5, y, 0xFF000000);
  Coverage limited(QSize(10, 4), false);
  limited.limit_to(clip);
  limited.capsule({0, 2}, {10, 2}, 3);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(limited.at(x, 1), x == 5 ? 1.0f : 0.0f) << x;
}

// A painter over a green image, clipped by the caller to its left 100 pixels and by a disc, as the
// portrait frame does, and drawing at `size` / 160.
QImage rendered_drawing(const std::function<void(QPainter&)>& draw, bool smooth, int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(0, 200, 0));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.scale(size / 160.0, size / 160.0);
  p.setClipRect(QRectF(0, 0, 100, 160));
  QPainterPath disc;
  disc.addEllipse(QPointF(80, 80), 70, 70);
  p.setClipPath(disc, Qt::IntersectClip);
  draw(p);
  return img;
}

TEST(Coverage, HatchDotsAndPenLinesLookAsThePainterDrawsThem) {
  QPainterPath blob;
  blob.moveTo(30, 40);
  blob.cubicTo(60, 0, 150, 30, 120, 90);
  blob.cubicTo(100, 140, 20, 150, 30, 40);
  const HatchOptions hatching{.angle = -35, .gap = 2.0, .w = 0.6, .seed = 9, .cross = true};
  const DotOptions screen{.gap = 3.0, .r = 0.5};
  QPainterPath wave(QPointF(20, 120));
  for (int k = 1; k <= 40; ++k) wave.lineTo(20 + 3 * k, 120 + 6 * std::sin(k * 0.7));
  const QPen pen(INK, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QPen fine(INK, 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const HatchOptions pencil{.angle = 58, .gap = 1.9, .w = 0.6, .seed = 3};

  // The lines as the painter strokes them one by one inside its own clip.
  const auto qt_hatch = [&](QPainter& p, const HatchOptions& o) {
    p.setClipPath(blob, Qt::IntersectClip);
    for (const HatchLine& l : hatch_lines(blob, o)) {
      p.setPen(QPen(o.col, l.width, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(l.line);
    }
  };

  struct Shape {
    const char* name;
    std::function<void(QPainter&)> fast, reference;
  };
  const Shape shapes[] = {
      {"hatch", [&](QPainter& p) { hatch(p, blob, hatching); }, [&](QPainter& p) { qt_hatch(p, hatching); }},
      {"fine hatch", [&](QPainter& p) { hatch(p, blob, pencil); }, [&](QPainter& p) { qt_hatch(p, pencil); }},
      {"dots", [&](QPainter& p) { dots(p, blob, screen); },
       [&](QPainter& p) {
         p.setClipPath(blob, Qt::IntersectClip);
         p.setPen(Qt::NoPen);
         p.setBrush(screen.col);
         for (const QPointF& c : dot_centres(blob.boundingRect(), screen.gap))
           p.drawEllipse(c, screen.r, screen.r);
       }},
      {"pen line", [&](QPainter& p) { ASSERT_TRUE(paint_round_stroke(p, wave, pen)); },
       [&](QPainter& p) {
         p.setPen(pen);
         p.drawPath(wave);
       }},
      {"fine pen line", [&](QPainter& p) { ASSERT_TRUE(paint_round_stroke(p, wave, fine)); },
       [&](QPainter& p) {
         p.setPen(fine);
         p.drawPath(wave);
       }},
  };
  for (const Shape& s : shapes)
    for (bool smooth : {false, true})
      for (int size : {160, 640}) {
        SCOPED_TRACE(::testing::Message() << s.name << (smooth ? " smooth " : " aliased ") << size);
        const QImage got = rendered_drawing(s.fast, smooth, size),
                     want = rendered_drawing(s.reference, smooth, size);
        EXPECT_EQ(got, rendered_drawing(s.fast, smooth, size));
        long painted = 0, differ = 0, green_got = 0, green_want = 0;
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            green_got += qGreen(a) - qRed(a);
            green_want += qGreen(b) - qRed(b);
            painted += b != qRgb(0, 200, 0);
            differ += std::abs(qGreen(a) - qGreen(b)) > 60;
            // The caller's clip holds: the right-hand side stays as it was.
            if (x >= size * 100 / 160) {
              ASSERT_EQ(a, qRgb(0, 200, 0)) << x << "," << y;
            }
          }
        ASSERT_GT(painted, size * size / 400);
        // Few pixels differ much; aliased, a line under a pixel wide may take the neighbouring
        // pixel where it passes half-way between two.
        EXPECT_LT(differ, painted / (smooth ? 20 : 3));
        // As much ink in all: the green that shows through differs by a few per cent at most.
        const double ink_got = 200.0 * size * size - green_got, ink_want = 200.0 * size * size - green_want;
        EXPECT_NEAR(ink_got / ink_want, 1.0, 0.06);
      }
}

TEST(Coverage, PaintersItCannotServeAreClippedTheUsualWay) {
  QPainterPath clip;
  clip.addRect(40, 40, 40, 40);
  struct Case {
    const char* name;
    QTransform transform;
    double opacity;
  };
  const Case cases[] = {
      {"half opacity", QTransform(), 0.5},
      {"sheared", QTransform(1, 0, 0.2, 1, 0, 0), 1.0},
      {"squeezed", QTransform::fromScale(1, 0.8), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = testing::render_portrait(
        [&](QPainter& p) {
          p.setTransform(c.transform, true);
          p.setOpacity(c.opacity);
          EXPECT_FALSE(device_box(p, clip.boundingRect()));
          hatch(p, clip, {.gap = 1.5});
          dots(p, clip);
          EXPECT_FALSE(
              paint_round_stroke(p, clip, QPen(INK, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)));
        },
        Qt::transparent, true);
    const QRect inside = c.transform.mapRect(clip.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    int painted = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        if (qAlpha(img.pixel(x, y)) == 0) continue;
        ++painted;
        EXPECT_TRUE(inside.contains(x, y)) << x << "," << y;
      }
    EXPECT_GT(painted, 200);
  }
  // A pen that is not round at its caps and joins is left to the painter.
  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  EXPECT_FALSE(paint_round_stroke(p, clip, QPen(INK, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin)));
  EXPECT_FALSE(paint_round_stroke(p, clip, QPen(INK, 1.0, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin)));
  EXPECT_TRUE(paint_round_stroke(p, clip, QPen(INK, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)));
}

}  // namespace
}  // namespace korvane::ink
