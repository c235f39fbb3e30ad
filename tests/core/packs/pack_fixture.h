#pragma once

// Signed pack files made by the tests themselves: an Ed25519 key pair of their own, a manifest
// listing every entry with its size and SHA-256, and the ZIP written with libzip, entry by entry,
// so that a test can change any part of it before or after signing.

#include <openssl/evp.h>
#include <zip.h>

#include <QByteArray>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/storage/fiche.h"
#include "core/storage/signature.h"

namespace korvane::testing {

class TestKey {
 public:
  TestKey() : key_(nullptr, &EVP_PKEY_free) {
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
      throw std::runtime_error("keygen");
    key_.reset(raw);
  }
  std::string public_b64() const {
    unsigned char out[32];
    size_t len = sizeof out;
    EVP_PKEY_get_raw_public_key(key_.get(), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(len)).toBase64().toStdString();
  }
  std::string sign_b64(const std::string& message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char sig[64];
    size_t len = sizeof sig;
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(message.data()),
                   message.size());
    return QByteArray(reinterpret_cast<const char*>(sig), qsizetype(len)).toBase64().toStdString();
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

struct ZipEntry {
  std::string name;
  std::string bytes;
  zip_int32_t method = ZIP_CM_DEFLATE;
  bool symlink = false;
  bool encrypted = false;
};

inline void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open");
  for (const ZipEntry& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
      // A name libzip refuses (the fuzz targets write any): the archive is given up, nothing kept.
      const std::string why = zip_strerror(z);
      zip_source_free(src);
      zip_discard(z);
      throw std::runtime_error("zip_file_add: " + why);
    }
    zip_set_file_compression(z, zip_uint64_t(i), e.method, 0);
    if (e.encrypted) zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "secret");
    if (e.symlink) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
  }
  if (zip_close(z) != 0) {
    const std::string why = zip_strerror(z);
    zip_discard(z);
    throw std::runtime_error("zip_close: " + why);
  }
}

// What a pack holds before it is signed; every field may be changed by a test.
struct PackRecipe {
  std::string id = "cardio";
  std::string version = "1.0";
  Json modules = Json::object();                            // name -> cards
  std::vector<std::pair<std::string, std::string>> images;  // name under "images/" -> bytes
  Json dossiers;                                            // null: none
  std::vector<ZipEntry> extra;                              // further entries, listed
  // Applied to the manifest before signing, and to the entries after.
  std::function<void(Json&)> edit_manifest;
  std::function<void(std::vector<ZipEntry>&)> edit_entries;
  bool sign = true;
};

inline std::string pack_json_bytes(const PackRecipe& recipe) {
  Json pack = {{"format", "3.0"}, {"meta", {{"title", "Pack " + recipe.id}}}, {"modules", recipe.modules}};
  return pack.dump();
}

inline std::vector<ZipEntry> pack_entries(const PackRecipe& recipe, const TestKey& key) {
  std::vector<ZipEntry> entries;
  entries.push_back({"pack.json", pack_json_bytes(recipe)});
  for (const auto& [name, bytes] : recipe.images) entries.push_back({"images/" + name, bytes, ZIP_CM_STORE});
  for (const ZipEntry& e : recipe.extra) entries.push_back(e);
  Json manifest = {{"id", recipe.id}, {"version", recipe.version}, {"title", "Pack " + recipe.id}};
  Json names = Json::array();
  for (const auto& [name, cards] : recipe.modules.items()) names.push_back(name);
  manifest["modules"] = names;
  if (!recipe.dossiers.is_null()) manifest["dossiers"] = recipe.dossiers;
  Json files = Json::object();
  for (const ZipEntry& e : entries)
    files[e.name] = {{"sha256", sha256_hex(e.bytes)}, {"taille", std::int64_t(e.bytes.size())}};
  manifest["fichiers"] = files;
  if (recipe.edit_manifest) recipe.edit_manifest(manifest);
  std::string manifest_bytes = manifest.dump();
  entries.insert(entries.begin(), ZipEntry{"manifest.json", manifest_bytes});
  if (recipe.sign)
    entries.insert(entries.begin() + 1, ZipEntry{"manifest.sig", key.sign_b64(manifest_bytes)});
  if (recipe.edit_entries) recipe.edit_entries(entries);
  return entries;
}

inline void write_pack(const std::string& path, const PackRecipe& recipe, const TestKey& key) {
  write_zip(path, pack_entries(recipe, key));
}

inline Json pack_card(const std::string& question, Json fields = Json::object()) {
  Json c = {{"type", "standard"}, {"question", question}, {"reponse", "r"}};
  for (auto& [k, v] : fields.items()) c[k] = v;
  return c;
}

}  // namespace korvane::testing
