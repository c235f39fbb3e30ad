#pragma once

// A widget's pixels as its window shows them, set beside the same window drawn by Qt's painter
// alone: recorded into a picture, whose painter is no raster, and played back onto an image. Our
// own fills are then out of the way, and any difference is theirs.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace korvane::testing {

struct PixelGap {
  int worst = 0;         // largest channel difference
  double mean = 0;       // mean channel difference over every pixel
  int interior_off = 0;  // pixels off by more than 2 whose 3 × 3 neighbourhood is uniform in `want`
};

inline int channel_gap(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

inline PixelGap compare_pixels(const QImage& want, const QImage& got) {
  PixelGap g;
  long total = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const int d = channel_gap(want.pixel(x, y), got.pixel(x, y));
      g.worst = std::max(g.worst, d);
      total += d;
      bool uniform = true;
      for (int dy = -1; dy <= 1 && uniform; ++dy)
        for (int dx = -1; dx <= 1 && uniform; ++dx) {
          const int u = std::clamp(x + dx, 0, want.width() - 1), v = std::clamp(y + dy, 0, want.height() - 1);
          uniform = want.pixel(u, v) == want.pixel(x, y);
        }
      if (uniform && d > 2) ++g.interior_off;
    }
  g.mean = want.isNull() ? 0 : double(total) / (want.width() * want.height());
  return g;
}

struct InPlace {
  QImage shown;  // the window's own painting over the part
  QImage by_qt;  // Qt's painter alone over the part
};

// The part's rectangle, cut from its window as the window paints it and as Qt alone paints it.
inline InPlace drawn_in_place(QWidget& part) {
  QWidget& window = *part.window();
  const QRect where(part.mapTo(&window, QPoint()), part.size());
  const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPicture picture;
  window.render(&picture);
  QImage played(shown.size(), QImage::Format_ARGB32_Premultiplied);
  played.fill(Qt::transparent);
  {
    QPainter p(&played);
    p.drawPicture(0, 0, picture);
  }
  return {shown.copy(where), played.copy(where)};
}

// The part, placed away from its window's corner, shows what Qt alone would paint there: a few
// levels apart on the antialiased edges, never a missing or misplaced area.
inline void expect_drawn_as_qt(QWidget& part, const std::string& what) {
  EXPECT_NE(part.mapTo(part.window(), QPoint()), QPoint()) << what << ": not away from the window's corner";
  const InPlace drawn = drawn_in_place(part);
  const PixelGap g = compare_pixels(drawn.by_qt, drawn.shown);
  EXPECT_EQ(g.interior_off, 0) << what;
  EXPECT_LE(g.worst, 48) << what;
  EXPECT_LT(g.mean, 0.4) << what;
}

// A page holding, side by side, a widget drawn by Qt (from x 0) and the same widget laying a kept
// picture of its look (from x 210), each within 200 × 200: their largest channel difference.
inline int halves_gap(QWidget& page) {
  const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return compare_pixels(shot.copy(0, 0, 200, 200), shot.copy(210, 0, 200, 200)).worst;
}

// Shows such a page: both halves agree, and repaints of what lies under the kept widget lay its
// look without making it again. Returns how many looks it had made.
template <class Kept>
int expect_look_kept(QWidget& page, QWidget& under, const Kept& kept) {
  page.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
  EXPECT_LE(halves_gap(page), 2);
  const int made = kept.looks_made;
  EXPECT_GT(made, 0);
  for (int i = 0; i < 3; ++i) under.repaint();
  EXPECT_EQ(kept.looks_made, made) << "repaints under it lay the kept look";
  return made;
}

}  // namespace korvane::testing
