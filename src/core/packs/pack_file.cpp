#include "core/packs/pack_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "core/ai/settings.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "core/storage/signature.h"
#include "core/storage/zip_errors.h"
#include "core/text/french.h"

namespace korvane::packs {
namespace {

constexpr size_t BLOCK = size_t(1) << 20;
constexpr size_t SMALL_BLOCK = size_t(64) << 10;

void close_zip(zip_t* z) {
  if (z) zip_discard(z);
}

[[noreturn]] void refuse(const std::string& why) {
  throw PackError(why);
}

// A name that could mean something else than one entry of this archive on some system.
bool unsafe_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

const std::string* text_at(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

bool is_hex64(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// How far a record read from a pack may go. A pack.json's cards are the entries of the lists of
// "modules", under PACK_CARD_LEVELS_ABOVE levels: root object, "modules", the module's list.
struct Bounds {
  size_t values = size_t(MAX_PACK_VALUES);
  size_t cards = std::numeric_limits<size_t>::max();
};
// A card lies at least as deep here as in the cards file: a card read within MAX_JSON_DEPTH, once
// copied among the student's own, leaves the cards file readable.
static_assert(PACK_CARD_LEVELS_ABOVE >= CARD_LEVELS_ABOVE);

// Builds the same record as Json::parse, keys in the order they come and a repeated key's last
// value in its first place, but finds a key of a large object through an index: an ordered
// object looks each new key up one by one, which for the manifest's thousands of files is
// millions of comparisons. It stops at the first value past its bounds, naming the bound in
// `refusal`: the parser's own loop is flat, so no depth reaches the stack here.
class RecordBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit RecordBuilder(const char* what, Bounds bounds = {}) : what_(what), bounds_(bounds) {}
  Json root;
  std::string refusal;

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  static constexpr size_t INDEX_FROM = 16;
  struct Level {
    Json* value;
    std::unordered_map<std::string, size_t> index;  // key -> place, once the object is large
    bool modules = false;                           // the root's "modules"
    bool cards = false;                             // a list of "modules": its entries are cards
  };

  bool refuse_with(std::string why) {
    refusal = std::string(what_) + " " + std::move(why);
    return false;
  }
  // Counts the value about to be put in and says whether it stays within the bounds.
  bool admit() {
    if (++values_ > bounds_.values)
      return refuse_with("contient trop de valeurs (plus de " + grouped_digits(std::int64_t(bounds_.values)) +
                         ").");
    if (!levels_.empty() && levels_.back().cards && ++cards_ > bounds_.cards)
      return refuse_with("contient trop de fiches (plus de " + grouped_digits(std::int64_t(bounds_.cards)) +
                         ").");
    return true;
  }

  // Where the next value goes: the root, the end of an array, or the object's slot for key_.
  Json& slot() {
    if (levels_.empty()) return root;
    Level& top = levels_.back();
    if (top.value->is_array()) return top.value->emplace_back();
    // The object's records as the vector they are kept in, reached by position.
    auto& entries = static_cast<Json::object_t::Container&>(top.value->get_ref<Json::object_t&>());
    if (entries.size() < INDEX_FROM) {
      for (auto& [k, v] : entries)
        if (k == key_) return v;
    } else {
      if (top.index.empty())
        for (size_t i = 0; i < entries.size(); ++i) top.index.emplace(entries[i].first, i);
      auto [at, fresh] = top.index.try_emplace(key_, entries.size());
      if (!fresh) return entries[at->second].second;
    }
    entries.emplace_back(std::move(key_), nullptr);
    return entries.back().second;
  }
  bool put(Json v) {
    if (!admit()) return false;
    slot() = std::move(v);
    return true;
  }
  bool open(Json v) {
    if (levels_.size() >= size_t(MAX_JSON_DEPTH))
      return refuse_with("a plus de " + grouped_digits(MAX_JSON_DEPTH) + " niveaux imbriqués.");
    if (!admit()) return false;
    const bool modules = levels_.size() == 1 && key_ == "modules";
    const bool cards = levels_.size() == PACK_CARD_LEVELS_ABOVE - 1 && levels_.back().modules && v.is_array();
    Json& at = slot();
    at = std::move(v);
    levels_.push_back({&at, {}, modules, cards});
    return true;
  }
  bool close() {
    levels_.pop_back();
    return true;
  }

  const char* what_;
  Bounds bounds_;
  size_t values_ = 0;
  size_t cards_ = 0;
  std::string key_;
  std::vector<Level> levels_;
};

Json parse_object(std::string_view bytes, const char* what, Bounds bounds = {}) {
  RecordBuilder builder(what, bounds);
  const bool read = Json::sax_parse(bytes.begin(), bytes.end(), &builder);
  if (!builder.refusal.empty()) refuse(builder.refusal);
  if (!read || !builder.root.is_object()) refuse(std::string(what) + " illisible.");
  return std::move(builder.root);
}

}  // namespace

bool valid_pack_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  const auto lower_digit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!lower_digit(id.front())) return false;
  return std::all_of(id.begin(), id.end(), [&](char c) { return lower_digit(c) || c == '_' || c == '-'; });
}

PackReader::PackReader(const std::string& path) : path_(path), zip_(nullptr, &close_zip) {
  int err = 0;
  zip_.reset(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!zip_) {
    refuse("archive illisible (" + zip_error_text(err) + ").");
  }
  zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
  if (count < 0 || count > MAX_ENTRIES) refuse("trop d'entrées dans l'archive.");
  names_.reserve(size_t(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      refuse("entrée illisible.");
    std::string name = st.name;
    if (unsafe_name(name)) refuse("nom d'entrée refusé\u00a0: " + name);
    if (!index_.insert(name).second) refuse("entrée en double\u00a0: " + name);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      refuse("entrée chiffrée\u00a0: " + name);
    if (!(st.valid & ZIP_STAT_COMP_METHOD) ||
        (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
      refuse("méthode de compression refusée\u00a0: " + name);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip_.get(), zip_uint64_t(i), 0, &opsys, &attributes) != 0)
      refuse("entrée illisible\u00a0: " + name);
    if (opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
      refuse("lien refusé\u00a0: " + name);
    names_.push_back(std::move(name));
  }
}

PackReader::~PackReader() = default;

bool PackReader::has(std::string_view name) const {
  return index_.find(name) != index_.end();
}

std::int64_t PackReader::stream(std::string_view name, std::int64_t cap, const Sink& sink,
                                bool digested) const {
  zip_int64_t index = zip_name_locate(zip_.get(), std::string(name).c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) refuse("entrée absente\u00a0: " + std::string(name));
  zip_stat_t st;
  zip_stat_init(&st);
  const bool known = zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &st) == 0;
  // Left uninitialised and sized to what the entry says it holds (one byte more, to see its end),
  // within bounds a lying header cannot move far: a thousand small pictures must not each clear
  // a full block.
  const size_t size = known && (st.valid & ZIP_STAT_SIZE)
                          ? size_t(std::clamp<zip_uint64_t>(st.size + 1, SMALL_BLOCK, BLOCK))
                          : BLOCK;
  std::unique_ptr<char[]> block(new char[size]);
  std::int64_t total = 0;
  // Reads until `read` gives nothing more; one byte more than the cap may hold is asked for, so
  // that going past it is seen.
  const auto drain = [&](auto&& read) {
    while (true) {
      std::int64_t room = std::min<std::int64_t>(std::int64_t(size), cap - total + 1);
      zip_int64_t got = read(block.get(), zip_uint64_t(room));
      if (got < 0) refuse("entrée abîmée\u00a0: " + std::string(name));
      if (got == 0) break;
      total += got;
      if (total > cap) refuse("entrée trop grande\u00a0: " + std::string(name));
      sink(block.get(), size_t(got));
    }
  };

  const bool stored = known && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
                      (st.valid & ZIP_STAT_SIZE) && st.size >= 2;
  if (digested && stored) {
    // libzip runs a CRC over any stored entry read whole, and only then; read as two ranges the
    // bytes go straight from the file to the digest.
    const std::pair<zip_uint64_t, zip_int64_t> ranges[] = {{0, zip_int64_t(st.size - 1)}, {st.size - 1, 1}};
    for (const auto& [start, length] : ranges) {
      std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> part(
          zip_source_zip(zip_.get(), zip_.get(), zip_uint64_t(index), 0, start, length), &zip_source_free);
      if (!part || zip_source_open(part.get()) != 0) refuse("entrée illisible\u00a0: " + std::string(name));
      try {
        drain([&](void* data, zip_uint64_t n) { return zip_source_read(part.get(), data, n); });
      } catch (...) {
        zip_source_close(part.get());
        throw;
      }
      zip_source_close(part.get());
    }
    return total;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip_.get(), zip_uint64_t(index), 0),
                                                         &zip_fclose);
  if (!file) refuse("entrée illisible\u00a0: " + std::string(name));
  drain([&](void* data, zip_uint64_t n) { return zip_fread(file.get(), data, n); });
  return total;
}

