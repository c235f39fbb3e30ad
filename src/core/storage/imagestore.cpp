#include "core/storage/imagestore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/error.h"
#include "core/storage/files.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

void create_folder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(fs::path(folder), ec);
  if (ec) throw_file_error("Création du dossier impossible\u00a0:", folder, ec);
}

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool is_regular(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

// Whether two files hold the same bytes, read block by block.
bool same_content(const std::string& a, const std::string& b, std::uintmax_t size) {
  if (!is_regular(a) || !is_regular(b)) return false;
  std::error_code ec;
  const auto size_b = fs::file_size(fs::path(b), ec);
  if (ec) throw_file_error("Lecture impossible de", b, ec);
  if (size_b != size) return false;
  std::ifstream fa(a, std::ios::binary);
  if (!fa) throw_errno("Lecture impossible de", a);
  std::ifstream fb(b, std::ios::binary);
  if (!fb) throw_errno("Lecture impossible de", b);
  constexpr std::streamsize BLOCK = 1 << 16;
  std::vector<char> ba(BLOCK), bb(BLOCK);
  for (;;) {
    fa.read(ba.data(), BLOCK);
    fb.read(bb.data(), BLOCK);
    const auto na = fa.gcount();
    const auto nb = fb.gcount();
    if (na != nb || std::memcmp(ba.data(), bb.data(), size_t(na)) != 0) return false;
    if (na < BLOCK) return true;
  }
}

// The SHA-256 of the file's bytes; no value when the path is no longer a regular file (removed
// behind the store's back). A regular file that cannot be read throws.
std::optional<std::array<unsigned char, 32>> file_digest(const std::string& path) {
  if (!is_regular(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw_errno("Lecture impossible de", path);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    throw Error("Empreinte SHA-256 indisponible.");
  constexpr std::streamsize BLOCK = 1 << 16;
  std::vector<char> block(BLOCK);
  while (in) {
    in.read(block.data(), BLOCK);
    if (in.bad()) throw_errno("Lecture impossible de", path);
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), block.data(), size_t(in.gcount()));
  }
  std::array<unsigned char, 32> out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != out.size())
    throw Error("Empreinte SHA-256 indisponible.");
  return out;
}

// `src_path` brought into `images_dir` by `put` under its own file name, or stem_1.ext,
// stem_2.ext ... when that name is taken by anything; `put` fails with file_exists for a taken
// name and never overwrites.
template <typename Put>
std::string place_in_store(const std::string& src_path, const std::string& images_dir, Put&& put) {
  create_folder(images_dir);
  const std::string_view filename = last_path_component(src_path);
  const auto [stem, ext] = split_extension(filename);
  std::string dest = join(images_dir, filename);
  for (int counter = 1;; ++counter) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(fs::path(dest), ec))) {
      if (put(dest, ec)) return dest;
      if (ec != std::errc::file_exists) throw_file_error("Copie de l'image impossible\u00a0:", src_path, ec);
    }
    dest = join(images_dir, std::string(stem) + "_" + std::to_string(counter) + std::string(ext));
  }
}

std::error_code copy_errno() {
  return {errno, std::generic_category()};
}

// Writes what is left of `in` into `out`, then gives `out` the permission bits `mode`.
std::error_code pour_bytes(int in, int out, mode_t mode) {
  constexpr size_t BLOCK = size_t(1) << 16;
  const auto buffer = std::make_unique<char[]>(BLOCK);
  std::error_code error;
  while (!error) {
    const ssize_t n = ::read(in, buffer.get(), BLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = copy_errno();
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = ::write(out, buffer.get() + done, size_t(n - done));
      if (w < 0 && errno != EINTR) error = copy_errno();
      if (w > 0) done += w;
    }
  }
  if (!error && ::fchmod(out, mode) != 0) error = copy_errno();
  return error;
}

// Copies the bytes and the permission bits of `from` into a new file `to`, by plain reads and
// writes so that a full disk is told as such (the library's copy reports any short write as an
// input-output error). The error, or none; a part written may be left at `to`.
std::error_code copy_bytes(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return copy_errno();
  std::error_code error;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    error = copy_errno();
  } else if (!S_ISREG(st.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
  } else if (const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); out < 0) {
    error = copy_errno();
  } else {
    error = pour_bytes(in, out, st.st_mode & 07777);
    if (::close(out) != 0 && !error) error = copy_errno();
  }
  ::close(in);
  return error;
}

