#include "core/storage/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <random>

#include "core/error.h"

namespace korvane {
namespace {

std::string inflate_raw(const std::string& stream, size_t size) {
  std::string out(size + 1, '\0');  // one byte more: a stream that inflates too long shows
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = uInt(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);  // nothing after the stream's end
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

// Text that repeats across piece boundaries (the cards file) and bytes that do not.
std::string sample(size_t size, bool text) {
  std::mt19937 rng(7);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    if (text) {
      s += R"({"question":"Nerf n° )" + std::to_string(rng() % 500) +
           R"( du plexus brachial","due_date":"2026-01-)" + std::to_string(10 + rng() % 20) + "\"},";
    } else {
      s += char(rng());
    }
  }
  s.resize(size);
  return s;
}

TEST(DeflateParallel, InflatesToTheInputWithItsCrc) {
  constexpr size_t PIECE = 32 * 1024;  // the smallest piece, so that small inputs cross pieces
  const struct {
    size_t size;
    bool text;
  } cases[] = {{0, true},
               {1, true},
               {PIECE - 1, true},
               {PIECE, true},
               {PIECE + 1, true},
               {7 * PIECE / 2, true},
               {5 * PIECE + 3, false}};
  QTemporaryDir dir;
  const std::string file = dir.filePath("entree").toStdString();
  for (const auto& c : cases) {
    const std::string input = sample(c.size, c.text);
    const Deflated d = deflate_parallel(input, -1, PIECE);
    EXPECT_EQ(inflate_raw(d.bytes, input.size()), input) << c.size;
    EXPECT_EQ(d.crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(input.data()), uInt(input.size()))))
        << c.size;
    // From a file, read a few pieces at a time: the very same stream.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
    const Deflated f = deflate_file_parallel(file, -1, PIECE);
    EXPECT_EQ(f.bytes, d.bytes) << c.size;
    EXPECT_EQ(f.crc, d.crc) << c.size;
    // Made as the stream goes, in bits smaller or larger than asked for: the same stream again.
    for (size_t bit : {size_t(1000), 3 * PIECE + 5}) {
      size_t given = 0;
      const auto fill = [&](std::string& buffer, size_t want) {
        const size_t n = std::min({bit, input.size() - given, std::max(want, bit)});
        buffer.append(input, given, n);
        given += n;
        return given < input.size();
      };
      std::string streamed;
      std::uint64_t read = 0;
      const Deflated m = deflate_stream_parallel(
          fill, [&](std::string_view b) { streamed += b; }, read, -1, PIECE);
      EXPECT_EQ(streamed, d.bytes) << c.size << " by " << bit;
      EXPECT_EQ(m.crc, d.crc) << c.size << " by " << bit;
      EXPECT_EQ(read, input.size());
    }
  }
  // A file of many spans of pieces (a span is a few pieces).
  const std::string many = sample(20 * PIECE + 17, true);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << many;
  const Deflated f = deflate_file_parallel(file, -1, PIECE);
  EXPECT_EQ(inflate_raw(f.bytes, many.size()), many);
  EXPECT_EQ(f.bytes, deflate_parallel(many, -1, PIECE).bytes);
  EXPECT_THROW(deflate_file_parallel(file + ".absent"), Error);
  // Each piece is primed with the one before: a repetitive text keeps its ratio.
  const std::string text = sample(40 * PIECE, true);
  EXPECT_LT(deflate_parallel(text, -1, PIECE).bytes.size(), text.size() / 4);
}

}  // namespace
}  // namespace korvane
