#pragma once

// Small pictures written on the fly for the tests of the image code: a two-coloured picture whose
// halves show which way it was turned, a JPEG carrying an EXIF quarter turn, and files that only
// pass for pictures (a drawing under a picture's name, a GIF with no pixel in it).

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QUrl>
#include <vector>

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

// A GIF of 300 × 200 whose every row differs, written by giflib (Qt writes no GIF), so that a cut
// lands inside its compressed data.
inline QByteArray detailed_gif() {
  QByteArray bytes;
  const auto append = [](GifFileType* gif, const GifByteType* data, int size) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, append, &error);
  EXPECT_NE(gif, nullptr);
  if (!gif) return {};
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[size_t(i)] = {GifByteType(i), GifByteType(i * 7 % 256), GifByteType(255 - i)};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  constexpr int W = 300, H = 200;
  bool ok = EGifPutScreenDesc(gif, W, H, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, W, H, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(W);
  for (int y = 0; ok && y < H; ++y) {
    for (int x = 0; x < W; ++x) row[size_t(x)] = GifPixelType((x * 7 + y * 13 + x * y) % 256);
    ok = EGifPutLine(gif, row.data(), W) == GIF_OK;
  }
  EXPECT_TRUE(ok);
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return bytes;
}

// A GIF announcing w × h pixels whose one picture has no pixel data at all: a few dozen bytes.
inline QByteArray empty_gif(int w, int h) {
  const auto le16 = [](int v) {
    const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff)};
    return QByteArray(bytes, 2);
  };
  QByteArray gif("GIF89a");
  gif += le16(w) + le16(h) + QByteArray("\x00\x00\x00", 3);              // screen, no colour table
  gif += QByteArray("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);              // timing of the picture
  gif += QByteArray("\x2c", 1) + le16(0) + le16(0) + le16(w) + le16(h);  // the picture's place
  gif += QByteArray("\x00\x02\x00\x3b", 4);  // no local colours, code size, no data, the end
  return gif;
}

// An SVG drawing whose one element draws the picture file at `picture`, as a web page would: what a
// file named like a PNG may hold instead.
inline QByteArray drawing_of(const QString& picture) {
  const QByteArray file = QUrl::fromLocalFile(picture).toEncoded();
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"40\" height=\"40\"><image x=\"0\" y=\"0\" width=\"40\" height=\"40\" href=\"" +
         file + "\" xlink:href=\"" + file + "\"/></svg>\n";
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
