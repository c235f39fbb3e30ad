#pragma once

// Small files the Anki import tests make for themselves: exports, pictures (one JPEG carrying an
// EXIF orientation), SVG drawings, trees of media folders.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace korvane::anki::testing {

inline void write_bytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

inline void write_text(const QString& path, const QString& text) {
  write_bytes(path, text.toUtf8());
}

inline QByteArray png_bytes(int w, int h, QColor color = Qt::red, bool alpha = false) {
  QImage im(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  im.fill(alpha ? QColor(color.red(), color.green(), color.blue(), 100) : color);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  im.save(&buf, "PNG");
  return out;
}

// A JPEG whose APP1 segment sets the EXIF orientation (tag 274) to `orientation`.
inline QByteArray jpeg_bytes(int w, int h, int orientation = 0, QColor color = Qt::blue) {
  QImage im(w, h, QImage::Format_RGB32);
  im.fill(color);
  // A marker in the top-left corner shows which way the picture was turned.
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w / 4; ++x) im.setPixelColor(x, y, Qt::white);
  QByteArray jpg;
  QBuffer buf(&jpg);
  buf.open(QIODevice::WriteOnly);
  im.save(&buf, "JPEG", 95);
  if (orientation == 0) return jpg;
  QByteArray tiff("II*\0\x08\0\0\0", 8);                        // little-endian header, IFD at 8
  tiff += QByteArray("\x01\0", 2);                              // one entry
  tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);            // tag 274, SHORT, count 1
  tiff += QByteArray(1, char(orientation)) + QByteArray(3, 0);  // value
  tiff += QByteArray(4, 0);                                     // no next IFD
  QByteArray app1("Exif\0\0", 6);
  app1 += tiff;
  const int len = app1.size() + 2;
  QByteArray seg("\xFF\xE1", 2);
  seg += char(len >> 8);
  seg += char(len & 0xFF);
  seg += app1;
  return jpg.left(2) + seg + jpg.mid(2);
}

inline int file_count(const QString& dir) {
  return static_cast<int>(QDir(dir).entryList(QDir::Files).size());
}

}  // namespace korvane::anki::testing
