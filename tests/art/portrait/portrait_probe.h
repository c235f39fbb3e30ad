#pragma once

// Rendering a portrait into a fresh 160 × 160 image, and checking that a drawing hands the painter
// back as it found it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace korvane::testing {

// A transparent frame (or one filled with `under`), painted without antialiasing so that colours
// are exact unless `smooth`.
inline QImage render_portrait(const std::function<void(QPainter&)>& draw, QColor under = Qt::transparent,
                              bool smooth = false, int size = 160) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(under);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  p.scale(size / 160.0, size / 160.0);
  draw(p);
  return img;
}

inline QColor at(const QImage& img, int x, int y) {
  return img.pixelColor(x, y);
}

// Draws with a pen, brush, clip and transform of the caller's own and expects all four after.
inline void expect_state_restored(const std::function<void(QPainter&)>& draw) {
  QImage img(160, 160, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QPen pen(QColor(10, 20, 30), 4.5, Qt::DashLine);
  const QBrush brush(QColor(40, 50, 60), Qt::Dense3Pattern);
  QPainterPath clip;
  clip.addRect(5, 5, 150, 140);
  p.setPen(pen);
  p.setBrush(brush);
  p.setClipPath(clip);
  p.translate(0.5, 0.25);
  const QTransform transform = p.transform();
  const QPainterPath clip_before = p.clipPath();
  draw(p);
  EXPECT_EQ(p.pen(), pen);
  EXPECT_EQ(p.brush(), brush);
  EXPECT_EQ(p.transform(), transform);
  EXPECT_TRUE(p.hasClipping());
  EXPECT_EQ(p.clipPath().boundingRect(), clip_before.boundingRect());
  EXPECT_EQ(p.opacity(), 1.0);
}

// The four corner pixels of an image (outside the disc of radius 78).
inline std::array<QRgb, 4> corners(const QImage& img) {
  const int m = img.width() - 1;
  return {img.pixel(0, 0), img.pixel(m, 0), img.pixel(0, m), img.pixel(m, m)};
}

}  // namespace korvane::testing