std::string PackReader::read(std::string_view name, std::int64_t cap) const {
  std::string out;
  stream(name, cap, [&](const char* data, size_t size) { out.append(data, size); });
  return out;
}

Json verified_manifest(const PackReader& reader, const std::string& key_b64) {
  if (!reader.has(MANIFEST) || !reader.has(SIGNATURE)) refuse("pack non signé.");
  auto key = strict_base64(key_b64);
  if (!key || key->size() != 32) refuse("aucune clé valide pour vérifier les packs.");
  auto sig = strict_base64(reader.read(SIGNATURE, MAX_SIGNATURE_BYTES));
  if (!sig || sig->size() != 64) refuse("signature illisible.");
  std::string bytes = reader.read(MANIFEST, MAX_MANIFEST_BYTES);
  if (!ed25519_verify(*key, bytes, *sig)) throw SignatureError("signature invalide.");
  Json manifest = parse_object(bytes, "manifest.json");

  const std::string* id = text_at(manifest, "id");
  if (!id || !valid_pack_id(*id)) refuse("identifiant de pack invalide.");
  auto modules = manifest.find("modules");
  if (modules == manifest.end() || !modules->is_array()) refuse("liste des modules absente.");
  for (const Json& m : *modules)
    if (!m.is_string()) refuse("nom de module invalide.");
  auto files = manifest.find("fichiers");
  if (files == manifest.end() || !files->is_object()) refuse("liste des fichiers absente.");
  for (const auto& [name, record] : files->items()) {
    if (name == MANIFEST || name == SIGNATURE) refuse("entrée listée à tort\u00a0: " + name);
    const std::string* sha = record.is_object() ? text_at(record, "sha256") : nullptr;
    auto size = record.is_object() ? record.find("taille") : record.end();
    if (!sha || !is_hex64(*sha) || size == record.end() || !size->is_number_integer() ||
        size->get<std::int64_t>() < 0)
      refuse("fiche d'entrée invalide\u00a0: " + name);
    if (!reader.has(name)) refuse("entrée manquante\u00a0: " + name);
  }
  std::set<std::string_view> listed;
  for (const auto& entry : files->items()) listed.insert(entry.key());
  for (const std::string& name : reader.names())
    if (name != MANIFEST && name != SIGNATURE && !listed.contains(name))
      refuse("entrée non listée\u00a0: " + name);
  if (!files->contains(PACK_JSON)) refuse("pack.json absent.");
  return manifest;
}

