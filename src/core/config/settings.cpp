/*
 * Builds the constant Setting objects through which the program reads and writes its
 * configuration. Each ties a JSON key to a default and to the function that turns whatever is
 * stored into a typed value. The objects hold no configuration themselves: callers pass the Json
 * to read or write, as companion.cpp does with state.config. General rules come from the rules
 * namespace, while two local readers handle whole numbers that need bounds. The key strings are
 * the stored format, so changing one leaves the values already saved under it unread.
 */
#include "core/config/settings.h"

#include <algorithm>
#include <climits>

#include "core/dashboard/constants.h"
#include "core/storage/values.h"
#include "core/theme/palettes.h"

namespace korvane::settings {

namespace {

// A whole number at least `floor`; `fallback` when the stored value is none.
template <int floor>
int whole_from(const Json& config, std::string_view key, const int& fallback) {
  const auto n = text::whole_or_none(text::member(config, key), INT_MAX);
  // A number that is too small is raised to the floor, not replaced by the default: for
  // TABLE_ROWS, a stored 1 gives 3, while a value that is no whole number gives 6.
  return n ? std::max(floor, static_cast<int>(*n)) : fallback;
}

// A number of days within 1..60: numbers cut toward zero, whole-number texts; the fallback when
// the value is missing, 0, null, empty or cannot be read, so that a damaged value never keeps the
// window that reads it from opening.
int ahead_span(const Json& config, std::string_view key, const int& fallback) {
  const Json& v = text::member(config, key);
  // Tested before the clamp, so that a stored 0 gives the fallback of 3 and not the lower bound of
  // 1.
  if (text::is_falsy(v)) return fallback;
  const std::optional<long long> n = text::whole_from_any(v);
  // Clamping happens in long long, before the narrowing to int, so a huge value becomes 60 and
  // cannot wrap. A stored -5 gives 1 and 90 gives 60.
  return n ? static_cast<int>(std::clamp<long long>(*n, 1, 60)) : fallback;
}

}  // namespace

const Setting<QString> SHORTCUT_NAME{"shortcut_name", QStringLiteral("Espace"), rules::text};
const Setting<QString> NEXT_SHORTCUT_NAME{"next_shortcut_name", QStringLiteral("Ctrl+N"), rules::text};
// The label and the key sequence are separate settings describing one key. Their defaults must
// change together, "Espace" with "<space>" and "Ctrl+N" with "<Control-n>", or the interface would
// name a key other than the one that works.
const Setting<Json> SHORTCUT{"shortcut", "<space>", rules::value};
const Setting<Json> NEXT_SHORTCUT{"next_shortcut", "<Control-n>", rules::value};
const Setting<QString> TRAD_MODE{"trad_mode", QStringLiteral("fr"), rules::text};
const Setting<bool> TRADUIRE{"traduire", false, rules::truth};
const Setting<bool> REVIEW_DRAFT{"review_draft", true, rules::truth};
const Setting<bool> PAUSE_HINT{"pause_hint", true, rules::on_unless_false};
const Setting<int> AHEAD_DAYS{"ahead_days", 3, ahead_span};

QString reveal_key_label(const Json& config) {
  const QString name = SHORTCUT_NAME.read(config);
  const qsizetype cut = name.indexOf(QStringLiteral(" ("));
  // A name without " (", such as the default "Espace", is returned whole; a bracket with no space
  // before it does not cut.
  return cut < 0 ? name : name.left(cut);
}

const Setting<Json> FRIENDS{"amis", Json(), rules::value};
// Holds "week", as made by companion::_week, and "mods", a map from top-level module to its grades
// that week. The default is null, so readers must test for an object before looking inside.
const Setting<Json> COMPANION{"companion", Json(), rules::value};
const Setting<Json> MINIJEU{"minijeu", Json(), rules::value};
const Setting<Json> AVATAR{"avatar", Json(), rules::value};
const Setting<Json> PET{"pet", Json(), rules::value};
const Setting<Json> BADGES{"badges", Json(), rules::value};
const Setting<Json> GELS{"gels", Json(), rules::value};
const Setting<Json> GEL_WEEKS{"gel_weeks", Json(), rules::value};
const Setting<Json> EXAMS{"exams", Json(), rules::value};
const Setting<Json> GOOD_RUN{"good_run", Json(), rules::value};
const Setting<Json> MESSAGES_SEEN{"messages_vus", Json(), rules::value};

const Setting<bool> STUDY_CAT{"study_cat", true, rules::on_unless_false};
// The general string rule does not check the value against the known sizes; companion::study_size
// does, so the size should be read through it.
const Setting<std::string> STUDY_CAT_SIZE{"study_cat_size", "auto", rules::string};
const Setting<std::string> PET_RELEASE{"pet_release", "", rules::string};
const Setting<bool> CHIBI_ON{"chibi_on", true, rules::truth};
const Setting<bool> CHIBI_REVIEW{"chibi_review", true, rules::truth};
const Setting<bool> CHIBI_HINT_DONE{"chibi_hint_done", false, rules::only_true};
const Setting<Json> CHIBI_POS{"chibi_pos", Json(), rules::value};
// The key is "chibi_pos_rev", shorter than the constant's name; the stored spelling is the one
// that counts.
const Setting<Json> CHIBI_POS_REVIEW{"chibi_pos_rev", Json(), rules::value};

const Setting<Json> FILE_DIALOG_SIZE{"file_dialog_size", Json(), rules::value};
const Setting<std::string> THEME{"theme", DEFAULT_THEME, rules::string};
const Setting<bool> ANIMATIONS{"animations", true, rules::truth};
const Setting<std::string> BACKDROP{"backdrop", "ciel", rules::string};
const Setting<bool> SHOW_SKY{"show_sky", true, rules::truth_unless_null};
const Setting<std::string> SKY_MODE{"sky_mode", "anime", rules::string};
const Setting<bool> SKY_LAG_ASKED{"sky_lag_asked", false, rules::truth_unless_null};

const Setting<bool> MODULE_VIEW_IMAGES{"module_view_images", false, rules::truth};
const Setting<std::string> OCCLUSION_MODE{"occlusion_mode", "one", rules::string};

const Setting<bool> SIDEBAR_PINNED{"sidebar_pinned", false, rules::truth};
const Setting<Json> SIDEBAR_SECTIONS_HIDDEN{"sidebar_sections_hidden", Json::array(), rules::value};
const Setting<Json> SAVE_SHORTCUT{"save_shortcut", "<Control-Return>", rules::value};
const Setting<Json> CHRONO{"chrono", Json::object(), rules::map_or_empty};
// The qualifier is needed: inside this namespace a plain TABLE_ROWS would name the Setting being
// defined, not the dashboard's constant. The minimum is a template argument, so it must stay a
// compile-time constant.
const Setting<int> TABLE_ROWS{"table_rows", korvane::TABLE_ROWS, whole_from<TABLE_ROWS_MIN>};
const Setting<bool> TABLE_HIDDEN{"table_hidden", false, rules::truth};
const Setting<bool> TABLE_EXPANDED{"table_expanded", false, rules::truth};
// With a floor of 0, a negative height such as -40 reads as 0, the same full height as the
// default.
const Setting<int> FORM_HEIGHT{"form_height", 0, whole_from<0>};
const Setting<bool> FORM_SYNC{"form_sync", false, rules::truth};

const Setting<bool> AUTO_BACKUP{"auto_backup", true, rules::truth_unless_null};
const Setting<std::string> AUTO_BACKUP_DIR{"auto_backup_dir", "", rules::string};
const Setting<std::string> LAST_AUTO_BACKUP{"last_auto_backup", "", rules::string};
const Setting<std::string> DRIVE_URL{"drive_url", "https://www.google.com/drive/download/", rules::string};
const Setting<Json> AUTO_BACKUP_KEEP{"auto_backup_keep", Json(), rules::value};
const Setting<std::string> AUTO_BACKUP_ERROR{"auto_backup_error", "", rules::string};
const Setting<bool> CLOUD_RESTORE_DECLINED{"cloud_restore_declined", false, rules::only_true};
const Setting<std::string> LAST_BACKUP{"last_backup", "", rules::string};

// The maker's server; empty, none (no address is built in).
const Setting<std::string> SERVER_URL{"server_url", "", rules::string};
// An empty key verifies no pack: the maker's key is given for a run by its setting.
const Setting<std::string> PACK_KEY{"cle_packs", "", rules::string};
// The same for update announcements; empty, the key set for the run (none by default).
const Setting<std::string> UPDATE_KEY{"cle_mises_a_jour", "", rules::string};
const Setting<std::string> UPDATE_IGNORED{"update_ignored", "", rules::string};

// Acceptance has to be explicit, so a damaged value such as 1 or "true" leaves the feature not
// accepted.
const Setting<bool> FRIENDS_OK{"amis_ok", false, rules::only_true};
const Setting<bool> TOUR_DONE{"tour_done", false, rules::only_true};
const Setting<Json> JARDIN_MUSIC{"jardin_music", Json(), rules::value};

}  // namespace korvane::settings
