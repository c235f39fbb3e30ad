#pragma once

// Writing a ZIP archive without passing its bytes through the program where it can be helped.
//
// A stored file is copied by the kernel from its own file into the archive (as cp does), while its
// CRC-32 is read on other threads from the same open file; the header fields that need it are
// filled in when the archive is closed. Deflated bytes are compressed in memory first,
// deflated files as they are read. Archives
// past 4 GiB or 65,535 entries get the ZIP64 records every reader knows.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

struct Deflated;

class ZipWriter {
 public:
  // Creates (or empties) `path`; throws Error naming it when it cannot be created.
  explicit ZipWriter(std::string path);
  ~ZipWriter();  // an archive never closed is left incomplete: its caller removes the file
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // `bytes` deflated (level as zlib's), under `name` (UTF-8, "/" between folders).
  void add_bytes(const std::string& name, std::string_view bytes, std::time_t mtime, int level = -1);
  // Bytes deflated beforehand (a raw deflate stream), standing for `size` bytes of input.
  void add_deflated(const std::string& name, const Deflated& data, std::uint64_t size, std::time_t mtime);
  // The file at `path` deflated as it is read, on a few threads: only a few pieces of it and of
  // its compressed bytes are held at once. Throws Error naming the file when it cannot be read.
  void add_deflated_file(const std::string& name, const std::filesystem::path& path, std::time_t mtime);
  // Bytes deflated as fill(buffer, want) makes them (it appends about `want` bytes and returns false
  // once it has no more): only a few pieces are held at once. `most`, the most bytes it may make,
  // chooses the header's form as a file's size does. Throws what `fill` throws.
  void add_deflated_stream(const std::string& name, const std::function<bool(std::string&, size_t)>& fill,
                           std::uint64_t most, std::time_t mtime);
  // The file at `path`, stored as it is. `on_written` runs once its bytes are in the archive.
  // Throws Error naming the file when it cannot be read.
  void add_stored_file(const std::string& name, const std::filesystem::path& path,
                       const std::function<void()>& on_written = {});

  // Waits for the last CRCs, writes the directory and closes the file. Throws Error on failure.
  void close();

  // Offsets and sizes from this value on are written in ZIP64 form (tests lower it to see the
  // large-archive records on a small one).
  std::uint64_t zip64_from = 0xFFFFFFFFu;

 private:
  // An entry whose sizes and CRC are written once `deflate` handed all its bytes to the sink.
  void add_deflated_as_made(
      const std::string& name, std::time_t mtime, std::uint64_t expected, const std::string& overflow,
      const std::function<Deflated(const std::function<void(std::string_view)>&, std::uint64_t&)>& deflate);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvane
