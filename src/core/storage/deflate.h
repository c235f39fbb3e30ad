#pragma once

// Deflating a large file on several threads: the input is cut into pieces that are compressed at
// once, each primed with the 32 KB before it, and joined into one ordinary deflate stream that
// any reader inflates as if one thread had written it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

struct Deflated {
  std::string bytes;  // a raw deflate stream (no zlib or gzip header), as archives store it
  uint32_t crc = 0;   // CRC-32 of the input
};

// `level` as zlib's (the default level unless told); pieces of `piece` bytes.
Deflated deflate_parallel(std::string_view input, int level = -1, size_t piece = size_t(1) << 20);
// The same stream for the file at `path`, read a few pieces at a time on at most 4 threads: the
// whole file is never held in memory, only its compressed bytes. Throws Error when it cannot be read.
Deflated deflate_file_parallel(const std::string& path, int level = -1, size_t piece = size_t(1) << 20);
// The same stream handed to `sink` a few pieces at a time as it is made, so that not even the
// compressed bytes are held: the result has the CRC and no bytes; `size` receives the bytes read.
Deflated deflate_file_parallel(const std::string& path, const std::function<void(std::string_view)>& sink,
                               std::uint64_t& size, int level = -1, size_t piece = size_t(1) << 20);
// The same for bytes made as the stream goes: fill(buffer, want) appends about `want` bytes to
// `buffer` and returns false once it has no more to give. Only a few pieces are held at once.
Deflated deflate_stream_parallel(const std::function<bool(std::string&, size_t)>& fill,
                                 const std::function<void(std::string_view)>& sink, std::uint64_t& size,
                                 int level = -1, size_t piece = size_t(1) << 20);

// Bytes kept deflated until they are needed again, with their size.
struct PackedBytes {
  std::string deflated;  // a zlib stream
  size_t size = 0;
};
// Packs quickly (zlib's fastest level): kept bytes shrink about fivefold for a few milliseconds a
// megabyte. Throws Error when zlib fails.
PackedBytes pack_bytes(std::string_view input);
// Appends the bytes `packed` stands for to `out`; throws Error when they do not inflate to exactly
// their size.
void unpack_bytes_into(std::string& out, const PackedBytes& packed);

}  // namespace korvane
