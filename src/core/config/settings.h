#pragma once

// The configuration keys the interface reads, each declared once with its default and the lenient
// rule it is read by (core/storage/values). A window reads `settings::ANIMATIONS.read(config)` and
// writes `config[settings::ANIMATIONS.key]`, so a key is spelled in one place only.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::settings {

// Every key a `Setting` was made for, in the order they were made.
const std::vector<std::string_view>& keys();

namespace detail {
void declare(std::string_view key);
}  // namespace detail

template <class T>
struct Setting {
  using Reader = T (*)(const Json& config, std::string_view key, const T& fallback);

  Setting(const char* key_, T fallback_, Reader reader_)
      : key(key_), fallback(std::move(fallback_)), reader(reader_) {
    detail::declare(key);
  }

  T read(const Json& config) const { return reader(config, key, fallback); }

  const char* key;
  T fallback;
  Reader reader;
};

// ---- review
extern const Setting<QString> SHORTCUT_NAME;       // label of the key that turns the card
extern const Setting<QString> NEXT_SHORTCUT_NAME;  // label of the key that shows the next card
extern const Setting<Json> SHORTCUT;               // key sequence that turns the card
extern const Setting<Json> NEXT_SHORTCUT;          // key sequence that shows the next card
extern const Setting<QString> TRAD_MODE;           // "fr", or "both" languages shown
extern const Setting<bool> TRADUIRE;               // translation shown
extern const Setting<bool> REVIEW_DRAFT;           // draft field shown (on until switched off)
extern const Setting<bool> PAUSE_HINT;             // hint about pausing (off only when false)
extern const Setting<int> AHEAD_DAYS;              // days of a session ahead, 1..60 (3 when unreadable)

// ---- companions
extern const Setting<bool> STUDY_CAT;              // the cat beside the card (off only when false)
extern const Setting<std::string> STUDY_CAT_SIZE;  // "petit", "moyen", "grand" or "auto"
extern const Setting<std::string> PET_RELEASE;     // day the pet arrives; empty gives the built-in day
extern const Setting<bool> CHIBI_ON;               // the floating companion on the pages
extern const Setting<bool> CHIBI_REVIEW;           // its reactions during reviews

// ---- display
extern const Setting<std::string> THEME;
extern const Setting<bool> ANIMATIONS;
extern const Setting<std::string> BACKDROP;
extern const Setting<bool> SHOW_SKY;
extern const Setting<std::string> SKY_MODE;  // "anime" or "eco"
extern const Setting<bool> SKY_LAG_ASKED;

// ---- module preview
extern const Setting<bool> MODULE_VIEW_IMAGES;     // card images shown in the preview
extern const Setting<std::string> OCCLUSION_MODE;  // mask editor review mode, "one" or "all"

// ---- dashboard layout
extern const Setting<bool> SIDEBAR_PINNED;
extern const Setting<Json> SIDEBAR_SECTIONS_HIDDEN;  // the folded section headers, a list
extern const Setting<Json> SAVE_SHORTCUT;            // key sequence that saves the "Nouvelle fiche" form
extern const Setting<Json> MODULE_FOLDERS;           // course folders inside modules; always a map
// Rows shown: TABLE_ROWS (6) when not a whole number, never below TABLE_ROWS_MIN (3).
extern const Setting<int> TABLE_ROWS;
extern const Setting<bool> TABLE_HIDDEN;
extern const Setting<bool> TABLE_EXPANDED;
// Height of the "Nouvelle fiche" panel: numbers cut toward zero, texts only as whole numbers,
// anything else 0, never below 0; 0 is the full height.
extern const Setting<int> FORM_HEIGHT;
extern const Setting<bool> FORM_SYNC;  // the panel's bottom follows the card table's

// ---- automatic backups
extern const Setting<bool> AUTO_BACKUP;
extern const Setting<std::string> AUTO_BACKUP_DIR;   // empty gives the default folder
extern const Setting<std::string> LAST_AUTO_BACKUP;  // "YYYY-MM-DD" of the last one
extern const Setting<std::string> DRIVE_URL;         // download page of the Google Drive application

// ---- music
extern const Setting<std::string> MUSIC;  // the chosen track; absent: the default one, another kind: none
extern const Setting<int> MUSIC_VOLUME;   // 0..100, 70 when none can be read
extern const Setting<bool> MUSIC_REVIEW;  // the music goes on during reviews
extern const Setting<bool> SFX;           // success sounds
extern const Setting<std::string> MUSIC_LAST;  // the track last chosen; empty when none

// ---- tools
// The floating stopwatch's record (durations, tab, mode, place); always a map when read.
extern const Setting<Json> CHRONO;

// ---- content packs
extern const Setting<std::string> SERVER_URL;  // the maker's server, https (or http to 127.0.0.1)
extern const Setting<std::string> PACK_KEY;    // the key packs are signed with (Ed25519, Base64)
extern const Setting<std::string> UPDATE_KEY;  // the key update announcements are signed with

}  // namespace korvane::settings
