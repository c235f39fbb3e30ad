#include "core/backup/backup.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "core/clock/clock.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "core/storage/zip_writer.h"

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr size_t COPY_BLOCK = 1 << 20;
constexpr std::uint64_t MANIFEST_MAX = 1 << 20;
const char* const IMAGES_PREFIX = "images_stockees/";

[[noreturn]] void fail_errno(const std::string& what, const std::string& path) {
  throw Error(what + " " + path + " : " + std::strerror(errno));
}

std::string now_text(const char* format) {
  return default_clock().now().toString(QString::fromLatin1(format)).toStdString();
}

std::optional<std::string> read_small(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The parsed content of a data file, or nothing when it is missing, unreadable or not JSON.
std::optional<Json> load_data_file(const BackupFolders& folders, const char* name) {
  auto text = read_small(fs::path(folders.data_dir) / name);
  if (!text) return std::nullopt;
  try {
    return parse_json(*text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

long long cards_on_disk(const BackupFolders& folders) {
  auto data = load_data_file(folders, BACKUP_FILES[0]);
  return data ? count_cards(*data) : 0;
}

bool is_dir_no_link(const fs::path& p) {
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  return !ec && fs::is_directory(st);
}

// Every regular file under root, top-down, links neither followed nor listed; sub-folders that
// cannot be listed are passed over.
std::vector<fs::path> walk_files(const fs::path& root) {
  std::vector<fs::path> files;
  if (!is_dir_no_link(root)) return files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    auto st = it->symlink_status(sec);
    if (sec) continue;
    if (fs::is_regular_file(st)) files.push_back(it->path());
  }
  return files;
}

std::string relative_slash(const fs::path& file, const fs::path& root) {
  std::string rel = file.lexically_relative(root).generic_string();
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return rel;
}

time_t mtime_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mtime;
}

void fsync_close(int fd, const std::string& name) {
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    fail_errno("Écriture sur le disque impossible de", name);
  }
  if (::close(fd) != 0) fail_errno("Écriture impossible de", name);
}

void write_all(int fd, const char* data, size_t n, const std::string& name) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail_errno("Écriture impossible de", name);
    }
    data += w;
    n -= size_t(w);
  }
}

// Moves tmp to target unless target exists; false (tmp removed) when it does.
bool rename_no_replace(const fs::path& tmp, const fs::path& target) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    fail_errno("Remplacement impossible de", target.string());
  }
  // A file system without the no-replace rename: the link refuses an existing name just as well.
  if (::link(tmp.c_str(), target.c_str()) != 0) {
    bool exists = errno == EEXIST;
    int e = errno;
    ::unlink(tmp.c_str());
    if (exists) return false;
    errno = e;
    fail_errno("Remplacement impossible de", target.string());
  }
  ::unlink(tmp.c_str());
  return true;
}

// Copies a file to target + ".tmp", keeping its modification time, then moves it to target (over
// it when replace, else only when target is still absent).
void copy_into_place(const fs::path& source, const fs::path& target, bool replace) {
  fs::path tmp = target;
  tmp += ".tmp";
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) fail_errno("Lecture impossible de", source.string());
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    ::close(in);
    fail_errno("Écriture impossible de", tmp.string());
  }
  std::vector<char> buf(COPY_BLOCK);
  try {
    for (;;) {
      ssize_t n = ::read(in, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_errno("Lecture impossible de", source.string());
      }
      if (n == 0) break;
      write_all(out, buf.data(), size_t(n), tmp.string());
    }
  } catch (...) {
    ::close(in);
    ::close(out);
    ::unlink(tmp.c_str());
    throw;
  }
  ::close(in);
  const timespec times[2] = {{0, UTIME_OMIT}, {mtime_of(source), 0}};
  ::futimens(out, times);
  fsync_close(out, tmp.string());
  if (replace) {
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail_errno("Remplacement impossible de", target.string());
  } else {
    rename_no_replace(tmp, target);
  }
}

// ---------------------------------------------------------------- writing an archive

struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void fail_zip(zip_t* z, const std::string& what) {
  throw Error(what + " : " + zip_strerror(z));
}

