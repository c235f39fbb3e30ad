#pragma once

// Backup archives of the student's data: the full archive written on request, the daily archive
// beside its image mirror, their description, and the restore. Files only: nothing here reads the
// state held in memory, so every function may run on a worker thread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/storage/fiche.h"

namespace korvane {

// The data files a backup carries, in the order of the archive.
inline constexpr std::array<const char*, 6> BACKUP_FILES = {"modules_fiches.json",       "config_app.json",
                                                            "historique_revisions.json", "tasks.json",
                                                            "packs_progression.json",    "mes_cours.json"};
inline constexpr const char* BACKUP_MANIFEST = "korvane_sauvegarde.json";
inline constexpr const char* BACKUP_FORMAT = "korvane-sauvegarde";
inline constexpr const char* AUTO_PREFIX = "fiches_";
inline constexpr const char* BACKUP_IMAGES = "images_stockees";
inline constexpr const char* AUTO_FOLDER_NAME = "Sollvanta_sauvegardes";
// No entry of an archive is restored beyond this size, and no archive beyond this total.
inline constexpr std::uint64_t RESTORE_ENTRY_MAX = std::uint64_t(1) << 30;
inline constexpr std::uint64_t RESTORE_TOTAL_MAX = std::uint64_t(4) << 30;
// A student's backup holds the data files and their pictures: a few thousand, tens of thousands for
// the largest collections. An archive (with the image mirror beside it) of more entries is no
// backup of ours, and restoring it would leave its files in the image folder for good: it is
// refused before anything is written. Ten times the largest real collection, as for packs.
inline constexpr std::uint64_t RESTORE_ENTRIES_MAX = 100000;

// The refusal of a file that is not a backup: callers show its message as it is.
class NotABackup : public Error {
 public:
  NotABackup() : Error("Ce fichier n'est pas une sauvegarde Sollvanta.") {}
};

// Where the data live: the data folder and its image folder.
struct BackupFolders {
  std::string data_dir;
  std::string images_dir;
  static BackupFolders current();
};

using BackupProgress = std::function<void(long long done, long long total)>;

// What a restore may write: per entry and in all (both also held while the bytes stream out, against
// an archive that lies about its sizes), how many entries it may hold, and the room left on the data folder's
// disk (nothing when it cannot be told; by default the file system is asked).
struct RestoreLimits {
  std::uint64_t entry_max = RESTORE_ENTRY_MAX;
  std::uint64_t total_max = RESTORE_TOTAL_MAX;
  std::uint64_t entries_max = RESTORE_ENTRIES_MAX;
  std::function<std::optional<std::uint64_t>(const std::string& folder)> free_space;
};

// The full archive at dest (written as dest + ".tmp", then renamed): {"fiches", "images", "taille"}.
Json backup_create(const std::string& dest, const BackupProgress& progress,
                   const BackupFolders& folders = BackupFolders::current());

// The manifest of a backup archive, every member as stored. Throws NotABackup.
Json backup_read_info(const std::string& path);

// What a restore did: the safety copy's folder, and how many card texts beyond a card's bound the
// restored cards file has cut (the archive keeps them whole).
struct RestoreDone {
  std::string safety;
  long long texts_cut = 0;
};

// Restores an archive (and the image mirror beside it) into the data folder. All or nothing: the archive's
// data files are read by the program's own readers and everything is unpacked into a scratch folder beside
// the data before anything takes its place, and any failure leaves the data folder as it was. Throws
// NotABackup for a file that is not a backup, and Error with a French message (saying that nothing changed)
// for any other failure.
RestoreDone backup_restore(const std::string& path, const BackupProgress& progress,
                           const BackupFolders& folders = BackupFolders::current(),
                           const RestoreLimits& limits = {});

// The daily archives of a folder, newest first; empty when it cannot be listed.
std::vector<std::string> auto_list(const std::string& folder);

// The day's archive into folder beside its image mirror, then the rotation down to keep archives:
// {"fiches", "images_copiees", "chemin"}. Throws Error with a French message for its refusals.
Json auto_create(const std::string& folder, int keep,
                 const BackupFolders& folders = BackupFolders::current());

// The default backup folder of the program's own data folder: home/Documents/Sollvanta_sauvegardes,
// or home/Sollvanta_sauvegardes.
std::string default_auto_dir(const std::string& home);
// The default backup folder of any other data folder: a folder of its own beside it,
// "<name>_sauvegardes", holding "Sollvanta_sauvegardes" as every backup folder does (so that
// choosing either of the two as the backup folder comes to the same). Two data folders never
// write the same daily archive, nor find each other's.
std::string own_auto_dir(const std::string& data_dir);
// The default backup folder of the data folder in use.
std::string default_auto_dir();

// True when folder is the data folder or lies inside it, compared on canonical paths.
bool inside_folder(const std::string& folder, const std::string& data_dir);

// The card count rule: the sum of the lengths of the members that are lists; 0 for anything else.
long long count_cards(const Json& collection);

}  // namespace korvane
