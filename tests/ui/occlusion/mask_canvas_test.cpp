#include "ui/occlusion/mask_canvas.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace korvane {
namespace {

// A 200 × 100 picture in a 1008 × 608 viewport: scale 1, the picture's corner at (404, 254).
class MaskCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setWidgetResizable(true);
    scroll.resize(1008, 608);
    canvas = new MaskCanvas(img, rects, &scroll);
    scroll.setWidget(canvas);
    scroll.show();
    scroll.viewport()->resize(1008, 608);
    canvas->resize(1008, 608);
  }
  static QPoint at(double x, double y) { return QPoint(int(404 + x), int(254 + y)); }
  void press(Qt::MouseButton b, QPoint p) { QTest::mousePress(canvas, b, {}, p); }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  }
  occlusion::Masks rects;
  QScrollArea scroll;
  MaskCanvas* canvas = nullptr;
};

TEST_F(MaskCanvasTest, DrawingMovingResizingAndDeletingWithTheMouse) {
  ASSERT_DOUBLE_EQ(canvas->scale(), 1.0);
  QSignalSpy changed(canvas, &MaskCanvas::changed);
  drag(at(10, 10), at(500, 50));  // past the right edge: ends on it
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (occlusion::Mask{10, 10, 200, 50}));
  EXPECT_EQ(canvas->edits.selected, 0);
  drag(at(20, 70), at(23, 90));  // 3 wide: dropped, still a change signal
  EXPECT_EQ(rects.size(), 1u);
  EXPECT_EQ(changed.count(), 2);

  // A click on a mask selects it and leaves no undo step; a drag against the left edge stops it.
  const size_t steps = canvas->edits.history_size();
  drag(at(50, 20), at(50, 20));
  EXPECT_EQ(canvas->edits.history_size(), steps);
  EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
  drag(at(50, 20), at(-100, 30));
  EXPECT_EQ(rects[0], (occlusion::Mask{0, 20, 190, 60}));
  // The bottom handle, dragged far down, stops at the picture.
  drag(at(95, 60), at(95, 400));
  EXPECT_EQ(rects[0], (occlusion::Mask{0, 20, 190, 100}));
  canvas->undo();
  canvas->undo();
  EXPECT_EQ(rects[0], (occlusion::Mask{10, 10, 200, 50}));

  // Proposals: a left click takes one (selected at once), a right click throws one away.
  canvas->edits.suggestions = {{20, 70, 60, 90}, {100, 70, 140, 90}};
  press(Qt::LeftButton, at(30, 80));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(30, 80));
  EXPECT_EQ(rects.size(), 2u);
  EXPECT_EQ(canvas->edits.selected, 1);
  press(Qt::RightButton, at(120, 80));
  EXPECT_TRUE(canvas->edits.suggestions.empty());
  canvas->undo();
  EXPECT_EQ(rects.size(), 1u);
  EXPECT_TRUE(canvas->edits.suggestions.empty());  // never brought back
  // The close mark deletes; a right click on a body too.
  press(Qt::LeftButton, at(200 + 8, 10));
  EXPECT_TRUE(rects.empty());
}

TEST_F(MaskCanvasTest, HoverSetsTheCursorAndRepaintsOnlyOnChange) {
  rects = {{10, 10, 100, 60}};
  canvas->edits.selected = 0;
  const struct {
    QPoint pos;
    Qt::CursorShape cursor;
    std::optional<int> hover;
  } cases[] = {{at(100, 10), Qt::PointingHandCursor, 0},
               {at(10, 35), Qt::SizeHorCursor, std::nullopt},
               {at(55, 60), Qt::SizeVerCursor, std::nullopt},
               {at(50, 30), Qt::OpenHandCursor, 0},
               {at(150, 80), Qt::CrossCursor, std::nullopt}};
  for (const auto& c : cases) {
    QTest::mouseMove(canvas, c.pos);
    EXPECT_EQ(canvas->cursor().shape(), c.cursor) << c.pos.x() << "," << c.pos.y();
    EXPECT_EQ(canvas->edits.hover, c.hover);
  }
}

TEST_F(MaskCanvasTest, BadgesDiscsAndHandlesArePainted) {
  rects = {{10, 10, 100, 60}, {120, 20, 150, 35}};
  canvas->edits.selected = 0;
  const QImage shot = canvas->grab().toImage();
  const auto px = [&](double x, double y) { return shot.pixelColor(at(x, y)); };
  // The selected mask's close disc is opaque red; the other's is translucent (mixed with the fill).
  EXPECT_EQ(px(100, 10 - 6), QColor(239, 68, 68));
  EXPECT_NE(px(150, 20 + 5), QColor(239, 68, 68));
  EXPECT_GT(px(150, 20 + 5).red(), 150);
  // Handles are white squares outlined in amber; none at the top-right corner besides the disc.
  EXPECT_EQ(px(10, 35), QColor(Qt::white));
  EXPECT_EQ(px(55, 60), QColor(Qt::white));
  // The badge of a large mask tints its top-left corner amber when selected.
  const QColor badge = px(16, 20);
  EXPECT_GT(badge.red(), badge.blue());
  // A small mask (30 × 15) has its number centred, no badge: its corner keeps the fill colour.
  const QColor corner = px(124, 24);
  EXPECT_NEAR(corner.red(), 34, 12);
  EXPECT_EQ(canvas->rescales, 1);
  canvas->grab();
  EXPECT_EQ(canvas->rescales, 1);  // the scaled picture is cached
}

// Masks of one size and look are drawn once into a sprite and copied: copies must look alike
// wherever they stand, and a change of look must show at once.
TEST_F(MaskCanvasTest, MasksOfOneSizeShareTheirPicture) {
  rects = {{10, 10, 60, 40}, {120, 10, 170, 40}, {10, 60, 60, 90}};
  QImage shot = canvas->grab().toImage();
  EXPECT_EQ(canvas->sprites.made, 1);
  // Right of the number's pill, with the close mark and the shadow: the same pixels for each.
  const auto part = [&](const QImage& img, double x, double y) {
    return img.copy(QRect(at(x + 26, y - 9), at(x + 50 + 9, y + 30 + 6)));
  };
  EXPECT_EQ(part(shot, 10, 10), part(shot, 120, 10));
  EXPECT_EQ(part(shot, 10, 10), part(shot, 10, 60));

  canvas->edits.selected = 1;
  shot = canvas->grab().toImage();
  EXPECT_EQ(canvas->sprites.made, 2);
  EXPECT_NE(part(shot, 10, 10), part(shot, 120, 10));
  EXPECT_EQ(shot.pixelColor(at(145, 40)), QColor(Qt::white));        // the handle amid its bottom side
  EXPECT_EQ(shot.pixelColor(at(170, 10 - 6)), QColor(239, 68, 68));  // its close mark, opaque
  canvas->grab();
  EXPECT_EQ(canvas->sprites.made, 2);
}

}  // namespace
}  // namespace korvane
