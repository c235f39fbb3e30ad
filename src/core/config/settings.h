#pragma once

// The configuration keys the interface reads and writes, each declared once with its default and
// the lenient rule it is read by (see core/storage/setting.h). The keys of the state, the
// scheduler and the music are declared beside their folders and gathered here.

#include <QString>
#include <string>

#include "core/music/music_settings.h"
#include "core/srs/srs_settings.h"
#include "core/state/state_settings.h"
#include "core/storage/setting.h"

namespace korvane::settings {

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

// The reveal key as the review shows it: its label cut before its first " (" ("Barre Espace (space)"
// reads "Barre Espace"), the key's own name in brackets being for the settings' list only.
QString reveal_key_label(const Json& config);

// ---- records kept in the configuration, each read by its own unit's lenient rules
extern const Setting<Json> FRIENDS;        // the friends list and its identity ("amis")
extern const Setting<Json> COMPANION;      // the study companion's week record
extern const Setting<Json> MINIJEU;        // the cat game's record
extern const Setting<Json> AVATAR;         // the student's profile
extern const Setting<Json> PET;            // the cat's record
extern const Setting<Json> BADGES;         // badge id -> day earned
extern const Setting<Json> GELS;           // streak freezes in reserve
extern const Setting<Json> GEL_WEEKS;      // whole weeks of streak already rewarded
extern const Setting<Json> EXAMS;          // the exams ahead
extern const Setting<Json> GOOD_RUN;       // grades in a row without "again"
extern const Setting<Json> MESSAGES_SEEN;  // the maker's messages already shown

// ---- companions
extern const Setting<bool> STUDY_CAT;              // the cat beside the card (off only when false)
extern const Setting<std::string> STUDY_CAT_SIZE;  // "petit", "moyen", "grand" or "auto"
extern const Setting<std::string> PET_RELEASE;     // day the pet arrives; empty gives the built-in day
extern const Setting<bool> CHIBI_ON;               // the floating companion on the pages
extern const Setting<bool> CHIBI_REVIEW;           // its reactions during reviews
extern const Setting<bool> CHIBI_HINT_DONE;        // its first hint was shown (true only when true)
extern const Setting<Json> CHIBI_POS;              // its place on the pages, [x, y]
extern const Setting<Json> CHIBI_POS_REVIEW;       // its place in the review windows, [x, y]

// ---- display
extern const Setting<std::string> THEME;
extern const Setting<bool> ANIMATIONS;
extern const Setting<std::string> BACKDROP;
extern const Setting<bool> SHOW_SKY;
extern const Setting<std::string> SKY_MODE;  // "anime" or "eco"
extern const Setting<bool> SKY_LAG_ASKED;
extern const Setting<Json> FILE_DIALOG_SIZE;  // the size the student gave the file windows, [w, h]

// ---- module preview
extern const Setting<bool> MODULE_VIEW_IMAGES;     // card images shown in the preview
extern const Setting<std::string> OCCLUSION_MODE;  // mask editor review mode, "one" or "all"

// ---- dashboard layout
extern const Setting<bool> SIDEBAR_PINNED;
extern const Setting<Json> SIDEBAR_SECTIONS_HIDDEN;  // the folded section headers, a list
extern const Setting<Json> SAVE_SHORTCUT;            // key sequence that saves the "Nouvelle fiche" form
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
extern const Setting<std::string> AUTO_BACKUP_DIR;    // empty gives the default folder
extern const Setting<std::string> LAST_AUTO_BACKUP;   // "YYYY-MM-DD" of the last one
extern const Setting<std::string> DRIVE_URL;          // download page of the Google Drive application
extern const Setting<Json> AUTO_BACKUP_KEEP;          // archives kept (read by backup::auto_backup_keep)
extern const Setting<std::string> AUTO_BACKUP_ERROR;  // why the last automatic backup failed
extern const Setting<bool> CLOUD_RESTORE_DECLINED;    // the cloud archive was refused (true only when true)
extern const Setting<std::string> LAST_BACKUP;        // "YYYY-MM-DD" of the last backup by hand

// ---- tools
// The floating stopwatch's record (durations, tab, mode, place); always a map when read.
extern const Setting<Json> CHRONO;

// ---- content packs
extern const Setting<std::string> SERVER_URL;      // the maker's server, https (or http to 127.0.0.1)
extern const Setting<std::string> PACK_KEY;        // the key packs are signed with (Ed25519, Base64)
extern const Setting<std::string> UPDATE_KEY;      // the key update announcements are signed with
extern const Setting<std::string> UPDATE_IGNORED;  // the version the student chose to skip

// ---- friends, guided tour, zen garden
extern const Setting<bool> FRIENDS_OK;    // the student accepted the feature (true only when true)
extern const Setting<bool> TOUR_DONE;     // the guided tour was seen (true only when true)
extern const Setting<Json> JARDIN_MUSIC;  // the garden's music switch (read by the garden window)

}  // namespace korvane::settings