// The archive of a backup: data files deflated, pictures stored (they are compressed already) and
// copied by the kernel, as the writer does.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const std::string& tmp) : tmp_(tmp), zip_(tmp) {}
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;
  ~ArchiveWriter() {
    if (closed_) return;
    std::error_code ignored;  // a half-written archive is of no use to anyone
    fs::remove(tmp_, ignored);
  }

  void add_bytes(const char* name, const std::string& bytes, time_t mtime) {
    zip_.add_bytes(name, bytes, mtime);
  }

  void add_file(const std::string& name, const fs::path& path, zip_int32_t method,
                std::function<void()> on_done) {
    if (method == ZIP_CM_STORE) {
      zip_.add_stored_file(name, path, on_done);
      return;
    }
    std::optional<std::string> bytes = read_small(path);
    if (!bytes)
      throw Error("Écriture de l'archive impossible " + tmp_ + " : " + path.string() + " : " +
                  std::strerror(errno));
    zip_.add_bytes(name, *bytes, mtime_of(path));
    if (on_done) on_done();
  }

  void close() {
    zip_.close();
    closed_ = true;
  }

 private:
  std::string tmp_;
  ZipWriter zip_;
  bool closed_ = false;
};

std::string manifest_text(const Json& manifest) {
  return dump_json(manifest, JsonStyle{.indent = 1});
}

time_t now_time() {
  return time_t(default_clock().now().toSecsSinceEpoch());
}

// The manifest and the data files that exist. Progress follows the writing: a data file reports its
// number once it is in the archive, and the names missing after it at the same moment.
void add_manifest_and_files(ArchiveWriter& w, const BackupFolders& folders, const Json& manifest,
                            const std::function<void(long long)>& report) {
  w.add_bytes(BACKUP_MANIFEST, manifest_text(manifest), now_time());
  const long long n = static_cast<long long>(BACKUP_FILES.size());
  std::vector<bool> exists(static_cast<size_t>(n));
  for (long long i = 0; i < n; ++i) {
    std::error_code ec;
    exists[size_t(i)] =
        fs::is_regular_file(fs::symlink_status(fs::path(folders.data_dir) / BACKUP_FILES[size_t(i)], ec));
  }
  long long i = 0;
  while (i < n && !exists[size_t(i)]) report(++i);
  for (; i < n; ++i) {
    if (!exists[size_t(i)]) continue;
    long long last = i + 1;
    while (last < n && !exists[size_t(last)]) ++last;
    w.add_file(BACKUP_FILES[size_t(i)], fs::path(folders.data_dir) / BACKUP_FILES[size_t(i)], ZIP_CM_DEFLATE,
               [report, from = i + 1, last] {
                 for (long long k = from; k <= last; ++k) report(k);
               });
  }
}

// The archive's directory; NotABackup when it cannot be read as a ZIP archive.
ZipPtr open_archive(const std::string& path) {
  int err = 0;
  ZipPtr z(zip_open(path.c_str(), ZIP_RDONLY, &err));
  if (!z) throw NotABackup();
  return z;
}

std::string entry_name(zip_t* z, zip_uint64_t i) {
  const char* name = zip_get_name(z, i, ZIP_FL_ENC_GUESS);
  return name ? std::string(name) : std::string();
}

// Reads one entry whole, refusing more than max bytes.
std::optional<std::string> read_entry(zip_t* z, zip_int64_t index, std::uint64_t max) {
  zip_stat_t st;
  if (zip_stat_index(z, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > max)
    return std::nullopt;
  zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
  if (!f) return std::nullopt;
  std::string out(size_t(st.size), '\0');
  zip_int64_t got = zip_fread(f, out.data(), st.size);
  zip_fclose(f);
  if (got < 0 || zip_uint64_t(got) != st.size) return std::nullopt;
  return out;
}

Json manifest_of(zip_t* z) {
  zip_int64_t m = zip_name_locate(z, BACKUP_MANIFEST, 0);
  if (m < 0 || zip_name_locate(z, BACKUP_FILES[0], 0) < 0) throw NotABackup();
  auto text = read_entry(z, m, MANIFEST_MAX);
  if (!text) throw NotABackup();
  Json manifest;
  try {
    manifest = parse_json(*text);
  } catch (const Error&) {
    throw NotABackup();
  }
  if (!manifest.is_object()) throw NotABackup();
  auto f = manifest.find("format");
  if (f == manifest.end() || !f->is_string() || f->get<std::string>() != BACKUP_FORMAT) throw NotABackup();
  return manifest;
}

// ---------------------------------------------------------------- restoring

bool is_link_or_dir_entry(zip_t* z, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return false;
  if (opsys == ZIP_OPSYS_UNIX) {
    const mode_t mode = mode_t(attr >> 16);
    if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG) return true;
  }
  return (attr & 0x10) != 0;  // the DOS folder bit
}

