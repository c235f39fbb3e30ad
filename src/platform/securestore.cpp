#include "platform/securestore.h"

#include "platform/machine.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

namespace korvane {
namespace {

// Fixed extra data mixed into every seal: it is authenticated, never used as a key.
constexpr std::string_view ENTROPY = "Sollvanta-Coffre";
static_assert(ENTROPY.size() == 16);

constexpr std::string_view KEY_MAGIC = "SOLLVANTA-CLE-1\n";
constexpr unsigned char SEAL_VERSION = 1;
constexpr size_t KEY_LEN = 32;
constexpr size_t NONCE_LEN = 12;
constexpr size_t TAG_LEN = 16;
constexpr size_t DIGEST_LEN = 32;

std::mutex& key_mutex() {
  static std::mutex m;
  return m;
}

std::string sha256(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr) != 1 || len != DIGEST_LEN) {
    throw VaultError();
  }
  return std::string(reinterpret_cast<char*>(out), len);
}

// Key file: magic line, "machine=<id>\n", "uid=<n>\n", the 32 key bytes, then the SHA-256 of all
// that precedes it, so that any changed byte is noticed before the key is used.
std::string key_header(const VaultContext& ctx) {
  std::ostringstream h;
  h << KEY_MAGIC << "machine=" << ctx.machine_id << "\nuid=" << ctx.uid << "\n";
  return h.str();
}

// Something lies at the key path that can never give this user's key: an empty, altered or
// foreign file, a link, anything but a plain file. Carries what it is, so that only that very
// entry is moved aside.
struct BadKeyFile {
  dev_t dev;
  ino_t ino;
};

BadKeyFile bad_key_file(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// The key, or no value when there is no key file. Throws BadKeyFile for an unusable one and
// VaultError when it cannot be read now.
std::optional<std::string> read_key(const VaultContext& ctx) {
  // Non-blocking, so that a pipe put in the key's place fails below instead of hanging here.
  int fd = ::open(ctx.key_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    struct stat st {};
    if (errno == ELOOP && ::lstat(ctx.key_file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      throw bad_key_file(st);
    throw VaultError();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    throw VaultError();
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw bad_key_file(st);
  }
  std::string content;
  char buf[512];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      throw VaultError();
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
    if (content.size() > 4096) break;
  }
  ::close(fd);
  std::string header = key_header(ctx);
  if (content.size() != header.size() + KEY_LEN + DIGEST_LEN ||
      content.compare(0, header.size(), header) != 0) {
    throw bad_key_file(st);
  }
  std::string body = content.substr(0, header.size() + KEY_LEN);
  if (sha256(body) != content.substr(body.size())) throw bad_key_file(st);
  return body.substr(header.size());
}

// Renames the unusable key file to a dated name beside it, never over an existing file. Does
// nothing when the entry at the key path is no longer the one found unusable: another process
// replaced it meanwhile, and its key is read again.
void move_aside(const VaultContext& ctx, const BadKeyFile& bad) {
  struct stat st {};
  if (::lstat(ctx.key_file.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw VaultError();
  }
  if (st.st_dev != bad.dev || st.st_ino != bad.ino) return;
  // Without a clock handed in, the copy is dated by the bad file's own last change: this layer
  // reads no clock of its own.
  QDateTime now = ctx.clock ? ctx.clock() : QDateTime::fromSecsSinceEpoch(st.st_mtime);
  const std::string stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
  size_t slash = ctx.key_file.find_last_of('/');
  size_t dot = ctx.key_file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = ctx.key_file.size();
  const std::string base = ctx.key_file.substr(0, dot) + ".corrompu_" + stamp;
  const std::string ext = ctx.key_file.substr(dot);
  for (int n = 1; n <= 100; ++n) {
    std::string aside = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ext;
    if (::renameat2(AT_FDCWD, ctx.key_file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) continue;
    // A file system without RENAME_NOREPLACE: a hard link never replaces either.
    if (errno != EINVAL && errno != ENOSYS) throw VaultError();
    if (::link(ctx.key_file.c_str(), aside.c_str()) == 0) {
      if (::unlink(ctx.key_file.c_str()) != 0) throw VaultError();
      return;
    }
    if (errno != EEXIST) throw VaultError();
  }
  throw VaultError();
}

void make_private_dirs(const std::string& dir) {
  if (dir.empty()) return;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw VaultError();
    return;
  }
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) make_private_dirs(dir.substr(0, slash));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw VaultError();
}

std::string create_key(const VaultContext& ctx) {
  size_t slash = ctx.key_file.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : ctx.key_file.substr(0, slash);
  make_private_dirs(dir);
  // The folder that holds our key is ours alone, whoever made it first.
  ::chmod(dir.c_str(), 0700);

  std::string key(KEY_LEN, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), KEY_LEN) != 1) throw VaultError();
  std::string body = key_header(ctx) + key;
  std::string content = body + sha256(body);

  std::array<unsigned char, 8> tag{};
  RAND_bytes(tag.data(), tag.size());
  std::string tmp = ctx.key_file + ".tmp_";
  for (unsigned char b : tag) tmp += "0123456789abcdef"[b % 16];
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw VaultError();
  bool ok =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // link() never replaces: when another process made the key meanwhile, its key wins and ours
  // is dropped, so that both seal with the same key.
  bool linked = ok && ::link(tmp.c_str(), ctx.key_file.c_str()) == 0;
  ::unlink(tmp.c_str());
  if (!ok) throw VaultError();
  if (!linked) {
    std::optional<std::string> theirs = read_key(ctx);
    if (!theirs) throw VaultError();
    return *theirs;
  }
  return key;
}

