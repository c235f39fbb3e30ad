#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "core/storage/fiche.h"
#include "core/storage/json_format.h"

namespace korvane {

// Today's local calendar day as "YYYY-MM-DD", read from the clock at every call.
std::string today_str();

// Writes the whole file so that the disk holds either the complete old file or the complete new
// one: the text (see json_format.h) is serialised first, written to a ".tmp_*.json" file created
// exclusively beside the target, synced to the device and renamed over the target. A symbolic link
// is written through: the file at the end of the chain is replaced and the links stay. The new file
// keeps the permissions of the one it replaces; a new file is readable by its owner only (0600).
// Throws korvane::Error (FileError for the file system) and leaves the target as it was.
void atomic_write_json(const std::string& path, const Json& obj);
void atomic_write_json(const std::string& path, const ModuleCollection& data);
// The same for bytes serialised beforehand (the background writer's entry point); safe to call
// from any thread.
void write_atomically(const std::string& path, std::string_view bytes);

// The value read from `path`, and no error; (`default_value`, no error) when nothing exists at
// `path` (a symbolic link leading nowhere is something, and unreadable); (`default_value`, the message) when
// the file cannot be read, decoded or parsed. Never throws.
std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value);

// The cards file read straight into shared records: an empty collection and no error when nothing
// exists at `path` or holds JSON that is not an object; an empty collection and the message when it
// cannot be read or parsed, or when a module's value is not a list. Never throws. `threads` as for
// parse_collection, and `each_list` too.
std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path);
// A file left open once read, so that parts of what it held can be read again after the text read
// is gone: the system's cache holds them, not the program. Our writer replaces a file by renaming a
// new one over it and never writes into it, so the open file keeps the bytes it had; a part read
// again is checked against the digest taken from the text read, which catches another program
// writing into the file meanwhile.
class OpenedFile {
 public:
  explicit OpenedFile(int fd) : fd_(fd) {}
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  int fd() const { return fd_; }
  // Once a part read again held other bytes, nothing more is taken from the file.
  bool changed() const { return changed_.load(std::memory_order_acquire); }
  void mark_changed() const { changed_.store(true, std::memory_order_release); }

 private:
  int fd_;
  mutable std::atomic<bool> changed_{false};
};
// `size` bytes from `offset` of an opened file, as they stood in the text read from it.
struct FileRange {
  std::shared_ptr<const OpenedFile> file;
  std::uint64_t offset = 0;
  size_t size = 0;
  size_t digest = 0;
};
// The range of `file` that `bytes` were read from, at `offset` (safe to call from any thread).
FileRange file_range(std::shared_ptr<const OpenedFile> file, std::uint64_t offset, std::string_view bytes);
// What read_range_into throws: the bytes are to be made again from what they were read into.
class FileRangeChanged : public Error {
 public:
  using Error::Error;
};
// Appends the bytes of `range` to `out`, read again from its file. Throws FileRangeChanged, leaving
// `out` as it was and the file marked as changed, when they cannot be read or are not those the
// text held.
void read_range_into(std::string& out, const FileRange& range);

// The bytes of a large cards file are given back to the system on a thread of their own once read
// and no longer kept; this waits until every such buffer is gone (for measuring what a loaded
// collection holds).
void settle_file_buffers();
std::pair<ModuleCollection, std::optional<std::string>> load_collection(
    const std::string& path, unsigned threads, const std::function<void(FicheList&)>& each_list = {});
// The same, calling `read_back` once the file is read without fault: with the collection, the file's
// text, what keeps that text alive (it never changes; whoever keeps `owner` may keep views into it,
// and the text is let go with the last owner), where the entries of each list stand in it, and the
// file the text was read from, left open (null when it is no regular file).
using ReadBack = std::function<void(const ModuleCollection&, const std::shared_ptr<const void>& owner,
                                    std::string_view text, const ListBytes&,
                                    const std::shared_ptr<const OpenedFile>& file)>;
std::pair<ModuleCollection, std::optional<std::string>> load_collection(
    const std::string& path, unsigned threads, const std::function<void(FicheList&)>& each_list,
    const ReadBack& read_back);

// Copies `source` to `target` the way the data files are written (a temporary file, synced, then
// renamed), so that `target` never holds part of a copy; the copy keeps the permissions and the
// modification time of `source`. Throws FileError, leaving `target` as it was.
void copy_file_atomically(const std::string& source, const std::string& target);

// Copies an unreadable data file aside as <base>.corrompu_<YYYYmmdd_HHMMSS><extension> in its own
// folder, with its content and timestamps (see copy_file_atomically); the path of the copy, or no
// value when copying failed.
std::optional<std::string> backup_corrupt_file(const std::string& path);

}  // namespace korvane
