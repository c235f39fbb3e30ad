#include "core/storage/jsonio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"
#include "core/threads/thread_pool.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

// The bytes of a whole file, in a buffer that is not filled with zeros first (cards files run to
// tens of megabytes).
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Giving the pages of a buffer of tens of megabytes back to the system takes milliseconds: another
// thread does it, and the reader goes on meanwhile.
constexpr size_t FREED_APART_BYTES = size_t(8) << 20;

// The buffers still being given back. Never destroyed: a thread may still be finishing with it
// while the process ends.
struct Releases {
  std::mutex lock;
  std::condition_variable done;
  int pending = 0;
};
Releases& releases() {
  static Releases* r = new Releases;
  return *r;
}

void release(FileBytes&& bytes) {
  if (bytes.size < FREED_APART_BYTES) return;
  Releases& r = releases();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    ++r.pending;
  }
  auto finished = [&r] {
    std::lock_guard<std::mutex> hold(r.lock);
    if (--r.pending == 0) r.done.notify_all();
  };
  try {
    // Tasks are copyable: the buffer rides in a shared holder, freed by the task alone.
    auto data = std::make_shared<decltype(bytes.data)>(std::move(bytes.data));
    ThreadPool::shared().post([data, finished] {
      data->reset();
      finished();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the buffer is freed here.
    finished();
  }
}

// Fills `size` bytes from `offset` of the file; gives the error, or whether the file ended first.
std::error_code read_range(int fd, char* into, size_t size, off_t offset, bool& ended) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, into, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::error_code(errno, std::system_category());
    }
    if (n == 0) {
      ended = true;
      return {};
    }
    into += n;
    size -= size_t(n);
    offset += n;
  }
  return {};
}

// A large file is read by several threads at once, each filling its part of the buffer: the
// copies from the system's cache and the first touches of the buffer's pages are shared out.
constexpr size_t PARALLEL_READ_BYTES = size_t(8) << 20;
constexpr unsigned MAX_READ_THREADS = 8;

// Reads the first `size` bytes of the file into `into` on several threads; gives the first error
// in the file's order, or whether the file ended before `size` bytes.
std::error_code read_in_parts(int fd, char* into, size_t size, bool& ended) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_READ_THREADS);
  const size_t part = (size + threads - 1) / threads;
  std::vector<std::error_code> errors(threads);
  std::vector<char> part_ended(threads, 0);
  std::atomic<unsigned> next{0};
  const auto read_parts = [&] {
    for (unsigned k; (k = next++) < threads;) {
      const size_t from = std::min(size, size_t(k) * part), to = std::min(size, from + part);
      bool end = false;
      errors[k] = read_range(fd, into + from, to - from, off_t(from), end);
      part_ended[k] = end;
    }
  };
  // Helpers that are not free in time leave their parts to the others and to this thread.
  ThreadPool::Helpers helpers = ThreadPool::shared().lend(threads - 1, read_parts);
  read_parts();
  helpers.wait();
  for (unsigned t = 0; t < threads; ++t) {
    if (errors[t]) return errors[t];
    if (part_ended[t]) ended = true;
  }
  return {};
}

// No data file of ours comes near this size (the largest collections take a few hundred
// megabytes); beyond, the file is refused rather than read into memory.
constexpr size_t MAX_DATA_FILE_BYTES = size_t(1) << 30;