// The image's folder levels when the name is one the image folder may receive.
std::optional<std::vector<std::string>> safe_image_parts(const std::string& rel) {
  if (rel.empty() || rel.back() == '/') return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = rel.find('/', start);
    parts.push_back(rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const auto& part : parts) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return std::nullopt;
  }
  return parts;
}

// The destination's folder, made level by level inside the image folder; nothing when a level is
// a link or anything else than a folder, or when the folder reached lies outside the image folder.
std::optional<fs::path> image_parent(const fs::path& images_canon, const std::vector<std::string>& parts) {
  fs::path dir = images_canon;
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    dir /= parts[k];
    std::error_code ec;
    auto st = fs::symlink_status(dir, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return std::nullopt;
    } else if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
      fail_errno("Création du dossier impossible", dir.string());
    }
  }
  std::error_code ec;
  fs::path canon = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  std::string c = canon.string(), root = images_canon.string();
  if (c != root && c.rfind(root + "/", 0) != 0) return std::nullopt;
  return canon;
}

std::string too_big_text(const std::string& name) {
  return "La sauvegarde contient un élément trop grand (plus de 1 Gio) : « " + name +
         " ». Restauration refusée.";
}

// Streams an entry to tmp (created or emptied first, never through a link), at most max bytes,
// synced and closed.
void extract_entry(zip_t* z, zip_uint64_t i, const fs::path& tmp, const std::string& name, bool exclusive) {
  zip_file_t* f = zip_fopen_index(z, i, 0);
  if (!f) fail_zip(z, "Lecture de la sauvegarde impossible (" + name + ")");
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
  int fd = ::open(tmp.c_str(), flags, 0644);
  if (fd < 0) {
    zip_fclose(f);
    fail_errno("Écriture impossible de", tmp.string());
  }
  std::vector<char> buf(COPY_BLOCK);
  std::uint64_t total = 0;
  try {
    for (;;) {
      zip_int64_t n = zip_fread(f, buf.data(), buf.size());
      if (n < 0) throw Error("Lecture de la sauvegarde impossible (" + name + ") : " + zip_file_strerror(f));
      if (n == 0) break;
      total += zip_uint64_t(n);
      if (total > RESTORE_ENTRY_MAX) throw Error(too_big_text(name));
      write_all(fd, buf.data(), size_t(n), tmp.string());
    }
  } catch (...) {
    zip_fclose(f);
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  zip_fclose(f);
  fsync_close(fd, tmp.string());
}

}  // namespace

BackupFolders BackupFolders::current() {
  return {BASE_DIR(), IMAGES_DIR()};
}

long long count_cards(const Json& collection) {
  if (!collection.is_object()) return 0;
  long long n = 0;
  for (const auto& [name, value] : collection.items())
    if (value.is_array()) n += static_cast<long long>(value.size());
  return n;
}

Json backup_create(const std::string& dest, const BackupProgress& progress, const BackupFolders& folders) {
  std::vector<fs::path> images = walk_files(folders.images_dir);
  const long long cards = cards_on_disk(folders);
  Json manifest = Json::object();
  manifest["format"] = BACKUP_FORMAT;
  manifest["v"] = 1;
  manifest["date"] = now_text("yyyy-MM-dd HH:mm");
  manifest["nb_fiches"] = cards;
  manifest["nb_images"] = static_cast<long long>(images.size());
  const long long total = static_cast<long long>(images.size() + BACKUP_FILES.size());
  auto report = [&progress, total](long long done) {
    if (progress) progress(done, total);
  };
  const std::string tmp = dest + ".tmp";
  {
    ArchiveWriter w(tmp);
    add_manifest_and_files(w, folders, manifest, report);
    long long i = static_cast<long long>(BACKUP_FILES.size());
    for (const auto& image : images) {
      ++i;
      std::function<void()> done;
      if (i % 20 == 0) done = [report, i] { report(i); };
      w.add_file(IMAGES_PREFIX + relative_slash(image, folders.images_dir), image, ZIP_CM_STORE,
                 std::move(done));
    }
    w.close();
  }
  if (::rename(tmp.c_str(), dest.c_str()) != 0) fail_errno("Remplacement impossible de", dest);
  std::error_code ec;
  auto size = fs::file_size(dest, ec);
  return Json{{"fiches", cards},
              {"images", static_cast<long long>(images.size())},
              {"taille", ec ? 0 : static_cast<long long>(size)}};
}