// This user's key, made when there is none and remade when the key file is unusable.
std::string obtain_key(const VaultContext& ctx) {
  for (int attempt = 0;; ++attempt) {
    try {
      std::optional<std::string> existing = read_key(ctx);
      return existing ? *existing : create_key(ctx);
    } catch (const BadKeyFile& bad) {
      // A second unusable file right after the first is not ours to fight over.
      if (attempt > 0) throw VaultError();
      move_aside(ctx, bad);
    }
  }
}

std::string aad(const VaultContext& ctx) {
  std::ostringstream a;
  a << "sollvanta-coffre-1" << '\0' << ctx.entropy << '\0' << ctx.machine_id << '\0' << ctx.uid;
  return a.str();
}

struct CipherCtx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* bytes(std::string& s) {
  return reinterpret_cast<unsigned char*>(s.data());
}

std::string seal(std::string_view data, const std::string& key, const VaultContext& ctx) {
  std::string out(1 + NONCE_LEN + data.size() + TAG_LEN, '\0');
  out[0] = static_cast<char>(SEAL_VERSION);
  unsigned char* nonce = bytes(out) + 1;
  if (RAND_bytes(nonce, NONCE_LEN) != 1) throw VaultError();
  std::string extra = aad(ctx);
  CipherCtx c;
  int len = 0;
  bool ok = c.p && EVP_EncryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, NONCE_LEN, nullptr) == 1 &&
            EVP_EncryptInit_ex(c.p, nullptr, nullptr, bytes(key), nonce) == 1 &&
            EVP_EncryptUpdate(c.p, nullptr, &len, bytes(extra), static_cast<int>(extra.size())) == 1;
  unsigned char* body = nonce + NONCE_LEN;
  ok = ok && EVP_EncryptUpdate(c.p, body, &len, bytes(data), static_cast<int>(data.size())) == 1;
  int tail = 0;
  ok = ok && EVP_EncryptFinal_ex(c.p, body + len, &tail) == 1 &&
       EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_GET_TAG, TAG_LEN, body + data.size()) == 1;
  if (!ok) throw VaultError();
  return out;
}

std::string open_seal(std::string_view sealed, const std::string& key, const VaultContext& ctx) {
  if (sealed.size() < 1 + NONCE_LEN + TAG_LEN || static_cast<unsigned char>(sealed[0]) != SEAL_VERSION) {
    throw VaultError();
  }
  std::string_view nonce = sealed.substr(1, NONCE_LEN);
  std::string_view body = sealed.substr(1 + NONCE_LEN, sealed.size() - 1 - NONCE_LEN - TAG_LEN);
  std::string tag(sealed.substr(sealed.size() - TAG_LEN));
  std::string extra = aad(ctx);
  std::string out(body.size(), '\0');
  CipherCtx c;
  int len = 0;
  int tail = 0;
  bool ok = c.p && EVP_DecryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, NONCE_LEN, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.p, nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
            EVP_DecryptUpdate(c.p, nullptr, &len, bytes(extra), static_cast<int>(extra.size())) == 1 &&
            EVP_DecryptUpdate(c.p, bytes(out), &len, bytes(body), static_cast<int>(body.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_TAG, TAG_LEN, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(c.p, bytes(out) + len, &tail) == 1;
  if (!ok) throw VaultError();
  return out;
}

}  // namespace

VaultContext VaultContext::current() {
  VaultContext ctx;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : "/") + "/.config";
  }
  ctx.key_file = base + "/sollvanta/coffre.cle";
  ctx.machine_id = machine_guid();
  ctx.uid = static_cast<unsigned>(::getuid());
  ctx.entropy = std::string(ENTROPY);
  return ctx;
}

std::string protect(std::string_view data, const VaultContext& ctx) {
  std::string key;
  {
    std::lock_guard<std::mutex> lock(key_mutex());
    key = obtain_key(ctx);
  }
  std::string out = seal(data, key, ctx);
  OPENSSL_cleanse(key.data(), key.size());
  return out;
}

std::string unprotect(std::string_view data, const VaultContext& ctx) {
  std::optional<std::string> key;
  {
    std::lock_guard<std::mutex> lock(key_mutex());
    try {
      key = read_key(ctx);
    } catch (const BadKeyFile&) {
      // Left in place: reading a secret changes nothing on disk; the next protect replaces it.
      throw VaultError();
    }
  }
  if (!key) throw VaultError();
  std::string out = open_seal(data, *key, ctx);
  OPENSSL_cleanse(key->data(), key->size());
  return out;
}

std::string protect(std::string_view data) {
  return protect(data, VaultContext::current());
}
std::string unprotect(std::string_view data) {
  return unprotect(data, VaultContext::current());
}

}  // namespace korvane
