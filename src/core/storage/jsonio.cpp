#include "core/storage/jsonio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/storage/files.h"
#include "core/storage/json_format.h"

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

// Reads the whole file; throws FileError.
FileBytes read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw_errno("Lecture impossible de", path);
  auto fail = [&](std::error_code code) {
    ::close(fd);
    throw_file_error("Lecture impossible de", path, code);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(std::error_code(errno, std::system_category()));
  if (S_ISDIR(st.st_mode)) fail(std::make_error_code(std::errc::is_a_directory));
  // One byte more than the size, so that the end of the file is seen without growing the buffer.
  size_t capacity = st.st_size > 0 ? size_t(st.st_size) + 1 : size_t(1) << 16;
  FileBytes bytes{std::unique_ptr<char[]>(new char[capacity]), 0};
  for (;;) {
    if (bytes.size == capacity) {  // the file grew while being read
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
  ::close(fd);
  return bytes;
}

bool nothing_at(const std::string& path) {
  std::error_code ec;
  return !fs::exists(fs::path(path), ec) && !ec;
}

std::string random_part() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string s(10, 'a');
  for (auto& c : s) c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
  return s;
}

void write_text_atomically(const std::string& path, const std::string& text) {
  const std::string folder = fs::path(absolute_path(path)).parent_path().string();
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = folder + "/.tmp_" + random_part() + ".json";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100))
      throw_errno("Création du fichier temporaire impossible dans", folder);
  }
  // From here on the temporary file is removed on any failure and the first error is reported.
  auto fail = [&](std::string_view what, const std::string& where) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw_file_error(what, where, std::error_code(err, std::system_category()));
  };
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Écriture impossible de", tmp);
    }
    p += n;
    left -= size_t(n);
  }
  if (::fsync(fd) != 0) fail("Écriture sur le disque impossible de", tmp);
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0) fail("Écriture impossible de", tmp);
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail("Remplacement impossible de", path);
}

template <typename Value>
void atomic_write(const std::string& path, const Value& value) {
  const std::string text = dump_json(value);  // before any file is touched
  write_text_atomically(path, text);
}

}  // namespace

std::string today_str() {
  return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

void atomic_write_json(const std::string& path, const Json& obj) {
  atomic_write(path, obj);
}
void atomic_write_json(const std::string& path, const ModuleCollection& data) {
  atomic_write(path, data);
}

std::pair<Json, std::optional<std::string>> load_json(const std::string& path, Json default_value) {
  if (nothing_at(path)) return {std::move(default_value), std::nullopt};
  try {
    return {parse_json(read_file(path).view()), std::nullopt};
  } catch (const std::exception& e) {
    return {std::move(default_value), std::string(e.what())};
  } catch (...) {
    return {std::move(default_value), std::string("Erreur inconnue à la lecture de ") + path};
  }
}

std::pair<ModuleCollection, std::optional<std::string>> load_collection(const std::string& path,
                                                                        unsigned threads) {
  if (nothing_at(path)) return {ModuleCollection(), std::nullopt};
  try {
    auto data = parse_collection(read_file(path).view(), threads);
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

std::optional<std::string> backup_corrupt_file(const std::string& path) {
  const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString();
  const fs::path source(path);
  const std::string name = source.filename().string();
  const auto [base, ext] = split_extension(name);
  fs::path copy = source;
  copy.replace_filename(std::string(base) + ".corrompu_" + stamp + std::string(ext));
  std::error_code ec;
  if (!fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec) || ec) return std::nullopt;
  const auto when = fs::last_write_time(source, ec);
  if (!ec) fs::last_write_time(copy, when, ec);
  return copy.string();
}

}  // namespace korvane
