#pragma once

// The pack file: a ZIP archive read with libzip, never trusted. Opening it checks every entry's
// name and kind; an entry is read by counting the bytes as they inflate, up to a cap, so that
// neither a lying header nor a compression bomb gets further than the cap. Nothing is ever
// extracted under an entry's name.

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/storage/fiche.h"

namespace korvane::packs {

inline constexpr std::string_view MANIFEST = "manifest.json";
inline constexpr std::string_view SIGNATURE = "manifest.sig";
inline constexpr std::int64_t MAX_MANIFEST_BYTES = std::int64_t(1) << 20;
inline constexpr std::int64_t MAX_SIGNATURE_BYTES = 4096;
inline constexpr std::int64_t MAX_PACK_JSON_BYTES = std::int64_t(256) << 20;
inline constexpr std::int64_t MAX_ENTRIES = 100000;
// What a real pack holds, and well beyond: a pack.json that asks for more is refused while it is
// read, before its records take the memory it asks for.
inline constexpr std::int64_t MAX_PACK_CARDS = 200000;
inline constexpr std::int64_t MAX_PACK_VALUES = 10000000;
// The objects and lists around a card in pack.json: the file's object, "modules", the module's list.
inline constexpr int PACK_CARD_LEVELS_ABOVE = 3;

// A pack file that cannot be trusted; the text says why, in French.
class PackError : public Error {
 public:
  using Error::Error;
};

// A signature that does not hold under the key the program trusts: another key signed the pack,
// or its manifest was changed after signing.
class SignatureError : public PackError {
 public:
  using PackError::PackError;
};

using Sink = std::function<void(const char* data, size_t size)>;

class PackReader {
 public:
  // Opens `path` and checks every entry: a refusal throws PackError.
  explicit PackReader(const std::string& path);
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;
  ~PackReader();

  const std::string& path() const { return path_; }
  // The entry names, in the archive's order.
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const;

  // Streams the entry's inflated bytes to `sink`; more than `cap` bytes, or a damaged entry,
  // throws PackError. Returns the number of bytes read. `digested`: the caller checks the bytes
  // against a SHA-256 of its own, so a stored entry is read as it lies in the file, without the
  // CRC pass that would only repeat that check.
  std::int64_t stream(std::string_view name, std::int64_t cap, const Sink& sink, bool digested = false) const;
  std::string read(std::string_view name, std::int64_t cap) const;

 private:
  std::string path_;
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip_;
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> index_;
};

// A manifest whose signature holds under `key_b64` (the raw Ed25519 key in Base64), whose
// identifier is valid and whose "fichiers" list every other entry of the archive and nothing
// else. Throws PackError.
Json verified_manifest(const PackReader& reader, const std::string& key_b64);

// The entry as its manifest record says it is (size and SHA-256), at most `cap` bytes.
std::string read_listed(const PackReader& reader, const Json& manifest, std::string_view name,
                        std::int64_t cap);

// A count as the refusals write it, its digits in groups of three as every count of the program
// ("200 000", a narrow no-break space between the groups).
std::string grouped_digits(std::int64_t n);

struct PackBounds {
  std::int64_t values = MAX_PACK_VALUES;
  std::int64_t cards = MAX_PACK_CARDS;
};
// pack.json as a record, read within MAX_JSON_DEPTH levels and the bounds; the format beyond that
// is the caller's to check. Throws PackError.
Json read_pack_json(std::string_view bytes, const PackBounds& bounds = {});

// pack.json checked against the manifest: the format, modules named as the manifest names them,
// each parent present, no empty or favourites module, no repeated uid. Throws PackError.
Json parse_pack_json(std::string_view bytes, const Json& manifest);

// Everything checked, every listed entry read once: the manifest. `progress` gets (bytes done,
// bytes in all). Throws PackError.
Json check_pack(const PackReader& reader, const std::string& key_b64,
                const std::function<void(std::int64_t, std::int64_t)>& progress = {});

// True for an identifier made of [a-z0-9][a-z0-9_-]{0,63}.
bool valid_pack_id(std::string_view id);

}  // namespace korvane::packs
