#include "core/storage/deflate.h"

#include "core/error.h"
#include "core/storage/zip_errors.h"
#include "core/threads/thread_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace korvane {

namespace {

constexpr size_t WINDOW = 32 * 1024;
constexpr size_t FILE_THREADS = 4;

struct Piece {
  std::string out;
  uint32_t crc = 0;
  bool ok = false;
};

// One piece of the stream: primed with what precedes it, ended on a byte boundary (a sync flush)
// unless it is the last, which ends the stream.
void deflate_piece(std::string_view input, size_t begin, size_t end, int level, bool last, Piece& piece) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  if (begin > 0) {
    const size_t from = begin > WINDOW ? begin - WINDOW : 0;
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
  // What deflate left unwritten is cut off (erase, as resize would also grow it: GCC then warns of
  // a fill it cannot rule out).
  piece.out.erase(piece.out.size() - z.avail_out);
  deflateEnd(&z);
  piece.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(input.data() + begin), uInt(len)));
}

// Adds the pieces, in order, to the stream and its CRC; `lengths` are their inputs' sizes.
void append_pieces(Deflated& out, std::vector<Piece>& pieces, const std::vector<size_t>& lengths,
                   bool first) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].ok) throw Error("Compression des données impossible.");
    out.bytes += pieces[i].out;
    out.crc = first && i == 0 ? pieces[i].crc
                              : uint32_t(crc32_combine(out.crc, pieces[i].crc, z_off_t(lengths[i])));
    std::string().swap(pieces[i].out);
  }
}

// Deflates the pieces of `input` from `begin` (what stands before it primes the first), the one
// ending at input's end ending the stream when `last`, on up to `threads` threads.
void deflate_pieces(std::string_view input, size_t begin, size_t piece_size, int level, bool last,
                    size_t threads, Deflated& out, bool first) {
  const size_t count = std::max<size_t>(1, (input.size() - begin + piece_size - 1) / piece_size);
  std::vector<Piece> pieces(count);
  std::vector<size_t> lengths(count);
  threads = std::min(count, threads);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < count;) {
      const size_t from = begin + i * piece_size, to = std::min(input.size(), from + piece_size);
      lengths[i] = to - from;
      deflate_piece(input, from, to, level, last && i + 1 == count, pieces[i]);
      // Only the compressed bytes stay: the bound reserved for them is about the input's size.
      pieces[i].out.shrink_to_fit();
    }
  };
  ThreadPool::Helpers helpers = ThreadPool::shared().lend(unsigned(threads - 1), work);
  work();
  helpers.wait();
  append_pieces(out, pieces, lengths, first);
}

size_t thread_count() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

Deflated deflate_parallel(std::string_view input, int level, size_t piece_size) {
  piece_size = std::max<size_t>(piece_size, WINDOW);
  Deflated out;
  deflate_pieces(input, 0, piece_size, level, true, thread_count(), out, true);
  return out;
}

Deflated deflate_file_parallel(const std::string& path, int level, size_t piece_size) {
  Deflated out;
  std::uint64_t size = 0;
  const Deflated streamed = deflate_file_parallel(
      path, [&out](std::string_view bytes) { out.bytes += bytes; }, size, level, piece_size);
  out.crc = streamed.crc;
  return out;
}

Deflated deflate_stream_parallel(const std::function<bool(std::string&, size_t)>& fill,
                                 const std::function<void(std::string_view)>& sink, std::uint64_t& read,
                                 int level, size_t piece_size) {
  piece_size = std::max<size_t>(piece_size, WINDOW);
  // Each thread holds a piece of input, room for its output and zlib's own state: a few of them
  // keep a backup that runs beside the program's start from taking tens of megabytes.
  const size_t threads = std::min<size_t>(thread_count(), FILE_THREADS);
  const size_t span = threads * piece_size;
  Deflated out;
  // The 32 KB before the span (its dictionary), then the span, then what the source gave beyond it:
  // a span ends the stream only once the source said it has nothing more.
  std::string buffer;
  size_t keep = 0;
  std::uint64_t total = 0;
  bool more = true, first = true;
  for (;;) {
    while (more && buffer.size() - keep <= span) more = fill(buffer, keep + span + 1 - buffer.size());
    const bool last = !more;
    const size_t end = last ? buffer.size() : keep + span;
    deflate_pieces(std::string_view(buffer).substr(0, end), keep, piece_size, level, last, threads, out,
                   first);
    first = false;
    total += end - keep;
    sink(out.bytes);
    out.bytes.clear();
    if (last) break;
    const size_t from = end - std::min(end, WINDOW);
    buffer.erase(0, from);
    keep = end - from;
  }
  read = total;
  return out;
}

Deflated deflate_file_parallel(const std::string& path, const std::function<void(std::string_view)>& sink,
                               std::uint64_t& read, int level, size_t piece_size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("Lecture impossible de " + path + "\u00a0: " + system_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    throw Error("Lecture impossible de " + path + "\u00a0: " + system_error_text(errno));
  }
  const std::uint64_t size = std::uint64_t(st.st_size);
  std::uint64_t read_so_far = 0;
  const auto fill = [&](std::string& buffer, size_t want) {
    want = size_t(std::min<std::uint64_t>(want, size - read_so_far));
    const size_t at = buffer.size();
    buffer.resize(at + want);
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd, buffer.data() + at + got, want - got, off_t(read_so_far + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw Error("Lecture impossible de " + path +
                    "\u00a0: " + (n < 0 ? system_error_text(errno) : "fichier raccourci"));
      got += size_t(n);
    }
    read_so_far += want;
    return read_so_far < size;
  };
  try {
    Deflated out = deflate_stream_parallel(fill, sink, read, level, piece_size);
    ::close(fd);
    return out;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

PackedBytes pack_bytes(std::string_view input) {
  PackedBytes out;
  out.size = input.size();
  uLongf length = compressBound(uLong(input.size()));
  out.deflated.resize(length);
  if (compress2(reinterpret_cast<Bytef*>(out.deflated.data()), &length,
                reinterpret_cast<const Bytef*>(input.data()), uLong(input.size()), Z_BEST_SPEED) != Z_OK)
    throw Error("Compression des données impossible.");
  out.deflated.resize(length);
  out.deflated.shrink_to_fit();
  return out;
}

void unpack_bytes_into(std::string& out, const PackedBytes& packed) {
  const size_t at = out.size();
  out.resize(at + packed.size);
  uLongf length = uLongf(packed.size);
  if (uncompress(reinterpret_cast<Bytef*>(out.data() + at), &length,
                 reinterpret_cast<const Bytef*>(packed.deflated.data()),
                 uLong(packed.deflated.size())) != Z_OK ||
      length != packed.size) {
    out.resize(at);
    throw Error("Décompression des données impossible.");
  }
}

}  // namespace korvane
