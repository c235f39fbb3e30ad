#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// Number of daily automatic archives kept when the setting says nothing usable.
inline constexpr int AUTO_KEEP = 14;

// "Sollvanta_sauvegarde_YYYY-MM-DD.zip", the proposed name of a full backup.
std::string default_backup_name(const std::string& today);
// "fiches_YYYY-MM-DD.zip", the day's automatic archive.
std::string auto_archive_name(const std::string& day);

// The "auto_backup_keep" setting as a number of archives to keep. It is written by hand or by
// older versions too, so anything that is not a whole number of at least one (text, a fraction,
// zero, a negative number) gives AUTO_KEEP: no value ever leads to deleting every archive.
int auto_backup_keep(const Json& config);

// The automatic archives among the given file names that fall beyond the keep newest ones, oldest
// first. Other files of the folder are never named. keep below one counts as one.
std::vector<std::string> archives_to_delete(const std::vector<std::string>& names, int keep);

// The status line of a backup job ("40 / 1234 fichier(s)").
std::string backup_progress_status(int64_t done, int64_t total);

// A count of an archive's record as a text shows it, its word agreeing: "1 image", "12 fiches",
// "1 234 fiches". A record may come from anyone's archive: a count that is missing, negative or
// no whole number counts as `absent`, or shows as unknown without it ("? images").
std::string archive_count(const Json& record, const char* key, std::u16string_view one,
                          std::optional<long long> absent = std::nullopt);

// The report of a finished full backup, from the record of the archive writer.
std::string full_backup_done_text(const Json& result, const std::string& path);
// The question before a restore, from the archive's manifest.
std::string restore_confirm_text(const Json& manifest);
// `texts_cut`: the card texts the restored cards file has cut to a card's bound.
std::string restore_done_text(const std::string& safety_folder, long long texts_cut = 0);

// An error text as stored in "auto_backup_error": its first 300 characters.
std::string auto_backup_error_text(const std::string& message);

}  // namespace korvane