Json backup_read_info(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw NotABackup();
  ZipPtr z = open_archive(path);
  return manifest_of(z.get());
}

std::string backup_restore(const std::string& path, const BackupProgress& progress,
                           const BackupFolders& folders) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw NotABackup();
  ZipPtr z = open_archive(path);
  manifest_of(z.get());
  const zip_int64_t total = zip_get_num_entries(z.get(), 0);
  // What the archive says of its sizes is checked before anything is written; the streaming below
  // holds the same limit against an archive that lies about them.
  for (zip_int64_t i = 0; i < total; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > RESTORE_ENTRY_MAX)
      throw Error(too_big_text(entry_name(z.get(), zip_uint64_t(i))));
  }

  const fs::path data(folders.data_dir);
  const fs::path safety = data / ("avant_restauration_" + now_text("yyyy-MM-dd_HHmmss"));
  fs::create_directories(safety);
  for (const char* name : BACKUP_FILES) {
    fs::path p = data / name;
    if (fs::is_regular_file(fs::symlink_status(p, ec))) copy_into_place(p, safety / name, true);
  }

  fs::create_directories(folders.images_dir);
  const fs::path images = fs::canonical(folders.images_dir);
  const std::string prefix = IMAGES_PREFIX;
  for (zip_int64_t i = 0; i < total; ++i) {
    const std::string name = entry_name(z.get(), zip_uint64_t(i));
    const bool data_file =
        std::any_of(BACKUP_FILES.begin(), BACKUP_FILES.end(), [&](const char* f) { return name == f; });
    bool skipped = false;
    if (data_file) {
      if (is_link_or_dir_entry(z.get(), zip_uint64_t(i))) {
        skipped = true;
      } else {
        fs::path target = data / name;
        fs::path tmp = target;
        tmp += ".restore";
        extract_entry(z.get(), zip_uint64_t(i), tmp, name, false);
        if (::rename(tmp.c_str(), target.c_str()) != 0)
          fail_errno("Remplacement impossible de", target.string());
      }
    } else if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               name.back() != '/') {
      auto parts = safe_image_parts(name.substr(prefix.size()));
      std::optional<fs::path> parent;
      if (parts && !is_link_or_dir_entry(z.get(), zip_uint64_t(i))) parent = image_parent(images, *parts);
      if (!parent) {
        skipped = true;
      } else {
        fs::path target = *parent / parts->back();
        if (!fs::exists(fs::symlink_status(target, ec))) {
          fs::path tmp = *parent / ("." + parts->back() + ".restore-tmp");
          ::unlink(tmp.c_str());
          extract_entry(z.get(), zip_uint64_t(i), tmp, name, true);
          rename_no_replace(tmp, target);
        }
      }
    }
    if (!skipped && progress && (i + 1) % 20 == 0) progress(i + 1, total);
  }
  z.reset();

  // The image mirror of a daily archive's folder: only what the image folder lacks.
  const fs::path mirror = fs::absolute(path).parent_path() / BACKUP_IMAGES;
  for (const auto& file : walk_files(mirror)) {
    const std::string fname = file.filename().string();
    if (fname.size() >= 4 && fname.compare(fname.size() - 4, 4, ".tmp") == 0) continue;
    auto parts = safe_image_parts(relative_slash(file, mirror));
    if (!parts) continue;
    auto parent = image_parent(images, *parts);
    if (!parent) continue;
    fs::path target = *parent / parts->back();
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    copy_into_place(file, target, false);
  }
  return safety.string();
}

