#pragma once

// Digests and signatures over OpenSSL: SHA-256 in steps, strict Base64 and pure Ed25519 checks.

#include <openssl/evp.h>

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// SHA-256 fed block by block; hex() once everything was added.
class Sha256 {
 public:
  Sha256();
  void add(const void* data, size_t size);
  void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
  // 64 lower-case hex digits.
  std::string hex();

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

std::string sha256_hex(std::string_view bytes);

// Standard Base64 with padding; white space around it is allowed, anything else inside fails.
std::optional<QByteArray> strict_base64(std::string_view text);

// A raw Ed25519 public key (32 bytes) in standard Base64, as packs and update announcements are
// checked against.
bool usable_public_key(std::string_view text);

// True when `sig` (64 bytes) is a pure Ed25519 signature of `message` under the raw public key
// `key` (32 bytes). Never throws.
bool ed25519_verify(const QByteArray& key, std::string_view message, const QByteArray& sig);

}  // namespace korvane
