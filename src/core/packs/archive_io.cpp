#include "core/packs/archive_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace korvane::packs {
namespace {

constexpr size_t WRITE_BLOCK = size_t(256) << 10;

// A full write at an offset, past interruptions and short transfers.
bool write_all_at(int fd, const char* data, size_t size, zip_uint64_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
    offset += zip_uint64_t(n);
  }
  return true;
}

template <class State>
zip_source_t* make_source(zip_source_callback cb, State* state, zip_error_t* error) {
  zip_error_init(&state->error);
  zip_source_t* src = zip_source_function_create(cb, state, error);
  if (!src) {
    zip_error_fini(&state->error);
    delete state;
  }
  return src;
}

// The archive being written: writes land in `block`, which stands for the file's bytes from
// `start` on; a write or seek outside it sends it to the file first. libzip seeks back only to
// finish an entry's local header, which mostly still lies in the block.
struct OutputState {
  std::string path;
  int fd = -1;
  std::unique_ptr<char[]> block;
  zip_uint64_t start = 0;  // file offset of block[0]
  size_t used = 0;         // bytes of block that hold data
  zip_uint64_t pos = 0;    // where the next write goes
  zip_uint64_t end = 0;    // the file's length as written so far
  zip_error_t error{};

  bool flush() {
    if (used && !write_all_at(fd, block.get(), used, start)) {
      zip_error_set(&error, ZIP_ER_WRITE, errno);
      return false;
    }
    start += used;
    used = 0;
    return true;
  }

  zip_int64_t write(const char* data, size_t size) {
    const size_t asked = size;
    while (size > 0) {
      if (pos < start || pos > start + used || pos - start == WRITE_BLOCK) {
        if (!flush()) return -1;
        start = pos;
      }
      const size_t at = size_t(pos - start);
      const size_t take = std::min(size, WRITE_BLOCK - at);
      std::memcpy(block.get() + at, data, take);
      used = std::max(used, at + take);
      pos += take;
      end = std::max(end, pos);
      data += take;
      size -= take;
    }
    return zip_int64_t(asked);
  }

  void drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    block.reset();
    ::unlink(path.c_str());
  }
};

zip_int64_t output_cb(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<OutputState*>(state);
  switch (cmd) {
    // Nothing to read: the archive is new.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = 0;
      st->valid = ZIP_STAT_SIZE;
      return sizeof(*st);
    }
    case ZIP_SOURCE_BEGIN_WRITE:
      s->fd = ::open(s->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (s->fd < 0) {
        zip_error_set(&s->error, ZIP_ER_OPEN, errno);
        return -1;
      }
      s->block.reset(new char[WRITE_BLOCK]);
      s->start = s->used = 0;
      s->pos = s->end = 0;
      return 0;
    case ZIP_SOURCE_WRITE:
      return s->write(static_cast<const char*>(data), size_t(len));
    case ZIP_SOURCE_SEEK_WRITE: {
      zip_int64_t to = zip_source_seek_compute_offset(s->pos, s->end, data, len, &s->error);
      if (to < 0) return -1;
      s->pos = zip_uint64_t(to);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return zip_int64_t(s->pos);
    case ZIP_SOURCE_COMMIT_WRITE: {
      const bool written = s->flush();
      const bool closed = ::close(s->fd) == 0;
      if (written && !closed) zip_error_set(&s->error, ZIP_ER_CLOSE, errno);
      s->fd = -1;
      if (!written || !closed) {
        s->drop();
        return -1;
      }
      s->block.reset();
      return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      s->drop();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      if (s->fd >= 0) s->drop();
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
          ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_source_t* output_source(const std::string& path, zip_error_t* error) {
  return make_source(output_cb, new OutputState{path}, error);
}

}  // namespace korvane::packs
