/*
 * Compresses one buffer on several threads into a single raw deflate stream, and computes the
 * CRC-32 of the uncompressed bytes. Each worker fills Piece slots of its own, and once all have
 * been joined the outputs are appended in input order. A zlib failure is noted in the piece and
 * thrown only from the calling thread, because an exception leaving a worker would end the
 * program.
 */
#include "core/backup/deflate.h"

#include "core/error.h"

#include <zlib.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace korvane {

namespace {

// The farthest back a deflate match can reach.
constexpr size_t WINDOW = 32 * 1024;

struct Piece {
  std::string out;
  uint32_t crc = 0;
  bool ok = false;
};

// One piece of the stream: primed with what precedes it, ended on a byte boundary (a sync flush)
// unless it is the last, which ends the stream.
void deflate_piece(std::string_view input, size_t begin, size_t end, int level, bool last, Piece& piece) {
  z_stream z{};
  // Negative window bits ask for raw deflate, without zlib header or checksum.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  if (begin > 0) {
    const size_t from = begin > WINDOW ? begin - WINDOW : 0;
    // Lets matches reach into the previous piece, whose bytes the reader will already have
    // decoded.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(input.data() + from), uInt(begin - from));
  }
  const size_t len = end - begin;
  piece.out.resize(deflateBound(&z, uLong(len)) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + begin));
  z.avail_in = uInt(len);
  z.next_out = reinterpret_cast<Bytef*>(piece.out.data());
  z.avail_out = uInt(piece.out.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  piece.ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
  piece.out.resize(piece.out.size() - z.avail_out);
  deflateEnd(&z);
  piece.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(input.data() + begin), uInt(len)));
}

}  // namespace

Deflated deflate_parallel(std::string_view input, int level, size_t piece_size) {
  piece_size = std::max<size_t>(piece_size, WINDOW);
  // Empty input still needs one piece, to write the end of the stream.
  const size_t count = std::max<size_t>(1, (input.size() + piece_size - 1) / piece_size);
  std::vector<Piece> pieces(count);
  const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      // With 3 threads and 7 pieces, thread 0 takes 0, 3 and 6. No slot is shared, so no lock is
      // needed.
      for (size_t i = t; i < count; i += threads) {
        const size_t begin = i * piece_size, end = std::min(input.size(), begin + piece_size);
        deflate_piece(input, begin, end, level, i + 1 == count, pieces[i]);
      }
    });
  for (auto& w : workers) w.join();
  Deflated out;
  size_t total = 0;
  for (const Piece& p : pieces) total += p.out.size();
  out.bytes.reserve(total);
  for (size_t i = 0; i < count; ++i) {
    if (!pieces[i].ok) throw Error("Compression des données impossible.");
    out.bytes += pieces[i].out;
    const size_t begin = i * piece_size, len = std::min(input.size(), begin + piece_size) - begin;
    out.crc = i == 0 ? pieces[i].crc : uint32_t(crc32_combine(out.crc, pieces[i].crc, z_off_t(len)));
  }
  return out;
}

}  // namespace korvane
