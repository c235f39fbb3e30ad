/*
 * Checks the strip that brings the sidebar back. Pointer events sent to the handle must reach the
 * page double as reveal calls, and its painting is read back pixel by pixel from a transparent
 * image. The FakePage carries both sides: its counter holds the outcome, while its theme and
 * pinned flag steer the paint.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>

#include "frame_fake_page.h"
#include "ui/dashboard/edge_handle.h"

namespace korvane::testing {
namespace {

// The pixels of the strip that are painted at all.
int painted_pixels(const QImage& img, int top, int bottom) {
  // Row `bottom` itself is excluded, so the bands 240 to 258 and 258 to 400 share no row.
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).alpha() > 0;
  return n;
}

TEST(FrameHandle, PointerOrAnyPressRevealsTheSidebar) {
  FakePage page;
  QWidget dash;
  SideHandle handle(page, &dash);
  EXPECT_EQ(handle.cursor().shape(), Qt::PointingHandCursor);
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QCoreApplication::sendEvent(&handle, &enter);
  EXPECT_EQ(page.reveals, 1);
  for (auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    mouse(&handle, QEvent::MouseButtonPress, 5, button);
  // One reveal from the pointer entering plus one for each of the three buttons.
  EXPECT_EQ(page.reveals, 4);
}

TEST(FrameHandle, DrawsBarAndChevronUnlessPinned) {
  FakePage page;
  QWidget dash;
  SideHandle handle(page, &dash);
  handle.resize(16, 400);  // centre at 200: bar 164..236, chevron band 240..258

  QImage img = painted(handle);
  const QColor bar(blend(page.th.role("bg_panel"), page.th.role("accent"), 0.35));
  EXPECT_EQ(img.pixelColor(8, 200), bar);
  // rgb() leaves the alpha out, so this point nearer the bar's end is compared by colour alone.
  EXPECT_EQ(img.pixelColor(7, 170).rgb(), bar.rgb());
  EXPECT_EQ(img.pixelColor(3, 200).alpha(), 0) << "the bar spans x 5 to 11";
  EXPECT_EQ(img.pixelColor(8, 160).alpha(), 0);
  EXPECT_GT(painted_pixels(img, 240, 258), 0) << "the chevron";
  EXPECT_EQ(painted_pixels(img, 237, 240) + painted_pixels(img, 258, 400) + painted_pixels(img, 0, 164), 0)
      << "no background anywhere else";

  // Nothing is kept between paints: another theme shows at once.
  page.th.set(*DARK_THEMES().begin());
  EXPECT_EQ(painted(handle).pixelColor(8, 200),
            QColor(blend(page.th.role("bg_panel"), page.th.role("accent"), 0.35)));

  page.is_pinned = true;
  EXPECT_EQ(painted_pixels(painted(handle), 0, 400), 0);
}

}  // namespace
}  // namespace korvane::testing
