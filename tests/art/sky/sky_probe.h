#pragma once

// Helpers of the sky painting tests: images to paint on and colour comparisons that allow the
// rounding of alpha blending.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <functional>

namespace korvane::testing {

inline QImage clear_image(int w, int h, double dpr = 1.0) {
  QImage im(static_cast<int>(w * dpr), static_cast<int>(h * dpr), QImage::Format_ARGB32);
  im.setDevicePixelRatio(dpr);
  im.fill(Qt::transparent);
  return im;
}

// The colour at a logical point of a pixmap or image carrying its device pixel ratio.
inline QColor at(const QImage& im, double x, double y) {
  const double r = im.devicePixelRatio();
  return im.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
}
inline QColor at(const QPixmap& pm, double x, double y) {
  return at(pm.toImage(), x, y);
}

inline ::testing::AssertionResult near_colour(const QColor& got, const QColor& want, int tol = 2) {
  const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                          std::abs(got.blue() - want.blue()), std::abs(got.alpha() - want.alpha())});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                       << want.name(QColor::HexArgb).toStdString();
}

// The bounding box, in device pixels, of the pixels whose alpha is above zero.
inline QRect painted_box(const QImage& im) {
  QRect box;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (qAlpha(im.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace korvane::testing
