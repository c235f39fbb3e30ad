#pragma once

// The installed content packs: checking and installing a pack file, merging the packs' modules
// into the state as read-only modules with the student's progress, keeping that progress in
// "packs_progression.json", and serving the packs' pictures by "pack://" name.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/card_fields.h"
#include "core/storage/fiche.h"

namespace korvane {
class AppState;
}

namespace korvane::packs {

class PackReader;

inline constexpr const char* PROGRESS_FILE = "packs_progression.json";
inline constexpr const char* PACKS_DIR = "packs";
inline constexpr size_t PACK_IMAGE_CACHE = 64;
// What the student did with a pack card; everything else of the card comes from the pack.
inline constexpr std::array<const char*, 11> PROGRESS_FIELDS = {
    card::key::INTERVAL, card::key::REPETITION, card::key::EASE,   card::key::DUE_DATE,
    card::key::FSRS,     card::key::REVLOG,     card::key::LAPSES, card::key::LEECH,
    card::key::FAVORI,   card::key::HORS_SRS,   card::key::LEARN};
inline constexpr const char* INSTALL_REFUSED =
    "Ce pack Sollvanta est abîmé ou a été modifié\u00a0: il n'a pas été installé.";
inline constexpr const char* FOREIGN_SIGNATURE =
    "Ce pack n'est pas signé par la clé attendue\u00a0: il n'a pas été installé.";

// A checked copy waiting in the packs folder under a temporary name.
struct PendingInstall {
  std::string id;
  std::string temp_path;
  Json manifest;
};

struct PackLibraryOptions {
  std::string data_dir;     // holds "packs" (installed) and the progress file
  std::string shipped_dir;  // the program folder's "packs"
  std::string key_b64;
  // Names a pack file that was skipped, and why.
  std::function<void(const std::string&)> journal;
  // Called on the GUI thread whenever the pictures' cache empties (the card pictures' own cache).
  std::function<void()> pictures_changed;
};

// A uid for a pack card that has none: the same at every start for the same place in the pack.
std::string stable_uid(std::string_view id, std::string_view module, size_t position);

class PackLibrary {
 public:
  explicit PackLibrary(PackLibraryOptions options);
  ~PackLibrary();
  PackLibrary(const PackLibrary&) = delete;
  PackLibrary& operator=(const PackLibrary&) = delete;

  void set_key(std::string key_b64);
  // The packs the last load opened whose signature does not hold under `key_b64`: what saving that
  // key would hide from the next start on. Each by its title (its id when it has none), in the
  // order of their ids. Never throws: a file that no longer reads counts as not opened.
  std::vector<std::string> closed_by_key(const std::string& key_b64) const;

  // The signed manifest of a pack file, before anything is installed; none for a pack without a
  // signature (an open pack). Throws korvane::Error (INSTALL_REFUSED and the reason).
  std::optional<Json> signed_manifest(const std::string& path) const;

  // On a worker: copies the file into the packs folder under a temporary name and checks that
  // copy in full. Throws korvane::Error (INSTALL_REFUSED and the reason) and leaves nothing behind.
  PendingInstall install(const std::string& path,
                         const std::function<void(std::int64_t, std::int64_t)>& progress = {}) const;
  // On the GUI thread: the copy becomes "<id>.korvane", once that pack's reader is closed.
  // Returns the installed path; throws korvane::Error when the rename fails (the copy is removed).
  std::string finish_install(const PendingInstall& pending);

  // Never throws nor shows anything: a pack file that fails is skipped and named in the journal.
  void load_into(AppState& st);
  // Writes the progress of every pack card of `st`; throws korvane::Error when writing fails.
  void save_progress(AppState& st);
  // pack id -> {"manifest", "path", "etat"} as the last load left it.
  Json status() const { return status_; }
  // The bytes of a listed "images/" entry of a loaded pack, checked; else empty. Any thread.
  QByteArray image_bytes(const QString& name);
  // Fills the state's hooks: progress saving and the status table.
  void attach(AppState& st);

  std::string progress_file() const;
  std::string installed_dir() const;

 private:
  struct Loaded;
  void ensure_progress();
  void forget_pictures();

  PackLibraryOptions options_;
  Json status_ = Json::object();
  Json progress_ = Json::object();
  // Where each uid's record sits in progress_: a JSON object looks its keys up one by one.
  std::unordered_map<std::string, size_t> progress_at_;
  bool progress_read_ = false;
  const Json* stored_progress(const std::string& uid) const;
  void store_progress(const std::string& uid, Json record);

  mutable std::mutex mutex_;  // guards loaded_ and cache_
  std::map<std::string, std::unique_ptr<Loaded>, std::less<>> loaded_;
  std::list<std::pair<QString, QByteArray>> cache_;
};

}  // namespace korvane::packs