std::vector<std::string> auto_list(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.size() >= 11 && n.rfind(AUTO_PREFIX, 0) == 0 && n.compare(n.size() - 4, 4, ".zip") == 0)
      names.push_back(n);
  }
  std::sort(names.rbegin(), names.rend());
  for (auto& n : names) n = (fs::path(folder) / n).string();
  return names;
}

std::string default_auto_dir(const std::string& home) {
  fs::path docs = fs::path(home) / "Documents";
  std::error_code ec;
  return ((fs::is_directory(docs, ec) ? docs : fs::path(home)) / AUTO_FOLDER_NAME).string();
}

std::string default_auto_dir() {
  const char* home = std::getenv("HOME");
  return default_auto_dir(home ? home : "");
}

bool inside_folder(const std::string& folder, const std::string& data_dir) {
  std::error_code ec;
  std::string f = fs::weakly_canonical(fs::absolute(folder), ec).generic_string();
  std::string d = fs::weakly_canonical(fs::absolute(data_dir), ec).generic_string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return f == d || f.rfind(d == "/" ? d : d + "/", 0) == 0;
}

Json auto_create(const std::string& folder_in, int keep, const BackupFolders& folders) {
  if (inside_folder(folder_in, folders.data_dir))
    throw Error("Le dossier de sauvegarde doit être en dehors du dossier des données.");
  const fs::path folder = fs::absolute(folder_in);
  const long long cards = cards_on_disk(folders);
  if (cards == 0) {
    auto history = load_data_file(folders, BACKUP_FILES[2]);
    bool history_empty = !history || history->is_null() || (history->is_structured() && history->empty()) ||
                         (history->is_string() && history->get_ref<const std::string&>().empty()) ||
                         (history->is_boolean() && !history->get<bool>()) ||
                         (history->is_number() && history->get<double>() == 0);
    auto archives = auto_list(folder.string());
    if (history_empty && !archives.empty()) {
      try {
        Json info = backup_read_info(archives.front());
        auto n = info.find("nb_fiches");
        if (n != info.end() && !(n->is_number() && n->get<double>() == 0) && !n->is_null()) {
          std::string shown = n->is_string() ? n->get<std::string>() : dump_json(*n);
          throw Error("Ce PC n'a encore aucune fiche : la sauvegarde existante (" + shown +
                      " fiches) est gardée telle quelle. Pour la récupérer : 📥 Restaurer une sauvegarde.");
        }
      } catch (const NotABackup&) {
        // An unreadable newest archive protects nothing: the run goes on.
      }
    }
  }
  fs::create_directories(folder);
  const fs::path mirror = folder / BACKUP_IMAGES;
  long long copied = 0;
  for (const auto& image : walk_files(folders.images_dir)) {
    fs::path target = mirror / fs::path(image).lexically_relative(folders.images_dir);
    std::error_code a, b;
    auto ts = fs::file_size(target, a);
    auto ss = fs::file_size(image, b);
    if (!a && !b && ts == ss) continue;
    fs::create_directories(target.parent_path());
    copy_into_place(image, target, true);
    ++copied;
  }
  const long long mirrored = static_cast<long long>(walk_files(mirror).size());
  Json manifest = Json::object();
  manifest["format"] = BACKUP_FORMAT;
  manifest["v"] = 1;
  manifest["auto"] = true;
  manifest["nb_fiches"] = cards;
  manifest["nb_images"] = mirrored;
  manifest["date"] = now_text("yyyy-MM-dd HH:mm");
  const fs::path archive = folder / (AUTO_PREFIX + default_clock().today_str() + ".zip");
  const std::string tmp = archive.string() + ".tmp";
  {
    ArchiveWriter w(tmp);
    add_manifest_and_files(w, folders, manifest, [](long long) {});
    w.close();
  }
  if (::rename(tmp.c_str(), archive.c_str()) != 0) fail_errno("Remplacement impossible de", archive.string());
  auto all = auto_list(folder.string());
  for (size_t k = size_t(std::max(keep, 1)); k < all.size(); ++k) {
    std::error_code ignored;
    fs::remove(all[k], ignored);
  }
  return Json{{"fiches", cards}, {"images_copiees", copied}, {"chemin", archive.string()}};
}

}  // namespace korvane
