/*
 * Opens pack files from a shipped and an installed folder, verifies each against the configured
 * key and turns their cards into state cards overlaid with stored progress. An install goes in two
 * steps: a checked temporary copy, then a rename into place, after which load_into must run for
 * the pack to appear. load_into rebuilds everything and keeps the readers open in loaded_, from
 * which image_bytes serves pictures. Progress is read from disk once, lives in progress_, and is
 * refreshed from the cards by save_progress. mutex_ covers only loaded_ and cache_; status_ and
 * progress_ are used without it.
 */
#include "core/packs/library.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "core/ai/settings.h"
#include "core/error.h"
#include "core/packs/pack_file.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/imagerefs.h"
#include "core/storage/jsonio.h"
#include "core/storage/occlusion.h"
#include "core/storage/record.h"
#include "core/storage/signature.h"
#include "core/storage/values.h"
#include "core/text/text_bound.h"

namespace korvane::packs {
namespace fs = std::filesystem;

struct PackLibrary::Loaded {
  std::string path;
  Json manifest;
  std::unique_ptr<PackReader> reader;
};

namespace {

// A verified pack between the two passes of load_into. Replacing one under the same id also closes
// the earlier copy's reader.
struct Found {
  std::string path;
  Json manifest;
  std::unique_ptr<PackReader> reader;
};

// Sorted because a directory lists its files in no fixed order, and load_into lets the last file
// with a given id win. A folder that can't be opened gives an empty list.
std::vector<std::string> pack_files(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (dir.empty()) return out;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == PACK_EXT && it->is_regular_file(ec)) out.push_back(p.string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A pack card as the state holds it: the pack's content, the student's progress, read-only.
FicheRef pack_card(const Json& source, const std::string& id, const std::string& module, size_t position,
                   const std::string& today, const std::function<const Json*(const std::string&)>& progress) {
  Fiche card = source;
  // The reset comes before the stored record is laid over the card, so a field the record lacks
  // keeps a new card's value.
  reset_progress(card, today);
  for (const char* key : {card::FAVORI.key, card::HORS_SRS.key, card::LEARN.key}) card.erase(key);
  auto uid = card.find(card::UID.key);
  if (uid == card.end() || !uid->is_string() || uid->get_ref<const std::string&>().empty())
    card::UID.write(card, stable_uid(id, module, position));
  // The uid is the key to the stored progress, so it has to be settled before this lookup.
  const Json* stored = progress(card[card::UID.key].get_ref<const std::string&>());
  if (stored && stored->is_object())
    for (const char* field : PROGRESS_FIELDS)
      if (auto v = stored->find(field); v != stored->end()) card[field] = *v;
  card::PACK.write(card, id);
  text::bound_card_texts(card);
  const std::string prefix = "pack://" + id + "/";
  _map_image_fields(card, [&](const Json& path) -> Json {
    if (!path.is_string() || path.get_ref<const std::string&>().empty()) return path;
    const std::string& name = path.get_ref<const std::string&>();
    if (name.starts_with("pack://")) return path;
    return prefix + (name.starts_with(PACK_IMAGES) ? name : std::string(PACK_IMAGES) + name);
  });
  return make_fiche(std::move(card));
}

// The records of a JSON object as the vector they are kept in, reached by position.
Json::object_t::Container& records_of(Json& object) {
  return object.get_ref<Json::object_t&>();
}
const Json::object_t::Container& records_of(const Json& object) {
  return object.get_ref<const Json::object_t&>();
}

Error refused(const PackError& e) {
  const char* head = dynamic_cast<const SignatureError*>(&e) ? FOREIGN_SIGNATURE : INSTALL_REFUSED;
  return Error(std::string(head) + "\n" + e.what());
}

}  // namespace

// Hashes the three parts joined by newlines and keeps 16 hex digits: "bio", "Cells", 0 gives the
// text "bio\nCells\n0". The position counts, so moving a card without a uid inside its pack gives
// it another uid and parts it from its stored progress.
std::string stable_uid(std::string_view id, std::string_view module, size_t position) {
  std::string key;
  key.append(id).push_back('\n');
  key.append(module).push_back('\n');
  key.append(std::to_string(position));
  return sha256_hex(key).substr(0, 16);
}

PackLibrary::PackLibrary(PackLibraryOptions options) : options_(std::move(options)) {}
// Defined here, where Loaded and PackReader are complete types, as the unique_ptrs in loaded_ need
// in order to delete them.
PackLibrary::~PackLibrary() = default;

// Packs already loaded stay open; the key counts from the next check on. Call closed_by_key before
// this, since it compares against the key held here and returns nothing when they are equal.
void PackLibrary::set_key(std::string key_b64) {
  options_.key_b64 = std::move(key_b64);
}

std::vector<std::string> PackLibrary::closed_by_key(const std::string& key_b64) const {
  std::vector<std::string> closed;
  if (key_b64 == options_.key_b64) return closed;
  for (const auto& [id, record] : status_.items()) {
    const Json& path = text::member(record, "path");
    try {
      if (path.is_string()) {
        PackReader reader(path.get<std::string>());
        // Throws when the signature does not hold, so only a pack that passes reaches the
        // continue; every other outcome falls through and is listed.
        verified_manifest(reader, key_b64);
        continue;
      }
    } catch (const std::exception&) {
    }
    const Json& title = text::member(text::member(record, "manifest"), "title");
    const QString shown =
        title.is_string() ? QString::fromStdString(title.get<std::string>()).trimmed() : QString();
    closed.push_back(shown.isEmpty() ? std::string(id) : shown.toStdString());
  }
  return closed;
}

std::optional<Json> PackLibrary::signed_manifest(const std::string& path) const {
  try {
    PackReader reader(path);
    if (!reader.has(SIGNATURE)) return std::nullopt;
    return verified_manifest(reader, options_.key_b64);
  } catch (const PackError& e) {
    throw refused(e);
  }
}

std::string PackLibrary::progress_file() const {
  return (fs::path(options_.data_dir) / PROGRESS_FILE).string();
}

std::string PackLibrary::installed_dir() const {
  return (fs::path(options_.data_dir) / PACKS_DIR).string();
}

PendingInstall PackLibrary::install(const std::string& path,
                                    const std::function<void(std::int64_t, std::int64_t)>& progress) const {
  std::error_code ec;
  fs::create_directories(installed_dir(), ec);
  // The random part keeps two installs from sharing a file, and the ".tmp" ending keeps pack_files
  // from taking a half-made copy for a pack.
  const std::string temp =
      (fs::path(installed_dir()) /
       ("installation_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString() + ".tmp"))
          .string();
  // The copy is what gets checked, so that the file installed is the very file found sound.
  try {
    copy_file_atomically(path, temp);
    // Declared outside the inner block so that it outlives the reader, which closes there before
    // the copy is handed over to be renamed.
    Json manifest;
    {
      PackReader reader(temp);
      manifest = check_pack(reader, options_.key_b64, progress);
    }
    // Braced values are evaluated left to right, so the id is copied out before the manifest is
    // moved.
    return {manifest["id"].get<std::string>(), temp, std::move(manifest)};
  } catch (const PackError& e) {
    fs::remove(temp, ec);
    throw refused(e);
  } catch (...) {
    fs::remove(temp, ec);
    throw;
  }
}

std::string PackLibrary::finish_install(const PendingInstall& pending) {
  const std::string target = (fs::path(installed_dir()) / (pending.id + std::string(PACK_EXT))).string();
  {
    // The lock ends with this block, before pictures_changed runs: the mutex is not recursive, and
    // a callback asking for a picture would block on it.
    std::lock_guard lock(mutex_);
    loaded_.erase(pending.id);  // its reader closes before the file is replaced
    cache_.clear();
  }
  std::error_code ec;
  // Replaces an earlier installed copy of the same pack. Whether or not this succeeds, the pack
  // has no reader until the next load_into.
  fs::rename(pending.temp_path, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(pending.temp_path, ignored);
    throw Error("Le pack n'a pas pu être installé\u00a0: " + ec.message());
  }
  if (options_.pictures_changed) options_.pictures_changed();
  return target;
}

void PackLibrary::ensure_progress() {
  if (progress_read_) return;
  // Set before the read, so a file that fails is not tried again and the records in memory stand
  // from then on.
  progress_read_ = true;
  auto [value, error] = load_json(progress_file(), Json::object());
  if (!error && value.is_object()) {
    progress_ = std::move(value);
    const auto& entries = records_of(progress_);
    // Positions stay valid because records are only appended or overwritten in place, never
    // removed.
    for (size_t i = 0; i < entries.size(); ++i) progress_at_.emplace(entries[i].first, i);
    return;
  }
  progress_ = Json::object();
  // Kept aside before the next save replaces it, so that nothing of it is lost for good.
  if (options_.journal)
    options_.journal("Progression des packs illisible : " + error.value_or("pas un objet"));
  backup_corrupt_file(progress_file());
}

// The pointer holds only until the next store_progress, which may grow the vector and move its
// records.
const Json* PackLibrary::stored_progress(const std::string& uid) const {
  auto at = progress_at_.find(uid);
  return at == progress_at_.end() ? nullptr : &records_of(progress_)[at->second].second;
}

void PackLibrary::store_progress(const std::string& uid, Json record) {
  auto& entries = records_of(progress_);
  // The index and the vector must grow together: with 3 records held, a new uid is given position
  // 3, which is where emplace_back then puts it.
  auto [at, fresh] = progress_at_.try_emplace(uid, entries.size());
  if (fresh)
    entries.emplace_back(uid, std::move(record));
  else
    entries[at->second].second = std::move(record);
}

void PackLibrary::forget_pictures() {
  {
    std::lock_guard lock(mutex_);
    cache_.clear();
  }
  if (options_.pictures_changed) options_.pictures_changed();
}

void PackLibrary::load_into(AppState& st) {
  // Progress made on the pack cards since the last save goes to disk before they are rebuilt.
  if (!st.pack_modules.empty()) st.flush_data(nullptr, false);
  // The previous load's modules must go first, or the clash test below would find each pack in
  // conflict with itself.
  for (const auto& [name, id] : st.pack_modules) st.data.erase(name);
  st.pack_modules.clear();
  status_ = Json::object();
  {
    std::lock_guard lock(mutex_);
    loaded_.clear();
  }
  forget_pictures();
  ensure_progress();

  const auto skip = [&](const std::string& path, const std::exception& e) {
    if (options_.journal) options_.journal("Pack ignoré : " + path + "\n" + e.what());
  };
  // Shipped first, so that an installed copy of the same pack takes its place.
  std::map<std::string, Found> found;
  for (const std::string& dir : {options_.shipped_dir, installed_dir()}) {
    for (const std::string& path : pack_files(dir)) {
      try {
        auto reader = std::make_unique<PackReader>(path);
        Json manifest = verified_manifest(*reader, options_.key_b64);
        // Copied before the manifest is moved into Found on the next line.
        std::string id = manifest["id"].get<std::string>();
        found[id] = Found{path, std::move(manifest), std::move(reader)};
      } catch (const std::exception& e) {
        skip(path, e);
      }
    }
  }

  const std::string today = st.today();
  // Shipped progress is reset to a card due on the clock's day, read once for all the cards.
  const std::string reset_day = today_str();
  const auto lookup = [this](const std::string& uid) { return stored_progress(uid); };
  for (auto& [id, pack] : found) {
    Json content;
    try {
      content = parse_pack_json(read_listed(*pack.reader, pack.manifest, PACK_JSON, MAX_PACK_JSON_BYTES),
                                pack.manifest);
    } catch (const std::exception& e) {
      skip(pack.path, e);
      continue;
    }
    Json record = {{"manifest", pack.manifest}, {"path", pack.path}, {"etat", "ok"}};
    const Json& modules = content["modules"];
    // Every module name is tested before any is added, so a pack enters whole or not at all. Packs
    // come in id order: if "a" and "b" both hold "Anatomie", "a" is loaded and "b" is marked
    // "conflit", without a reader in loaded_.
    const bool clash = std::any_of(modules.items().begin(), modules.items().end(), [&](const auto& m) {
      return st.data.contains(m.key()) || st.pack_modules.contains(m.key());
    });
    if (clash) {
      record["etat"] = "conflit";
      status_[id] = std::move(record);
      continue;
    }
    for (const auto& [name, cards] : modules.items()) {
      auto list = make_fiche_list();
      list->reserve(cards.size());
      for (size_t i = 0; i < cards.size(); ++i)
        list->push_back(pack_card(cards[i], id, name, i, reset_day, lookup));
      normalize_list(*list, today);
      st.data.set(name, std::move(list));
      st.pack_modules[name] = id;
    }
    status_[id] = std::move(record);
    std::lock_guard lock(mutex_);
    loaded_[id] =
        std::make_unique<Loaded>(Loaded{pack.path, std::move(pack.manifest), std::move(pack.reader)});
  }
}

void PackLibrary::save_progress(AppState& st) {
  // Without this, a save before the first load would write a table lacking the records already on
  // disk.
  ensure_progress();
  for (const auto& [name, id] : st.pack_modules) {
    FicheListRef list = st.data.get(name);
    if (!list) continue;
    for (const FicheRef& card : *list) {
      if (!is_card(card)) continue;
      auto uid = card->find(card::UID.key);
      if (uid == card->end() || !uid->is_string()) continue;
      // Built anew, so a field the card has lost also leaves its record. Records of packs not
      // loaded now are untouched, and their progress is still there when the pack returns.
      Json record = Json::object();
      for (const char* field : PROGRESS_FIELDS)
        if (auto v = card->find(field); v != card->end()) record[field] = *v;
      store_progress(uid->get_ref<const std::string&>(), std::move(record));
    }
  }
  // After every save of the cards: handed to the state's writer, behind them, never waited for.
  st.save_with_cards(progress_file(), progress_);
}

QByteArray PackLibrary::image_bytes(const QString& name) {
  // Held through the read as well: a reader serves one thread at a time, and finish_install can't
  // close it midway.
  std::lock_guard lock(mutex_);
  auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const auto& e) { return e.first == name; });
  if (hit != cache_.end()) {
    // Moves the hit to the front without copying it, which keeps the least recently used picture
    // at the back.
    cache_.splice(cache_.begin(), cache_, hit);
    return cache_.front().second;
  }
  QByteArray bytes;
  const std::string text = name.toStdString();
  if (text.starts_with("pack://")) {
    std::string_view rest = std::string_view(text).substr(7);
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
      auto pack = loaded_.find(rest.substr(0, slash));
      std::string_view entry = rest.substr(slash + 1);
      // Keeps requests to the pictures: "pack.json" or a bare "images/" yields no bytes.
      if (pack != loaded_.end() && entry.starts_with(PACK_IMAGES) && entry.size() > PACK_IMAGES.size()) {
        try {
          std::string data =
              read_listed(*pack->second->reader, pack->second->manifest, entry, MAX_PACK_IMAGE_BYTES);
          bytes = QByteArray(data.data(), qsizetype(data.size()));
        } catch (const std::exception&) {
          bytes.clear();  // unlisted, altered or unreadable: no picture
        }
      }
    }
  }
  // Failures are cached too, as empty bytes, so a bad picture is not read again until it drops out
  // or the cache is cleared. A 65th entry pushes out the last.
  cache_.emplace_front(name, bytes);
  if (cache_.size() > PACK_IMAGE_CACHE) cache_.pop_back();
  return bytes;
}

void PackLibrary::attach(AppState& st) {
  // Both hooks capture this, so the library must outlive any use the state makes of them.
  st.save_pack_progress = [this](AppState& s) { save_progress(s); };
  st.pack_status = [this] { return status(); };
}

}  // namespace korvane::packs