namespace {

// Streams a listed entry to `sink` and checks it against its record: size and SHA-256.
void stream_listed(const PackReader& reader, const Json& manifest, std::string_view name, std::int64_t cap,
                   const Sink& sink) {
  const Json& files = manifest.at("fichiers");
  auto record = files.find(std::string(name));
  if (record == files.end()) refuse("entrée non listée\u00a0: " + std::string(name));
  std::int64_t size = record->at("taille").get<std::int64_t>();
  if (size > cap) refuse("entrée trop grande\u00a0: " + std::string(name));
  Sha256 sha;
  std::int64_t got = reader.stream(
      name, size,
      [&](const char* data, size_t n) {
        sha.add(data, n);
        if (sink) sink(data, n);
      },
      true);
  if (got != size || sha.hex() != record->at("sha256").get_ref<const std::string&>())
    refuse("entrée modifiée\u00a0: " + std::string(name));
}

}  // namespace

std::string read_listed(const PackReader& reader, const Json& manifest, std::string_view name,
                        std::int64_t cap) {
  std::string out;
  stream_listed(reader, manifest, name, cap, [&](const char* data, size_t n) { out.append(data, n); });
  return out;
}

std::string grouped_digits(std::int64_t n) {
  return fr::number(n).toStdString();
}

Json read_pack_json(std::string_view bytes, const PackBounds& bounds) {
  return parse_object(bytes, "pack.json", {.values = size_t(bounds.values), .cards = size_t(bounds.cards)});
}

Json parse_pack_json(std::string_view bytes, const Json& manifest) {
  Json pack = read_pack_json(bytes);
  auto modules = pack.find("modules");
  if (!pack.contains("format") || modules == pack.end() || !modules->is_object())
    refuse("pack.json n'a pas le format attendu.");
  auto meta = pack.find("meta");
  if (meta != pack.end() && !meta->is_object()) refuse("pack.json n'a pas le format attendu.");

  std::vector<std::string> listed;
  for (const Json& m : manifest.at("modules")) listed.push_back(m.get<std::string>());
  std::vector<std::string> named;
  for (const auto& [name, cards] : modules->items()) named.push_back(name);
  std::sort(listed.begin(), listed.end());
  std::sort(named.begin(), named.end());
  if (std::adjacent_find(listed.begin(), listed.end()) != listed.end() || listed != named)
    refuse("les modules du manifeste ne sont pas ceux de pack.json.");

  std::set<std::string, std::less<>> uids;
  for (const auto& [name, cards] : modules->items()) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    if (trimmed.empty() || name == FAV_KEY) refuse("nom de module refusé\u00a0: « " + name + " ».");
    std::string parent = parent_of(name);
    if (!parent.empty() && !modules->contains(parent)) refuse("sous-module sans son parent : " + name);
    if (!cards.is_array()) refuse("pack.json n'a pas le format attendu.");
    for (const Json& card : cards) {
      if (!card.is_object()) refuse("pack.json n'a pas le format attendu.");
      const std::string* uid = text_at(card, card::UID.key);
      if (uid && !uid->empty() && !uids.insert(*uid).second)
        refuse("identifiant de fiche en double\u00a0: " + *uid);
    }
  }
  return pack;
}

Json check_pack(const PackReader& reader, const std::string& key_b64,
                const std::function<void(std::int64_t, std::int64_t)>& progress) {
  Json manifest = verified_manifest(reader, key_b64);
  const Json& files = manifest.at("fichiers");
  std::int64_t total = 0, done = 0;
  for (const auto& [name, record] : files.items()) total += record.at("taille").get<std::int64_t>();
  if (progress) progress(0, total);
  for (const auto& [name, record] : files.items()) {
    if (name == PACK_JSON) {
      parse_pack_json(read_listed(reader, manifest, name, MAX_PACK_JSON_BYTES), manifest);
    } else {
      // Pictures and any other file are only digested, never kept whole.
      stream_listed(reader, manifest, name, MAX_PACK_IMAGE_BYTES, {});
    }
    done += record.at("taille").get<std::int64_t>();
    if (progress) progress(done, total);
  }
  return manifest;
}

}  // namespace korvane::packs
