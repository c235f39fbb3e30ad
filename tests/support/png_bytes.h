#pragma once

// Pictures made as bytes for the tests and benchmarks of the code that takes pictures in: each
// decodes, and each can be told apart from the others by its bytes and given the size a case needs.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

#include <zlib.h>

namespace korvane::testing {

// A PNG of a single white pixel that holds `tag` and, when `size` asks for more, padding up to
// exactly `size` bytes, in a private chunk that decoders pass over.
inline std::string tagged_png(const std::string& tag, size_t size = 0) {
  QByteArray plain;
  QBuffer buf(&plain);
  buf.open(QIODevice::WriteOnly);
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(Qt::white);
  one.save(&buf, "png");
  const std::string base = plain.toStdString();
  const size_t end = base.size() - 12;  // the IEND chunk closes every PNG
  std::string data = tag;
  if (size > base.size() + 12 + data.size()) data.append(size - base.size() - 12 - data.size(), '.');
  const std::string chunk = "prVt" + data;
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return base.substr(0, end) + be32(uint32_t(data.size())) + chunk + be32(uint32_t(crc)) + base.substr(end);
}

}  // namespace korvane::testing