// Opens `path` for reading without ever blocking, and gives the descriptor once it is known to be a
// regular file of at most `max_bytes`: a named pipe would block the open (and the start with it) until
// some writer came, and a device such as /dev/zero would never end. Throws FileError.
int open_regular_file(const std::string& path, struct stat& st, std::uint64_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw_errno("Lecture impossible de", path);
  const auto refuse = [&](std::error_code code, const char* why) {
    ::close(fd);
    if (!why) throw_file_error("Lecture impossible de", path, code);
    throw FileError("Lecture impossible de « " + path + " »\u00a0: " + why, code);
  };
  if (::fstat(fd, &st) != 0) refuse(std::error_code(errno, std::system_category()), nullptr);
  if (S_ISDIR(st.st_mode)) refuse(std::make_error_code(std::errc::is_a_directory), nullptr);
  if (!S_ISREG(st.st_mode))
    refuse(std::make_error_code(std::errc::invalid_argument),
           "ce n'est pas un fichier ordinaire (tube, périphérique ou prise réseau).");
  if (std::uint64_t(st.st_size) > max_bytes)
    refuse(std::make_error_code(std::errc::file_too_large),
           "le fichier est bien trop volumineux (plus de 1 Go) pour être un fichier de Sollvanta.");
  // Reads of a regular file never wait anyway; the flag goes so that nothing else sees it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads the whole file; throws FileError. With `opened`, the file is left open there.
FileBytes read_file(const std::string& path, std::shared_ptr<const OpenedFile>* opened = nullptr) {
  struct stat st {};
  const int fd = open_regular_file(path, st, MAX_DATA_FILE_BYTES);
  auto fail = [&](std::error_code code) {
    ::close(fd);
    throw_file_error("Lecture impossible de", path, code);
  };
  // One byte more than the size, so that the end of the file is seen without growing the buffer.
  size_t capacity = st.st_size > 0 ? size_t(st.st_size) + 1 : size_t(1) << 16;
  FileBytes bytes{std::unique_ptr<char[]>(new char[capacity]), 0};
  if (size_t(st.st_size) >= PARALLEL_READ_BYTES) {
    bool ended = false;
    if (const std::error_code error = read_in_parts(fd, bytes.data.get(), size_t(st.st_size), ended))
      fail(error);
    // A file that shrank meanwhile is read again from its start, one read after the other.
    if (!ended) bytes.size = size_t(st.st_size);
    if (::lseek(fd, off_t(bytes.size), SEEK_SET) < 0) fail(std::error_code(errno, std::system_category()));
  }
  for (;;) {
    if (bytes.size == capacity) {  // the file grew while being read
      if (capacity > MAX_DATA_FILE_BYTES) fail(std::make_error_code(std::errc::file_too_large));
      auto bigger = std::unique_ptr<char[]>(new char[capacity * 2]);
      std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(bigger);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(std::error_code(errno, std::system_category()));
    }
    if (n == 0) break;
    bytes.size += size_t(n);
  }
  if (opened)
    *opened = std::make_shared<const OpenedFile>(fd);
  else
    ::close(fd);
  return bytes;
}

std::string random_part() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string s(10, 'a');
  for (auto& c : s) c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
  return s;
}

// The file that writing to `path` must replace: symbolic links are followed one by one (a relative
// target counts from its link's folder) to the first entry that is no link, or to no entry at all.
// Replacing that entry keeps every link in place, as any editor writing through a link would.
std::string final_target(const std::string& path) {
  fs::path p(path);
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    if (hops == 40)
      throw_file_error("Écriture impossible de", path,
                       std::make_error_code(std::errc::too_many_symbolic_link_levels));
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) throw_file_error("Écriture impossible de", path, ec);
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
}

struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno("Écriture impossible de", name);
    }
    bytes.remove_prefix(size_t(n));
  }
}

// What the new file takes over: its permission bits (by default those of the file it replaces,
// 0600 for a new file) and, for copies, the modification time of the original.
struct NewFileMeta {
  std::optional<mode_t> mode;
  std::optional<timespec> modified;
};

// The one way a file of ours reaches the disk, so that the disk holds either the complete old file
// or the complete new one, whatever happens (a full disk, a crash): `fill` writes the content to a
// ".tmp_*.json" file created exclusively, 0600, beside the final target; the file is given its
// metadata, synced to the device and renamed over the target. On any failure the temporary file is
// removed and the first error thrown as a FileError.
void write_atomically(const std::string& path, NewFileMeta meta,
                      const std::function<void(int fd, const std::string& tmp)>& fill) {
  const std::string target = final_target(path);
  const std::string folder = fs::path(absolute_path(target)).parent_path().string();
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = folder + "/.tmp_" + random_part() + ".json";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt >= 100))
      throw_errno("Création du fichier temporaire impossible dans", folder);
  }
  if (!meta.mode) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) meta.mode = old.st_mode & 07777;
  }
  try {
    fill(fd, tmp);
    if (meta.mode && ::fchmod(fd, *meta.mode) != 0) throw_errno("Écriture impossible de", tmp);
    if (meta.modified) {
      const timespec times[2] = {{0, UTIME_OMIT}, *meta.modified};
      if (::futimens(fd, times) != 0) throw_errno("Écriture impossible de", tmp);
    }
    if (::fsync(fd) != 0) throw_errno("Écriture sur le disque impossible de", tmp);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) throw_errno("Écriture impossible de", tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0) throw_errno("Remplacement impossible de", path);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
}

template <typename Value>
void atomic_write(const std::string& path, const Value& value) {
  const std::string text = dump_json(value);  // before any file is touched
  write_atomically(path, {}, [&](int fd, const std::string& tmp) { write_all(fd, text, tmp); });
}

}  // namespace

OpenedFile::~OpenedFile() {
  ::close(fd_);
}

FileRange file_range(std::shared_ptr<const OpenedFile> file, std::uint64_t offset, std::string_view bytes) {
  return {std::move(file), offset, bytes.size(), std::hash<std::string_view>{}(bytes)};
}

