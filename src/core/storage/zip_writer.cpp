/*
 * Writes a ZIP archive front to back through one descriptor: each entry gets its local header,
 * then its bytes, and close() adds the directory that makes the archive complete. Sizes and CRCs
 * not known when a header is written are patched in later at the entry's recorded offset. Stored
 * files are copied on the calling thread, then their open descriptors go in batches to workers
 * that compute the CRCs. The adding methods share one write position without a lock, so they must
 * be called one at a time.
 */
#include "core/storage/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/storage/deflate.h"
#include "core/storage/zip_errors.h"
#include "core/threads/thread_pool.h"

namespace korvane {

namespace {

constexpr std::uint16_t METHOD_STORE = 0;
constexpr std::uint16_t METHOD_DEFLATE = 8;
constexpr std::uint16_t FLAG_UTF8 = 0x0800;
constexpr std::uint32_t MAX32 = 0xFFFFFFFFu;
constexpr std::uint16_t MAX16 = 0xFFFF;
// Below this a deflate on one thread is quicker than cutting the input into pieces.
constexpr size_t PARALLEL_DEFLATE_FROM = 4 << 20;
constexpr size_t CRC_BLOCK = 256 << 10;
// Files are handed to the CRC workers by the batch, so that a worker wakes once per batch, not
// once per picture; each waiting file holds an open descriptor.
constexpr size_t BATCH = 64;
// A full queue holds 8 × 64 = 512 descriptors; up to 4 busy workers and the batch being filled can
// add 5 × 64 = 320 more.
constexpr size_t MAX_BATCHES = 8;

void put16(std::string& out, std::uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// MS-DOS time and date, in local time as archivers show them; the format starts in 1980.
std::pair<std::uint16_t, std::uint16_t> dos_time(std::time_t t) {
  std::tm tm{};
  // A date before 1980, or one that cannot be converted, becomes 1 January 1980: month 1, day 1,
  // year 0 of the format.
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return {0, (1 << 5) | 1};
  // Seconds are halved to fit five bits, so odd ones lose one: 14:30:11 gives (14 << 11) | (30 <<
  // 5) | 5 = 29637.
  const auto time = std::uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  const auto date =
      std::uint16_t(((std::min(tm.tm_year, 207) - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return {time, date};
}

std::string errno_text() {
  return system_error_text(errno);
}

// Names in plain ASCII read the same in every encoding: only the others are marked UTF-8.
std::uint16_t name_flags(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
             ? FLAG_UTF8
             : 0;
}

// What the directory will repeat about an entry, kept until close(). The writing thread fills it
// in; a worker touches only `crc`, and only for a stored file.
struct Entry {
  std::string name;
  std::uint16_t method = METHOD_STORE;
  std::uint16_t time = 0, date = 0;
  std::uint32_t crc = 0;
  std::uint64_t comp_size = 0, size = 0;
  std::uint64_t offset = 0;  // of its local header
  bool local_zip64 = false;  // its local header carries the sizes in a ZIP64 field
  bool crc_pending = false;  // stored: the CRC is read on a worker, patched in at close
};

}  // namespace

struct ZipWriter::Impl {
  ZipWriter& owner;
  std::string path;
  int fd = -1;
  // Where the next header or data goes. Reads and writes pass explicit offsets, so the
  // descriptor's own position plays no part and earlier bytes can be patched without moving this.
  std::uint64_t pos = 0;
  std::deque<Entry> entries;  // stable addresses: workers write into entries they were given
  bool closed = false;

  // The CRC workers.
  struct Job {
    int fd;
    std::uint64_t size;
    Entry* entry;
  };
  // Guards `jobs`, `running`, `stopping` and `worker_error`. `batch` and `workers` belong to the
  // writing thread and are used without it.
  std::mutex mu;
  std::condition_variable work_cv, room_cv;
  std::deque<std::vector<Job>> jobs;
  std::vector<Job> batch;  // filled by the writing thread, handed over when full
  size_t running = 0;      // batches taken by a worker and not finished
  bool stopping = false;
  std::string worker_error;
  std::vector<ThreadPool::Thread> workers;  // long-lived: they wait on the writer for the archive's life

  Impl(ZipWriter& o, std::string p) : owner(o), path(std::move(p)) {}

  ~Impl() {
    // Must come first: workers empty the queue before they leave, and after the join no thread
    // uses the descriptors or entries. The loops below then close only what no worker took.
    stop_workers();
    for (auto& b : jobs)
      for (auto& j : b) ::close(j.fd);
    for (auto& j : batch) ::close(j.fd);
    if (fd >= 0) ::close(fd);
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw Error("Écriture de l'archive impossible " + path + "\u00a0: " + why);
  }

  // Repeats until all `n` bytes are written, since pwrite may take only part of them. It leaves
  // `pos` alone, which lets the same method patch headers already written.
  void write_at(const char* data, size_t n, std::uint64_t at) {
    while (n > 0) {
      ssize_t w = ::pwrite(fd, data, n, off_t(at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail(errno_text());
      data += w;
      n -= size_t(w);
      at += std::uint64_t(w);
    }
  }
  void append(std::string_view bytes) {
    write_at(bytes.data(), bytes.size(), pos);
    pos += bytes.size();
  }

  // Records the entry and writes its local header at `pos`, so the caller must write the entry's
  // bytes next. The reference stays valid as more entries are added, because a deque does not move
  // its elements when it grows at the end.
  Entry& begin_entry(const std::string& name, std::uint16_t method, std::time_t mtime,
                     std::uint64_t comp_size, std::uint64_t size, std::uint32_t crc) {
    if (closed) fail("archive déjà fermée");
    if (name.size() > MAX16) fail("nom trop long\u00a0: " + name);
    Entry& e = entries.emplace_back();
    e.name = name;
    e.method = method;
    std::tie(e.time, e.date) = dos_time(mtime);
    e.crc = crc;
    e.comp_size = comp_size;
    e.size = size;
    e.offset = pos;
    e.local_zip64 = size >= owner.zip64_from || comp_size >= owner.zip64_from;
    std::string h;
    h.reserve(30 + name.size() + 20);
    put32(h, 0x04034b50);
    put16(h, e.local_zip64 ? 45 : 20);
    put16(h, name_flags(name));
    put16(h, method);
    put16(h, e.time);
    put16(h, e.date);
    put32(h, crc);
    put32(h, e.local_zip64 ? MAX32 : std::uint32_t(comp_size));
    put32(h, e.local_zip64 ? MAX32 : std::uint32_t(size));
    put16(h, std::uint16_t(name.size()));
    put16(h, e.local_zip64 ? 20 : 0);
    h += name;
    // Both sizes go in even if only one reached the bound, the uncompressed one first, the reverse
    // of the header above. Tag and length take 4 bytes and the sizes 16, hence the 20 announced.
    if (e.local_zip64) {
      put16(h, 0x0001);
      put16(h, 16);
      put64(h, size);
      put64(h, comp_size);
    }
    append(h);
    return e;
  }

  // ---------------------------------------------------------------- CRC workers

  void start_workers() {
    if (!workers.empty()) return;
    // hardware_concurrency() may return 0 when the count is unknown, which still gives one worker;
    // 6 gives 3, and 16 is held to 4.
    const unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) workers.push_back(ThreadPool::shared().start_thread([this] { work(); }));
  }

  void work() {
    std::vector<unsigned char> buf(CRC_BLOCK);
    std::unique_lock lock(mu);
    for (;;) {
      work_cv.wait(lock, [&] { return stopping || !jobs.empty(); });
      // Being told to stop is not enough to leave: a worker goes on taking batches until the queue
      // is empty, so each queued file gets read and closed.
      if (jobs.empty()) return;
      std::vector<Job> mine = std::move(jobs.front());
      jobs.pop_front();
      // Counted under the same lock as the pop; otherwise wait_jobs() could see an empty queue and
      // nothing running while this batch is still unread.
      ++running;
      room_cv.notify_all();
      lock.unlock();
      std::string error;
      for (const Job& job : mine) {
        uLong crc = crc32(0L, Z_NULL, 0);
        std::uint64_t at = 0;
        while (at < job.size) {
          const size_t want = size_t(std::min<std::uint64_t>(CRC_BLOCK, job.size - at));
          ssize_t r = ::pread(job.fd, buf.data(), want, off_t(at));
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) {
            // A failed read ends this file only: the rest of the batch is still read and closed.
            // The first error is kept for close() to throw.
            if (error.empty())
              error =
                  job.entry->name + "\u00a0: " + (r < 0 ? errno_text() : std::string("fichier raccourci"));
            break;
          }
          crc = crc32(crc, buf.data(), uInt(r));
          at += std::uint64_t(r);
        }
        ::close(job.fd);
        job.entry->crc = std::uint32_t(crc);  // each entry has one worker; close() reads after the joins
      }
      lock.lock();
      if (!error.empty() && worker_error.empty()) worker_error = error;
      --running;
      room_cv.notify_all();
    }
  }

  void submit(Job job) {
    batch.push_back(job);
    if (batch.size() >= BATCH) hand_over();
  }

  void hand_over() {
    if (batch.empty()) return;
    std::unique_lock lock(mu);
    // Makes the writing thread wait when the workers fall behind, which bounds the number of files
    // held open.
    room_cv.wait(lock, [&] { return jobs.size() < MAX_BATCHES; });
    jobs.push_back(std::move(batch));
    batch.clear();
    work_cv.notify_one();
  }

  void wait_jobs() {
    // The last batch is rarely full: after 70 files, 64 were handed over and 6 still wait here.
    hand_over();
    std::unique_lock lock(mu);
    room_cv.wait(lock, [&] { return jobs.empty() && running == 0; });
  }

  void stop_workers() {
    {
      std::lock_guard lock(mu);
      stopping = true;
    }
    work_cv.notify_all();
    for (auto& t : workers) t.join();
    workers.clear();
  }

  // ---------------------------------------------------------------- copying

  // `size` bytes of `src` into the archive at `pos`: in the kernel when it can, else through a buffer.
  void copy_from(int src, std::uint64_t size, const std::string& name) {
    // The kernel call advances both offsets itself, so when it gives way to the buffer, copying
    // resumes at the exact byte it had reached.
    loff_t in = 0, out = loff_t(pos);
    std::uint64_t left = size;
    bool kernel = true;
    std::vector<char> buf;
    while (left > 0) {
      if (kernel) {
        ssize_t n = ::copy_file_range(src, &in, fd, &out, size_t(std::min<std::uint64_t>(left, 1u << 30)), 0);
        if (n > 0) {
          left -= std::uint64_t(n);
          continue;
        }
        if (n == 0) fail(name + "\u00a0: fichier raccourci");
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
          fail(name + "\u00a0: " + errno_text());
        kernel = false;  // another file system, or a kernel without it: what was copied stays
      }
      if (buf.empty()) buf.resize(1 << 20);
      ssize_t r = ::pread(src, buf.data(), size_t(std::min<std::uint64_t>(left, buf.size())), in);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) fail(name + "\u00a0: " + (r < 0 ? errno_text() : std::string("fichier raccourci")));
      write_at(buf.data(), size_t(r), std::uint64_t(out));
      in += r;
      out += r;
      left -= std::uint64_t(r);
    }
    pos += size;
  }

  // ---------------------------------------------------------------- the directory

  void write_directory() {
    const std::uint64_t cd_offset = pos;
    std::string cd;
    cd.reserve(entries.size() * 80);
    bool any64 = false;
    for (const Entry& e : entries) {
      // An entry whose local header took the ZIP64 form keeps it here for both sizes, even if they
      // turned out far below the bound.
      const bool big_size = e.size >= owner.zip64_from || e.local_zip64;
      const bool big_comp = e.comp_size >= owner.zip64_from || e.local_zip64;
      const bool big_off = e.offset >= owner.zip64_from;
      std::string extra;
      // Only values replaced by MAX32 below go in, in this fixed order, because readers tell them
      // apart by position alone. Small sizes at a far offset give 8 bytes, and a field of 4 + 8 =
      // 12.
      if (big_size) put64(extra, e.size);
      if (big_comp) put64(extra, e.comp_size);
      if (big_off) put64(extra, e.offset);
      const bool z64 = !extra.empty();
      any64 = any64 || z64;
      put32(cd, 0x02014b50);
      put16(cd, (3 << 8) | 45);  // made on Unix, by a writer that knows ZIP64
      put16(cd, z64 ? 45 : 20);
      put16(cd, name_flags(e.name));
      put16(cd, e.method);
      put16(cd, e.time);
      put16(cd, e.date);
      put32(cd, e.crc);
      put32(cd, big_comp ? MAX32 : std::uint32_t(e.comp_size));
      put32(cd, big_size ? MAX32 : std::uint32_t(e.size));
      put16(cd, std::uint16_t(e.name.size()));
      put16(cd, z64 ? std::uint16_t(4 + extra.size()) : 0);
      put16(cd, 0);  // comment
      put16(cd, 0);  // disk
      put16(cd, 0);  // internal attributes
      put32(cd, std::uint32_t(0100644) << 16);
      put32(cd, big_off ? MAX32 : std::uint32_t(e.offset));
      cd += e.name;
      if (z64) {
        put16(cd, 0x0001);
        put16(cd, std::uint16_t(extra.size()));
        cd += extra;
      }
    }
    append(cd);
    const std::uint64_t count = entries.size(), cd_size = cd.size();
    // Exactly 65,535 entries already need the ZIP64 records, since that value in the 16-bit count
    // is the mark that sends readers to them.
    const bool z64 = any64 || count >= MAX16 || cd_offset >= owner.zip64_from || cd_size >= owner.zip64_from;
    std::string end;
    if (z64) {
      const std::uint64_t record = pos;
      put32(end, 0x06064b50);
      put64(end, 44);
      put16(end, (3 << 8) | 45);
      put16(end, 45);
      put32(end, 0);
      put32(end, 0);
      put64(end, count);
      put64(end, count);
      put64(end, cd_size);
      put64(end, cd_offset);
      put32(end, 0x07064b50);
      put32(end, 0);
      put64(end, record);
      put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, z64 || count >= MAX16 ? MAX16 : std::uint16_t(count));
    put16(end, z64 || count >= MAX16 ? MAX16 : std::uint16_t(count));
    put32(end, z64 ? MAX32 : std::uint32_t(cd_size));
    put32(end, z64 ? MAX32 : std::uint32_t(cd_offset));
    put16(end, 0);
    append(end);
  }
};

ZipWriter::ZipWriter(std::string path) : impl_(std::make_unique<Impl>(*this, std::move(path))) {
  impl_->fd = ::open(impl_->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (impl_->fd < 0)
    throw Error("Création de l'archive impossible " + impl_->path + "\u00a0: " + errno_text());
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add_bytes(const std::string& name, std::string_view bytes, std::time_t mtime, int level) {
  if (bytes.size() >= PARALLEL_DEFLATE_FROM) {
    add_deflated(name, deflate_parallel(bytes, level), bytes.size(), mtime);
    return;
  }
  z_stream zs{};
  // The negative window size asks for a raw stream without zlib's own header and checksum, as ZIP
  // entries require.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) impl_->fail("zlib");
  Deflated d;
  d.bytes.resize(deflateBound(&zs, uLong(bytes.size())));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = uInt(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(d.bytes.data());
  zs.avail_out = uInt(d.bytes.size());
  // One call is enough because the output was sized with deflateBound. The result is checked only
  // after deflateEnd, so a failure does not leak zlib's state.
  const int rc = deflate(&zs, Z_FINISH);
  d.bytes.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) impl_->fail("zlib");
  d.crc = std::uint32_t(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  add_deflated(name, d, bytes.size(), mtime);
}

void ZipWriter::add_deflated(const std::string& name, const Deflated& data, std::uint64_t size,
                             std::time_t mtime) {
  impl_->begin_entry(name, METHOD_DEFLATE, mtime, data.bytes.size(), size, data.crc);
  impl_->append(data.bytes);
}

void ZipWriter::add_deflated_file(const std::string& name, const std::filesystem::path& path,
                                  std::time_t mtime) {
  // The sizes are known only at the end: the header takes the ZIP64 form when the file, or what
  // deflate may make of it, could reach the bound; its fields are filled in afterwards.
  std::error_code ec;
  const std::uint64_t expected = std::filesystem::file_size(path, ec);
  add_deflated_as_made(name, mtime, ec ? 0 : expected,
                       path.string() + " : fichier agrandi pendant la lecture",
                       [&path](const std::function<void(std::string_view)>& sink, std::uint64_t& size) {
                         return deflate_file_parallel(path.string(), sink, size);
                       });
}

void ZipWriter::add_deflated_stream(const std::string& name,
                                    const std::function<bool(std::string&, size_t)>& fill, std::uint64_t most,
                                    std::time_t mtime) {
  add_deflated_as_made(name, mtime, most, name + " : plus long que prévu",
                       [&fill](const std::function<void(std::string_view)>& sink, std::uint64_t& size) {
                         return deflate_stream_parallel(fill, sink, size);
                       });
}

void ZipWriter::add_deflated_as_made(
    const std::string& name, std::time_t mtime, std::uint64_t expected, const std::string& overflow,
    const std::function<Deflated(const std::function<void(std::string_view)>&, std::uint64_t&)>& deflate) {
  Impl& s = *impl_;
  // Leaves a margin for data that grows when deflated. An input of 4,294,000,000 bytes gives
  // 4,298,295,024, past the default bound, so its header takes the ZIP64 form although the input
  // alone would not need it.
  const std::uint64_t bound = expected + expected / 1000 + 1024;
  Entry& e = s.begin_entry(name, METHOD_DEFLATE, mtime, bound, bound, 0);
  const std::uint64_t start = s.pos;
  std::uint64_t size = 0;
  const Deflated d = deflate([&s](std::string_view bytes) { s.append(bytes); }, size);
  e.crc = d.crc;
  e.size = size;
  e.comp_size = s.pos - start;
  // The header's form is fixed once data follows it: there is no room left to insert a ZIP64
  // field, so sizes that outgrew the 32-bit form end in an error.
  if (!e.local_zip64 && (e.size >= zip64_from || e.comp_size >= zip64_from)) s.fail(overflow);
  std::string fields;
  put32(fields, e.crc);
  // In ZIP64 form the two 32-bit sizes must keep their MAX32 marks, so only the CRC, 14 bytes into
  // the header, is rewritten.
  if (!e.local_zip64) {
    put32(fields, std::uint32_t(e.comp_size));
    put32(fields, std::uint32_t(e.size));
  }
  s.write_at(fields.data(), fields.size(), e.offset + 14);
  if (e.local_zip64) {
    fields.clear();
    put64(fields, e.size);
    put64(fields, e.comp_size);
    // Skips the 30 fixed bytes, the name, and the field's tag and length: with a 5-byte name the
    // sizes start 39 bytes into the header.
    s.write_at(fields.data(), fields.size(), e.offset + 30 + e.name.size() + 4);
  }
}

void ZipWriter::add_stored_file(const std::string& name, const std::filesystem::path& path,
                                const std::function<void()>& on_written) {
  int src = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) impl_->fail(path.string() + "\u00a0: " + errno_text());
  struct stat st {};
  if (::fstat(src, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::string why = S_ISREG(st.st_mode) ? errno_text() : std::string("pas un fichier");
    ::close(src);
    impl_->fail(path.string() + "\u00a0: " + why);
  }
  // This one size serves the header, the copy and the CRC, so bytes added to the file later are
  // ignored, while a file that shrank is an error.
  const auto size = std::uint64_t(st.st_size);
  Entry* e = nullptr;
  try {
    e = &impl_->begin_entry(name, METHOD_STORE, st.st_mtime, size, size, 0);
    impl_->copy_from(src, size, path.string());
  } catch (...) {
    ::close(src);
    throw;
  }
  // The CRC is read from the same open file, so it stands for the bytes just copied.
  e->crc_pending = true;
  // Must precede submit(), which may wait for room in the queue that only workers can make.
  impl_->start_workers();
  // The descriptor now belongs to the job, and the worker closes it. A read error from here on
  // surfaces only in close().
  impl_->submit({src, size, e});
  if (on_written) on_written();
}

void ZipWriter::close() {
  Impl& s = *impl_;
  if (s.closed) return;
  s.wait_jobs();
  s.stop_workers();
  // Checked before the directory is written, so an archive with a CRC that could not be computed
  // is never completed.
  if (!s.worker_error.empty()) s.fail(s.worker_error);
  std::string crc;
  for (const Entry& e : s.entries) {
    if (!e.crc_pending) continue;
    crc.clear();
    put32(crc, e.crc);
    s.write_at(crc.data(), 4, e.offset + 14);
  }
  s.write_directory();
  s.closed = true;
  const int fd = s.fd;
  // Cleared before closing, so the destructor does not close the same descriptor again if this
  // close reports an error.
  s.fd = -1;
  if (::close(fd) != 0) s.fail(errno_text());
}

}  // namespace korvane