// Copies `src_path` under `free_name` whole or not at all: the bytes go to a temporary name beside
// it first, which takes the free name only once complete, without replacing anything (file_exists
// when it was taken meanwhile). On a full disk, no part of a picture stays behind.
bool copy_whole(const std::string& src_path, const std::string& free_name, std::error_code& ec) {
  const fs::path target(free_name);
  fs::path temporary = target;
  temporary.replace_filename(".tmp_" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "_" +
                             target.filename().string());
  std::error_code ignored;
  ec = copy_bytes(src_path, temporary.string());
  if (ec) {
    fs::remove(temporary, ignored);
    return false;
  }
  ec = rename_without_replacing(temporary.string(), free_name);
  if (ec) {
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

// Moves the file in under a free name: a new link, taken exclusively, then the old name removed.
std::string move_image_to_store(const std::string& src_path, const std::string& images_dir) {
  std::string dest =
      place_in_store(src_path, images_dir, [&](const std::string& free_name, std::error_code& ec) {
        if (::link(src_path.c_str(), free_name.c_str()) == 0) return true;
        ec = std::error_code(errno, std::generic_category());
        if (ec == std::errc::file_exists) return false;
        // Another file system, or one without links: an exclusive copy instead.
        ec.clear();
        return copy_whole(src_path, free_name, ec);
      });
  std::error_code ec;
  fs::remove(fs::path(src_path), ec);
  return dest;
}

}  // namespace

ImageStore::ImageStore(const std::string& images_dir) : dir(absolute_path(images_dir)) {
  create_folder(dir);
}

void ImageStore::_scan() {
  _by_size.emplace();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(dir), ec)) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec)) continue;
    const auto size = entry.file_size(entry_ec);
    if (entry_ec) continue;
    (*_by_size)[size].push_back(join(dir, entry.path().filename().string()));
  }
  if (ec) throw_file_error("Lecture du dossier impossible\u00a0:", dir, ec);
}

std::pair<std::string, bool> ImageStore::store(const std::string& src_path) {
  return _bring(src_path, false);
}

std::pair<std::string, bool> ImageStore::adopt(const std::string& src_path) {
  return _bring(src_path, true);
}

std::pair<std::string, bool> ImageStore::_bring(const std::string& src_path, bool move) {
  const std::string src = absolute_path(src_path);
  // A file handed over to be moved is not remembered: its name may come back with other bytes.
  if (auto it = _cache.find(src); !move && it != _cache.end()) return {it->second.first, false};
  if (!_by_size) _scan();
  std::error_code ec;
  const auto size = fs::file_size(fs::path(src), ec);
  if (ec) throw_file_error("Image introuvable ou illisible\u00a0:", src, ec);
  const auto digest = file_digest(src);
  if (!digest)
    throw_file_error("Image introuvable ou illisible\u00a0:", src,
                     std::make_error_code(std::errc::no_such_file_or_directory));
  if (auto candidate = _same_picture(src, size, *digest)) {
    if (!move) _cache[src] = {*candidate, false};
    return {*candidate, false};
  }
  std::string dest = move ? move_image_to_store(src, dir) : copy_image_to_store(src, dir);
  std::vector<std::string>& same_size = (*_by_size)[size];
  same_size.push_back(dest);
  // Every older file of this size was hashed by _same_picture, so the new one keeps the count whole.
  _by_digest.emplace(*digest, dest);
  _hashed[size] = same_size.size();
  if (!move) _cache[src] = {dest, true};
  return {dest, true};
}

std::optional<std::string> ImageStore::_same_picture(const std::string& src, std::uintmax_t size,
                                                     const Digest& digest) {
  auto same_size = _by_size->find(size);
  if (same_size == _by_size->end()) return std::nullopt;
  size_t& hashed = _hashed[size];
  for (; hashed < same_size->second.size(); ++hashed) {
    const std::string& candidate = same_size->second[hashed];
    if (auto d = file_digest(candidate)) _by_digest.emplace(*d, candidate);
  }
  for (auto [it, end] = _by_digest.equal_range(digest); it != end; ++it)
    if (same_content(src, it->second, size)) return it->second;
  return std::nullopt;
}

std::string copy_image_to_store(const std::string& src_path, const std::string& images_dir) {
  return place_in_store(src_path, images_dir, [&](const std::string& dest, std::error_code& ec) {
    // The copy takes the destination exclusively: a name taken in between moves on to the next.
    return copy_whole(src_path, dest, ec);
  });
}

std::optional<std::string> resolve_image_path(const std::optional<std::string>& path,
                                              const std::string& images_dir) {
  if (!path || path->empty()) return std::nullopt;
  if (is_regular(*path)) return *path;
  std::string candidate = join(images_dir, last_path_component(*path));
  if (is_regular(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace korvane