void read_range_into(std::string& out, const FileRange& range) {
  const size_t before = out.size();
  bool ended = false;
  std::error_code error;
  if (!range.file->changed()) {
    out.resize(before + range.size);
    error = read_range(range.file->fd(), out.data() + before, range.size, off_t(range.offset), ended);
  }
  if (range.file->changed() || error || ended ||
      std::hash<std::string_view>{}(std::string_view(out).substr(before)) != range.digest) {
    range.file->mark_changed();
    out.resize(before);
    throw FileRangeChanged(
        "Le fichier lu au démarrage a été modifié sur le disque par un autre programme : les fiches "
        "sont enregistrées de nouveau en entier.");
  }
}

std::string today_str() {
  return default_clock().today_str();
}

void atomic_write_json(const std::string& path, const Json& obj) {
  atomic_write(path, obj);
}
void atomic_write_json(const std::string& path, const ModuleCollection& data) {
  atomic_write(path, data);
}
void write_atomically(const std::string& path, std::string_view bytes) {
  write_atomically(path, {}, [&](int fd, const std::string& tmp) { write_all(fd, bytes, tmp); });
}

std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value) {
  if (!entry_exists(path)) return {std::move(default_value), std::nullopt};
  try {
    return {parse_json(read_file(path).view()), std::nullopt};
  } catch (const std::exception& e) {
    return {std::move(default_value), std::string(e.what())};
  } catch (...) {
    return {std::move(default_value), std::string("Erreur inconnue à la lecture de ") + path};
  }
}

void settle_file_buffers() {
  Releases& r = releases();
  std::unique_lock<std::mutex> hold(r.lock);
  r.done.wait(hold, [&r] { return r.pending == 0; });
}

std::pair<ModuleCollection, std::optional<std::string>> load_collection(
    const std::string& path, unsigned threads, const std::function<void(FicheList&)>& each_list) {
  return load_collection(path, threads, each_list, {});
}

std::pair<ModuleCollection, std::optional<std::string>> load_collection(
    const std::string& path, unsigned threads, const std::function<void(FicheList&)>& each_list,
    const ReadBack& read_back) {
  if (!entry_exists(path)) return {ModuleCollection(), std::nullopt};
  try {
    std::shared_ptr<const OpenedFile> opened;
    FileBytes bytes = read_file(path, read_back ? &opened : nullptr);
    std::optional<ModuleCollection> data;
    if (read_back) {
      // Whoever keeps parts of the text shares this one buffer; the last of them gives it back.
      const std::shared_ptr<FileBytes> text(new FileBytes(std::move(bytes)), [](FileBytes* held) {
        release(std::move(*held));
        delete held;
      });
      ListBytes places;
      data = parse_collection(text->view(), threads, each_list, places);
      if (data) read_back(*data, text, text->view(), places, opened);
    } else {
      data = parse_collection(bytes.view(), threads, each_list);
      release(std::move(bytes));
    }
    return {data ? std::move(*data) : ModuleCollection(), std::nullopt};
  } catch (const std::exception& e) {
    return {ModuleCollection(), std::string(e.what())};
  } catch (...) {
    return {ModuleCollection(), std::string("Erreur inconnue à la lecture de ") + path};
  }
}

std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path) {
  return load_collection(path, 0);
}

void copy_file_atomically(const std::string& source, const std::string& target) {
  struct stat st {};
  const OpenFile file{open_regular_file(source, st, UINT64_MAX)};
  const int in = file.fd;
  write_atomically(target, {st.st_mode & 07777, st.st_mtim}, [&](int out, const std::string& tmp) {
    const size_t size = size_t(1) << 20;
    const auto buffer = std::unique_ptr<char[]>(new char[size]);
    for (;;) {
      const ssize_t n = ::read(in, buffer.get(), size);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw_errno("Lecture impossible de", source);
      }
      if (n == 0) return;
      write_all(out, {buffer.get(), size_t(n)}, tmp);
    }
  });
}

std::optional<std::string> backup_corrupt_file(const std::string& path) {
  const std::string stamp = default_clock().now().toString("yyyyMMdd_HHmmss").toStdString();
  const fs::path source(path);
  const std::string name = source.filename().string();
  const auto [base, ext] = split_extension(name);
  fs::path copy = source;
  copy.replace_filename(std::string(base) + ".corrompu_" + stamp + std::string(ext));
  // A pipe or a device (or a link to one) has no content to copy, and reading it may block or never
  // end: the entry itself is moved aside, without replacing anything, so that a file can be saved in
  // its place.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    if (rename_without_replacing(path, copy.string())) return std::nullopt;
    return copy.string();
  }
  try {
    copy_file_atomically(path, copy.string());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return copy.string();
}

}  // namespace korvane
