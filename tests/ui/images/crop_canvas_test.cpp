/*
 * Checks how the crop canvas fits a picture, turns mouse gestures into a frame and paints the
 * result. The frame, `rect_`, is held in image pixels as left, top, right, bottom, while mouse
 * events arrive in widget pixels, so gestures are converted through `to_canvas`. That conversion
 * relies on the scale and offsets set by a paint, which is why a `grab()` precedes the mouse work.
 */
#include "ui/images/crop_canvas.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "../../support/image_seams.h"

namespace korvane {
namespace {

using imaging::Frame;

QImage plain(int w, int h) {
  QImage im(w, h, QImage::Format_RGB888);
  im.fill(QColor(200, 200, 200));
  return im;
}

TEST(CropCanvas, FitsAndCentresThePicture) {
  struct Case {
    QSize canvas, image;
    double scale, ox, oy;
  };
  // The fit leaves at least 8 pixels on each side and enlarges 4 times at most. A 50 × 40 picture
  // in 900 × 700 could grow 17.1 times, so 4 applies and the left offset is (900 - 200) / 2 = 350.
  // For 4000 × 3000 the height decides: (700 - 16) / 3000 = 0.228.
  const Case cases[] = {{{316, 256}, {150, 120}, 2.0, 8, 8},
                        {{900, 700}, {50, 40}, 4.0, 350, 270},
                        {{944, 700}, {4000, 3000}, 0.228, 16, 8}};
  for (const Case& c : cases) {
    CropCanvas canvas(plain(c.image.width(), c.image.height()), "#6366F1");
    canvas.resize(c.canvas);
    canvas.grab();  // painted: the picture fitted to the canvas
    EXPECT_NEAR(canvas.scale, c.scale, 1e-9) << c.canvas.width();
    EXPECT_NEAR(canvas.ox, c.ox, 1e-9);
    EXPECT_NEAR(canvas.oy, c.oy, 1e-9);
  }
  CropCanvas fresh(plain(150, 120), "#6366F1");
  EXPECT_EQ(fresh.rect_, (Frame{0, 0, 150, 120}));
  EXPECT_TRUE(fresh.is_full());
  // Tiny gaps at the borders still count as the whole picture: 0.4 passes, 0.6 does not.
  fresh.rect_ = {0.4, 0.3, 149.6, 120};
  EXPECT_TRUE(fresh.is_full());
  fresh.rect_ = {0.6, 0, 150, 120};
  EXPECT_FALSE(fresh.is_full());
}

// A 150 × 120 picture on a 316 × 256 canvas: 2 canvas pixels per image pixel, offset 8.
class CanvasMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.resize(316, 256);
    canvas.show();
    canvas.grab();  // painted: the picture fitted to the canvas
  }
  // Image (10, 10) becomes widget (28, 28). Whole image pixels land on whole widget pixels here,
  // so rounding loses nothing and frames can be compared exactly.
  QPoint at(double x, double y) const { return canvas.to_canvas(x, y).toPoint(); }
  void drag(QPointF from, QPointF to) {
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at(from.x(), from.y()));
    QTest::mouseMove(&canvas, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(&canvas, at(to.x(), to.y()));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(to.x(), to.y()));
  }

  CropCanvas canvas{plain(150, 120), "#6366F1"};
  QSignalSpy spy{&canvas, &CropCanvas::changed};
};

TEST_F(CanvasMouse, DrawsInsideTheWholeFrameAndMovesASmallerOne) {
  drag({10, 10}, {60, 50});
  EXPECT_EQ(canvas.rect_, (Frame{10, 10, 60, 50}));
  EXPECT_EQ(spy.count(), 3);  // two moves and the release
  // Far inside: moved, stopped at the border, same size.
  drag({35, 30}, {235, 30});
  EXPECT_EQ(canvas.rect_, (Frame{100, 10, 150, 50}));
  // Beside the picture, far from the frame: a new frame from the press clamped onto the border.
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(2, 2));
  // Widget (2, 2) is image (-3, -3), clamped to (0, 0).
  QTest::mouseMove(&canvas, at(40, 40));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(40, 40));
  EXPECT_EQ(canvas.rect_, (Frame{0, 0, 40, 40}));
}

