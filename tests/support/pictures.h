#pragma once

// Small pictures written on the fly for the tests of the image code: a two-coloured picture whose
// halves show which way it was turned, and a JPEG carrying an EXIF quarter turn.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include "png_bytes.h"

namespace korvane::testing {

// Red on the left half, blue on the right.
inline QImage two_colours(int w, int h) {
  QImage im(w, h, QImage::Format_RGB32);
  im.fill(Qt::red);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) im.setPixelColor(x, y, Qt::blue);
  return im;
}

// A JPEG taken by a phone held sideways: EXIF orientation 6 (turn 90° clockwise to view).
inline QByteArray with_orientation_6(const QImage& im) {
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpeg");
  w.setQuality(95);
  EXPECT_TRUE(w.write(im));
  const char exif[] = {
      '\xFF', '\xE1', 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,  // APP1, length 34
      'M',    'M',    0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,           // big-endian TIFF header, IFD at 8
      0x00,   0x01,                                                 // one entry
      0x01,   0x12,   0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,  // Orientation = 6
      0x00,   0x00,   0x00, 0x00};                                                 // no next IFD
  jpeg.insert(2, QByteArray(exif, sizeof exif));
  return jpeg;
}

// The file bytes of a picture whose every part differs, so that a cut lands inside its compressed
// data.
inline QByteArray detailed(const char* format) {
  QImage im(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) im.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(im.save(&buf, format, 90));
  return bytes;
}

// A black-and-white PNG of w × h pixels, all white: a small file whatever the size it announces.
inline QByteArray plain_png(int w, int h) {
  QImage im(w, h, QImage::Format_Mono);
  im.fill(1);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(im.save(&buf, "png"));
  return png;
}

inline QString write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
  return path;
}

inline QString write_picture(const QString& path, const QImage& im, const char* format = "png") {
  QImageWriter w(path, format);
  EXPECT_TRUE(w.write(im)) << w.errorString().toStdString();
  return path;
}

}  // namespace korvane::testing
