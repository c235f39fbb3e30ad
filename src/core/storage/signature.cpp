/*
 * Wraps OpenSSL digests and Ed25519 checks, and decodes Base64 under tighter rules than a plain
 * decoder call. Sha256 owns one digest context for a constructor, add, hex sequence, which
 * sha256_hex runs in one go. The decoding and verifying functions report bad input by an empty
 * result or false.
 */
#include "core/storage/signature.h"

#include <array>

#include "core/error.h"

namespace korvane {

// When initialisation fails, the throw still frees the context, since ctx_ is already constructed.
Sha256::Sha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
  if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
    throw Error("SHA-256 indisponible.");
}

void Sha256::add(const void* data, size_t size) {
  // Empty input is skipped, so the null pointer of an empty view never reaches OpenSSL.
  if (size) EVP_DigestUpdate(ctx_.get(), data, size);
}

// Finalising ends the digest, so call this once per object and add nothing afterwards.
std::string Sha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_.get(), out.data(), &len);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0xA7 becomes "a7".
    text.push_back(digits[out[i] >> 4]);
    text.push_back(digits[out[i] & 15]);
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 sha;
  sha.add(bytes);
  return sha.hex();
}

std::optional<QByteArray> strict_base64(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    // '=' may stand only in the last two places: "QQ==" passes, "Q===" does not.
    if (!letter && !(c == '=' && i + 2 >= text.size())) return std::nullopt;
  }
  auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                               QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

bool usable_public_key(std::string_view text) {
  const auto key = strict_base64(text);
  return key && key->size() == 32;
}

bool ed25519_verify(const QByteArray& key, std::string_view message, const QByteArray& sig) {
  // The calls below are told fixed lengths of 32 and 64 bytes, so both sizes must be checked
  // before the pointers are used.
  if (key.size() != 32 || sig.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()), 32),
      &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; OpenSSL expects null here.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // The message goes in whole, as Ed25519 has no stepwise form here. Only 1 means a match; 0 and
  // negative error codes both become false.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), 64,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace korvane
