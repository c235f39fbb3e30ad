#include "core/backup/backup.h"
#include "core/text/french.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
#include <unordered_map>

#include "core/clock/clock.h"
#include "core/storage/constants.h"
#include "core/storage/deflate.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/zip_errors.h"
#include "core/storage/zip_writer.h"
#include "core/text/text_bound.h"
#include "platform/paths.h"

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr size_t COPY_BLOCK = 1 << 20;
// From this size a data file is deflated from the disk by parts instead of read whole first.
constexpr std::uintmax_t LARGE_DATA_FILE = std::uintmax_t(4) << 20;
constexpr std::uint64_t MANIFEST_MAX = 1 << 20;
const char* const IMAGES_PREFIX = "images_stockees/";

[[noreturn]] void fail_errno(const std::string& what, const std::string& path) {
  throw Error(what + " " + path + "\u00a0: " + system_error_text(errno));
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

// The card count rule over a cards file read by blocks: each entry is read on its own and
// dropped, so that the count never holds more than a block and the largest entry, however large
// the file (a tree of the whole file would take several times its size). Throws Error when the
// file cannot be read or is not valid JSON.
class CardCounter {
 public:
  explicit CardCounter(int fd) : fd_(fd) {}

  long long count() {
    if (peek() != '{') return 0;  // a value that is no map holds no module
    ++pos_;
    // A repeated module name keeps its last value, as the reader does.
    std::unordered_map<std::string, long long> modules;
    if (peek() == '}') {
      ++pos_;
    } else {
      for (;;) {
        Json name = value();
        if (!name.is_string() || peek() != ':') fail();
        ++pos_;
        long long& n = modules[name.get<std::string>()];
        n = 0;
        if (peek() == '[') {
          ++pos_;
          if (peek() == ']') {
            ++pos_;
          } else {
            for (;;) {
              value();
              ++n;
              const int c = peek();
              ++pos_;
              if (c == ']') break;
              if (c != ',') fail();
            }
          }
        } else {
          value();
        }
        const int c = peek();
        ++pos_;
        if (c == '}') break;
        if (c != ',') fail();
      }
    }
    if (peek() != -1) fail();
    long long total = 0;
    for (const auto& [name, n] : modules) total += n;
    return total;
  }

 private:
  static constexpr size_t BLOCK = size_t(1) << 20;

  [[noreturn]] static void fail() { throw Error("JSON invalide"); }

  // Reads on, dropping what was read already; a value that spans the block doubles it, so that a
  // large entry is read again only a few times. False at the end of the file.
  bool more() {
    if (eof_) return false;
    buf_.erase(0, pos_);
    pos_ = 0;
    const size_t want = std::max(BLOCK, buf_.size());
    const size_t had = buf_.size();
    buf_.resize(had + want);
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data() + had, want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail_errno("Lecture impossible de", "modules_fiches.json");
    buf_.resize(had + size_t(n));
    eof_ = n == 0;
    return !eof_;
  }

  // The next byte after white space, or -1 at the end of the file.
  int peek() {
    for (;;) {
      while (pos_ < buf_.size() &&
             (buf_[pos_] == ' ' || buf_[pos_] == '\n' || buf_[pos_] == '\r' || buf_[pos_] == '\t'))
        ++pos_;
      if (pos_ < buf_.size()) return static_cast<unsigned char>(buf_[pos_]);
      if (!more()) return -1;
    }
  }

  // One value, by the data files' own reader. A value that stops at the end of what is read may
  // go on beyond it (a number cut in two): it is taken only once something follows it.
  Json value() {
    for (;;) {
      size_t end = 0;
      try {
        Json v = parse_json_at(buf_, pos_, end);
        if (end < buf_.size() || eof_) {
          pos_ = end;
          return v;
        }
        more();  // at the end of the file, the next round takes the value as it stands
      } catch (const Error&) {
        if (!more()) throw;
      }
    }
  }

  int fd_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
};

long long cards_on_disk(const BackupFolders& folders) {
  const fs::path file = fs::path(folders.data_dir) / BACKUP_FILES[0];
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  long long n = 0;
  try {
    n = CardCounter(fd).count();
  } catch (const Error&) {
    n = 0;  // unreadable or not JSON: counts nothing, and the backup goes on
  }
  ::close(fd);
  return n;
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
  // The copy is as private as its original: a safety copy of a data file stays its owner's alone.
  struct stat source_st {};
  if (::fstat(in, &source_st) != 0) {
    int e = errno;
    ::close(in);
    errno = e;
    fail_errno("Lecture impossible de", source.string());
  }
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0 || ::fchmod(out, source_st.st_mode & 07777) != 0) {
    int e = errno;
    ::close(in);
    if (out >= 0) ::close(out);
    errno = e;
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
  throw Error(what + "\u00a0: " + zip_error_text(zip_get_error(z)));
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
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size >= LARGE_DATA_FILE) {
      // A large cards file goes through by parts, and its compressed bytes straight to the archive.
      zip_.add_deflated_file(name, path, mtime_of(path));
    } else {
      std::optional<std::string> bytes = read_small(path);
      if (!bytes)
        throw Error("Écriture de l'archive impossible " + tmp_ + "\u00a0: " + path.string() +
                    "\u00a0: " + system_error_text(errno));
      zip_.add_bytes(name, *bytes, mtime_of(path));
    }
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

// The destination's folder, made level by level inside the image folder (each level made is added
// to `made`); nothing when a level is a link or anything else than a folder, or when the folder
// reached lies outside the image folder.
std::optional<fs::path> image_parent(const fs::path& images_canon, const std::vector<std::string>& parts,
                                     std::vector<fs::path>& made) {
  fs::path dir = images_canon;
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    dir /= parts[k];
    std::error_code ec;
    auto st = fs::symlink_status(dir, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return std::nullopt;
    } else if (::mkdir(dir.c_str(), 0755) == 0) {
      made.push_back(dir);
    } else if (errno != EEXIST) {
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

std::string size_text(std::uint64_t bytes) {
  return fr::size(static_cast<double>(bytes)).toStdString();
}

std::string too_big_text(const std::string& name, std::uint64_t max) {
  return "La sauvegarde contient un élément trop grand (plus de " + size_text(max) + ")\u00a0: « " + name +
         " ».";
}

std::string too_many_text(std::uint64_t max) {
  return "La sauvegarde contient plus de " + fr::number(static_cast<long long>(max)).toStdString() +
         " éléments, bien plus qu'une vraie sauvegarde de fiches et de leurs images.";
}

std::string too_much_text(std::uint64_t max) {
  return "Une fois décompressée, la sauvegarde dépasserait " + size_text(max) + ".";
}

// A picture is compressed already: deflated again, a photo or a drawing in any of the formats the
// image folder takes hardly shrinks, and only an uncompressed picture of one plain colour comes
// near this. An entry that expands further is no picture but a way of filling the disk from a
// small file (a few megabytes of zeros that would write gigabytes). Entries too small to matter
// are not judged.
constexpr std::uint64_t PICTURE_RATIO_MAX = 100;
constexpr std::uint64_t PICTURE_RATIO_FROM = 4096;

std::string not_a_picture_text(const std::string& name) {
  return "La sauvegarde contient une image anormale, « " + name +
         " »\u00a0: décompressée, elle serait plus de " + std::to_string(PICTURE_RATIO_MAX) +
         " fois plus grande que dans l'archive, ce qu'aucune vraie image ne fait.";
}

// What an archive may still write: each entry against its own limit, all of them against the total.
struct Budget {
  std::uint64_t entry_max, total_max, used = 0;
};

// Streams an entry to `to` (created or emptied first with `mode`, never through a link), synced and
// closed. An entry that gives more than the size it announced is refused: the checks made before
// anything was written took that size at its word.
void extract_entry(zip_t* z, zip_uint64_t i, const fs::path& to, const std::string& name, mode_t mode,
                   std::optional<std::uint64_t> announced, Budget& budget) {
  zip_file_t* f = zip_fopen_index(z, i, 0);
  if (!f) fail_zip(z, "Lecture de la sauvegarde impossible (" + name + ")");
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) {
    zip_fclose(f);
    fail_errno("Écriture impossible de", to.string());
  }
  std::vector<char> buf(COPY_BLOCK);
  std::uint64_t total = 0;
  try {
    for (;;) {
      zip_int64_t n = zip_fread(f, buf.data(), buf.size());
      if (n < 0)
        throw Error("Lecture de la sauvegarde impossible (" + name +
                    ")\u00a0: " + zip_error_text(zip_file_get_error(f)));
      if (n == 0) break;
      total += zip_uint64_t(n);
      budget.used += zip_uint64_t(n);
      if (announced && total > *announced)
        throw Error("La sauvegarde est abîmée\u00a0: « " + name + " » contient plus qu'elle n'annonce.");
      if (total > budget.entry_max) throw Error(too_big_text(name, budget.entry_max));
      if (budget.used > budget.total_max) throw Error(too_much_text(budget.total_max));
      write_all(fd, buf.data(), size_t(n), to.string());
    }
  } catch (...) {
    zip_fclose(f);
    ::close(fd);
    ::unlink(to.c_str());
    throw;
  }
  zip_fclose(f);
  fsync_close(fd, to.string());
}

// Why a data file would not be taken by the program's own reader of it, or nothing when it would.
std::optional<std::string> data_file_problem(const std::string& name, const fs::path& file) {
  if (name == BACKUP_FILES[0]) {
    auto [cards, problem] = load_collection(file.string(), 0);
    if (problem) return problem;
    if (!cards.empty()) return std::nullopt;
  }
  auto [value, error] = load_json(file.string(), Json());
  if (error) return error;
  bool expected = name == "tasks.json" ? value.is_array() : value.is_object();
  if (name == "mes_cours.json") expected = expected && value.contains("cours") && value["cours"].is_array();
  if (!expected) return std::string("ce n'est pas le contenu attendu pour ce fichier");
  return std::nullopt;
}

// A cards file written by an older version may hold texts beyond a card's bound: the restored
// copy has them cut with the note that says so, and the archive itself, left as it is, keeps them
// whole. A file smaller than the bound holds no such text and is not read again.
long long bound_restored_cards(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size <= std::uintmax_t(text::MAX_TEXT_CHARS)) return 0;
  auto [cards, problem] = load_collection(file.string());
  if (problem) return 0;
  long long cut = 0;
  for (auto& [name, list] : cards)
    if (list)
      for (const FicheRef& card : *list)
        if (card) cut += text::bound_card_texts(*card);
  if (cut) atomic_write_json(file.string(), cards);
  return cut;
}

std::optional<std::uint64_t> disk_free_space(const std::string& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  return std::uint64_t(st.f_bavail) * std::uint64_t(st.f_frsize);
}

// Room kept free beyond what a restore writes, for the file system's own needs.
constexpr std::uint64_t RESTORE_SPARE = std::uint64_t(16) << 20;

std::uint64_t size_of(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : std::uint64_t(n);
}

bool has_tmp_ending(const fs::path& file) {
  const std::string fname = file.filename().string();
  return fname.size() >= 4 && fname.compare(fname.size() - 4, 4, ".tmp") == 0;
}

// A folder of our own beside the data, removed with everything in it unless kept.
class Scratch {
 public:
  explicit Scratch(const fs::path& data) {
    std::string pattern = (data / ".restauration_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      fail_errno("Création du dossier de travail impossible dans", data.string());
    dir = pattern;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (keep) return;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
  bool keep = false;
};

// Thrown when a failed restore could not put everything back: its message says where things are.
class RestoreUnfinished : public Error {
 public:
  using Error::Error;
};

void move_or_fail(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail_errno("Remplacement impossible de", to.string());
}

// One entry of the archive, as the restore takes it.
struct RestoreItem {
  enum Kind { pass, skip, data_file, image } kind = pass;
  std::string name;
  std::vector<std::string> parts;     // an image's folder levels
  fs::path unpacked;                  // where it waits in the scratch folder
  std::optional<std::uint64_t> size;  // as the archive announces it
};

// The restore proper, once the archive is known to be a backup: everything is checked, then
// unpacked into a scratch folder, then put in place, each step undone in reverse when one fails.
RestoreDone restore_into(zip_t* z, const std::string& path, const BackupProgress& progress,
                         const BackupFolders& folders, const RestoreLimits& limits) {
  std::error_code ec;
  const fs::path data(folders.data_dir);
  const fs::path images_dir(folders.images_dir);
  const std::string prefix = IMAGES_PREFIX;
  const zip_int64_t total = zip_get_num_entries(z, 0);
  if (total < 0 || std::uint64_t(total) > limits.entries_max) throw Error(too_many_text(limits.entries_max));

  // What would be written, from what the archive says of its sizes: nothing is written yet.
  std::vector<RestoreItem> items(size_t(std::max<zip_int64_t>(total, 0)));
  std::uint64_t written = 0;
  // An entry's compressed bytes lie inside the archive, whatever its directory says of them.
  const std::uint64_t archive_size = size_of(path);
  std::uint64_t pictures = 0;
  for (zip_int64_t i = 0; i < total; ++i) {
    RestoreItem& item = items[size_t(i)];
    item.name = entry_name(z, zip_uint64_t(i));
    zip_stat_t st;
    const bool sized = zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (sized) item.size = st.size;
    if (sized && st.size > limits.entry_max) throw Error(too_big_text(item.name, limits.entry_max));
    const bool link_or_dir = is_link_or_dir_entry(z, zip_uint64_t(i));
    if (std::any_of(BACKUP_FILES.begin(), BACKUP_FILES.end(),
                    [&](const char* f) { return item.name == f; })) {
      item.kind = link_or_dir ? RestoreItem::skip : RestoreItem::data_file;
    } else if (item.name.size() > prefix.size() && item.name.compare(0, prefix.size(), prefix) == 0 &&
               item.name.back() != '/') {
      auto parts = safe_image_parts(item.name.substr(prefix.size()));
      if (!parts || link_or_dir) {
        item.kind = RestoreItem::skip;
      } else {
        fs::path target = images_dir;
        for (const auto& part : *parts) target /= part;
        // A picture the image folder already has is neither read nor written.
        if (!fs::exists(fs::symlink_status(target, ec))) {
          item.kind = RestoreItem::image;
          item.parts = std::move(*parts);
        }
      }
    }
    if ((item.kind == RestoreItem::data_file || item.kind == RestoreItem::image) && sized) written += st.size;
    if (item.kind == RestoreItem::image && sized) {
      const std::uint64_t packed =
          std::min<std::uint64_t>((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, archive_size);
      if (st.size > PICTURE_RATIO_FROM && st.size / PICTURE_RATIO_MAX >= packed)
        throw Error(not_a_picture_text(item.name));
      pictures += st.size;
    }
  }
  if (written > limits.total_max) throw Error(too_much_text(limits.total_max));
  // Entries may share their compressed bytes: the pictures together are held to the archive's size.
  if (pictures / PICTURE_RATIO_MAX > archive_size)
    throw Error(
        "Les images de la sauvegarde se décompressent bien au-delà de ce qu'une archive de cette "
        "taille peut contenir de vraies images.");

  // The image mirror beside a daily archive: only what the image folder lacks.
  const fs::path mirror = fs::absolute(path).parent_path() / BACKUP_IMAGES;
  std::vector<RestoreItem> mirrored;
  for (const auto& file : walk_files(mirror)) {
    if (has_tmp_ending(file)) continue;
    auto parts = safe_image_parts(relative_slash(file, mirror));
    if (!parts) continue;
    fs::path target = images_dir;
    for (const auto& part : *parts) target /= part;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    mirrored.push_back({RestoreItem::image, file.string(), std::move(*parts), {}});
    written += size_of(file);
  }
  if (std::uint64_t(total) + mirrored.size() > limits.entries_max)
    throw Error(too_many_text(limits.entries_max));

  std::vector<const char*> present;  // the data files there now, copied aside first
  for (const char* name : BACKUP_FILES)
    if (fs::is_regular_file(fs::symlink_status(data / name, ec))) {
      present.push_back(name);
      written += size_of(data / name);
    }
  const auto free_space =
      limits.free_space ? limits.free_space(data.string()) : disk_free_space(data.string());
  if (free_space && *free_space < written + RESTORE_SPARE)
    throw Error("Pas assez de place sur le disque\u00a0: la restauration demande " +
                size_text(written + RESTORE_SPARE) + ", il en reste " + size_text(*free_space) + ".");

  // Unpacking into the scratch folder, then reading the data files back as the program will.
  fs::create_directories(data);
  Scratch scratch(data);
  for (const char* sub : {"fichiers", "images", "anciens", "copie"}) fs::create_directory(scratch.dir / sub);
  Budget budget{limits.entry_max, limits.total_max};
  for (zip_int64_t i = 0; i < total; ++i) {
    RestoreItem& item = items[size_t(i)];
    // The data files are the student's own, created by the program for its owner alone; pictures
    // are readable as the image folder's others are.
    if (item.kind == RestoreItem::data_file) {
      item.unpacked = scratch.dir / "fichiers" / item.name;
      extract_entry(z, zip_uint64_t(i), item.unpacked, item.name, 0600, item.size, budget);
    } else if (item.kind == RestoreItem::image) {
      item.unpacked = scratch.dir / "images" / std::to_string(i);
      extract_entry(z, zip_uint64_t(i), item.unpacked, item.name, 0644, item.size, budget);
    }
    if (item.kind != RestoreItem::skip && progress && (i + 1) % 20 == 0) progress(i + 1, total);
  }
  for (size_t k = 0; k < mirrored.size(); ++k) {
    mirrored[k].unpacked = scratch.dir / "images" / ("m" + std::to_string(k));
    copy_into_place(mirrored[k].name, mirrored[k].unpacked, true);
  }
  for (const char* name : BACKUP_FILES) {
    const fs::path unpacked = scratch.dir / "fichiers" / name;
    if (!fs::exists(unpacked, ec)) continue;
    if (auto problem = data_file_problem(name, unpacked))
      throw Error("La sauvegarde contient un fichier illisible, « " + std::string(name) +
                  " »\u00a0: " + *problem);
  }
  const long long texts_cut = bound_restored_cards(scratch.dir / "fichiers" / BACKUP_FILES[0]);
  for (const char* name : present) copy_into_place(data / name, scratch.dir / "copie" / name, true);

  // Putting everything in place. Each step that has been taken is undone in reverse on a failure.
  std::vector<std::function<bool()>> undo;
  auto put_back = [&undo](fs::path from, fs::path to) {
    undo.push_back([from, to] { return ::rename(from.c_str(), to.c_str()) == 0; });
  };
  const fs::path safety = data / ("avant_restauration_" + now_text("yyyy-MM-dd_HHmmss"));
  try {
    if (!fs::exists(fs::symlink_status(images_dir, ec))) {
      fs::create_directories(images_dir);
      undo.push_back([images_dir] { return ::rmdir(images_dir.c_str()) == 0; });
    }
    const fs::path images = fs::canonical(images_dir);
    auto place_image = [&](const RestoreItem& item) {
      std::vector<fs::path> made;
      std::optional<fs::path> parent = image_parent(images, item.parts, made);
      for (const auto& dir : made) undo.push_back([dir] { return ::rmdir(dir.c_str()) == 0; });
      if (!parent) return;
      fs::path target = *parent / item.parts.back();
      if (rename_no_replace(item.unpacked, target)) put_back(target, item.unpacked);
    };
    for (const auto& item : items)
      if (item.kind == RestoreItem::image) place_image(item);
    for (const auto& item : mirrored) place_image(item);

    if (!fs::exists(fs::symlink_status(safety, ec))) {
      move_or_fail(scratch.dir / "copie", safety);
      put_back(safety, scratch.dir / "copie");
    } else {
      // A restore earlier in the same second: its copies make way for these.
      for (const char* name : present) {
        if (fs::exists(fs::symlink_status(safety / name, ec))) {
          move_or_fail(safety / name, scratch.dir / "anciens" / ("copie_" + std::string(name)));
          put_back(scratch.dir / "anciens" / ("copie_" + std::string(name)), safety / name);
        }
        move_or_fail(scratch.dir / "copie" / name, safety / name);
        put_back(safety / name, scratch.dir / "copie" / name);
      }
    }

    for (const char* name : BACKUP_FILES) {
      const fs::path unpacked = scratch.dir / "fichiers" / name;
      if (!fs::exists(unpacked, ec)) continue;
      const fs::path target = data / name;
      auto st = fs::symlink_status(target, ec);
      if (fs::exists(st) && !fs::is_directory(st)) {
        move_or_fail(target, scratch.dir / "anciens" / name);
        put_back(scratch.dir / "anciens" / name, target);
      }
      move_or_fail(unpacked, target);
      put_back(target, unpacked);
    }
  } catch (...) {
    bool whole = true;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) whole = (*it)() && whole;
    if (!whole) {
      scratch.keep = true;
      try {
        throw;
      } catch (const std::exception& e) {
        throw RestoreUnfinished(
            std::string(e.what()) +
            "\n\nLa restauration a été arrêtée, mais tout n'a pas pu être remis en place. "
            "Les anciens fichiers sont dans « " +
            safety.string() + " » et dans « " + scratch.dir.string() + " ».");
      }
    }
    throw;
  }
  return {safety.string(), texts_cut};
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

RestoreDone backup_restore(const std::string& path, const BackupProgress& progress,
                           const BackupFolders& folders, const RestoreLimits& limits) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw NotABackup();
  ZipPtr z = open_archive(path);
  manifest_of(z.get());
  try {
    return restore_into(z.get(), path, progress, folders, limits);
  } catch (const RestoreUnfinished&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(std::string(e.what()) +
                "\n\nRestauration annulée\u00a0: vos fichiers n'ont pas été modifiés.");
  }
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

std::string own_auto_dir(const std::string& data_dir) {
  fs::path data = fs::absolute(data_dir).lexically_normal();
  if (data.filename().empty()) data = data.parent_path();  // written with a final "/"
  fs::path beside = data.parent_path() / (data.filename().string() + "_sauvegardes");
  return (beside / AUTO_FOLDER_NAME).string();
}

std::string default_auto_dir() {
  if (!DATA_DIR_IS_DEFAULT()) return own_auto_dir(BASE_DIR());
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
          throw Error(
              "Ce PC n'a encore aucune fiche\u00a0: la sauvegarde existante (" + shown +
              " fiches) est gardée telle quelle. Pour la récupérer\u00a0: 📥 Restaurer une sauvegarde.");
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