TEST_F(CanvasMouse, EightHandlesResizeAndKeepTheMinimum) {
  struct Case {
    const char* mode;
    QPointF press, to;
    Frame want;
    Qt::CursorShape cursor;
  };
  // Borders stop the edges: "n" aims at -40 and ends at 0. "se" is pulled within 1 pixel of the
  // opposite corner and held at 8 × 8.
  const Case cases[] = {
      {"nw", {40, 30}, {20, 10}, {20, 10, 100, 90}, Qt::SizeFDiagCursor},
      {"n", {70, 30}, {70, -40}, {40, 0, 100, 90}, Qt::SizeVerCursor},
      {"ne", {100, 30}, {130, 20}, {40, 20, 130, 90}, Qt::SizeBDiagCursor},
      {"e", {100, 60}, {200, 60}, {40, 30, 150, 90}, Qt::SizeHorCursor},
      {"se", {100, 90}, {41, 31}, {40, 30, 48, 38}, Qt::SizeFDiagCursor},
      {"s", {70, 90}, {70, 100}, {40, 30, 100, 100}, Qt::SizeVerCursor},
      {"sw", {40, 90}, {10, 110}, {10, 30, 100, 110}, Qt::SizeBDiagCursor},
      {"w", {40, 60}, {0, 60}, {0, 30, 100, 90}, Qt::SizeHorCursor},
      {"move", {70, 60}, {80, 70}, {50, 40, 110, 100}, Qt::SizeAllCursor},
  };
  for (const Case& c : cases) {
    canvas.rect_ = {40, 30, 100, 90};
    QTest::mouseMove(&canvas, at(c.press.x(), c.press.y()));
    EXPECT_EQ(canvas.cursor().shape(), c.cursor) << c.mode;
    EXPECT_EQ(seam(canvas)._mode_at(at(c.press.x(), c.press.y()).x(), at(c.press.x(), c.press.y()).y()),
              c.mode);
    drag(c.press, c.to);
    EXPECT_EQ(canvas.rect_, c.want) << c.mode;
  }
  // The last case left the frame around this point, so the cursor is the move one and the cross
  // below has to come from the new frame.
  QTest::mouseMove(&canvas, at(70, 60));
  canvas.rect_ = {0, 0, 150, 120};
  QTest::mouseMove(&canvas, at(75, 60));
  EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);  // inside the whole frame: draw
}

TEST_F(CanvasMouse, ATooSmallFrameGivesThePreviousOneBack) {
  canvas.rect_ = {40, 30, 100, 90};
  drag({10, 10}, {15, 80});  // 5 image pixels wide
  EXPECT_EQ(canvas.rect_, (Frame{40, 30, 100, 90}));
  spy.clear();
  // A click without a move keeps the frame, yet the release still emits `changed` once.
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(70, 60));
  EXPECT_EQ(canvas.rect_, (Frame{40, 30, 100, 90}));
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(CanvasMouse, PaintShadesOutsideAndScalesThePictureOnce) {
  canvas.rect_ = {40, 30, 100, 90};
  const QImage shot = canvas.grab().toImage();
  const QColor inside = shot.pixelColor(at(70, 60)), outside = shot.pixelColor(at(10, 10));
  EXPECT_EQ(inside, QColor(200, 200, 200));
  EXPECT_LT(outside.red(), 150);
  // Repeated paints at one size share a single scaled picture; the resize below forces a second.
  canvas.grab();
  EXPECT_EQ(canvas.pixmap_builds, 1);
  canvas.resize(400, 300);
  canvas.grab();
  EXPECT_EQ(canvas.pixmap_builds, 2);
}

}  // namespace
}  // namespace korvane
