#include "core/config/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/dashboard/constants.h"
#include "core/music/catalogue.h"
#include "core/storage/values.h"
#include "core/theme/palettes.h"

namespace korvane::settings {

namespace {

std::vector<std::string_view>& declared() {
  static std::vector<std::string_view> all;
  return all;
}

// The rules of core/storage/values in the one shape a setting calls.
template <class T, auto rule>
T by(const Json& config, std::string_view key, const T& fallback) {
  return rule(config, key, fallback);
}

bool on_unless_false(const Json& config, std::string_view key, const bool&) {
  return text::switch_on_unless_false(config, key);
}

// A whole number at least `floor`; `fallback` when the stored value is none.
template <int floor>
int whole_from(const Json& config, std::string_view key, const int& fallback) {
  const auto n = text::whole_or_none(text::member(config, key), INT_MAX);
  return n ? std::max(floor, static_cast<int>(*n)) : fallback;
}

// A map; anything else (absent, null, empty or not a map) is the empty map.
Json map_or_empty(const Json& config, std::string_view key, const Json&) {
  const Json& v = text::member(config, key);
  return v.is_object() ? v : Json::object();
}

// The track key: a text as it stands, the default when the key is absent, and no track for any
// other kind of value.
std::string track_key(const Json& config, std::string_view key, const std::string& fallback) {
  const Json* v = text::find_member(config, key);
  if (!v) return fallback;
  return v->is_string() ? v->get<std::string>() : std::string();
}

// A volume: numbers and whole-number texts clamped to 0..100 (huge texts saturate), anything else
// or a non-finite number the fallback.
int volume(const Json& config, std::string_view key, const int& fallback) {
  const Json* v = text::find_member(config, key);
  if (!v) return fallback;
  if (v->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 100));
  if (v->is_number_integer()) return text::clamp_percent(v->get<long long>());
  if (v->is_number_float()) {
    const double d = v->get<double>();
    return std::isfinite(d) ? text::clamp_percent(d) : fallback;
  }
  if (v->is_string()) {
    const auto n = text::read_whole(v->get_ref<const std::string&>(), text::OutOfRange::saturate);
    return n ? text::clamp_percent(*n) : fallback;
  }
  return fallback;
}

// A number of days within 1..60: numbers cut toward zero, whole-number texts; the fallback when
// the value is missing, 0, null, empty or cannot be read, so that a damaged value never keeps the
// window that reads it from opening.
int ahead_span(const Json& config, std::string_view key, const int& fallback) {
  const Json& v = text::member(config, key);
  if (text::is_falsy(v)) return fallback;
  const std::optional<long long> n = text::whole_from_any(v);
  return n ? static_cast<int>(std::clamp<long long>(*n, 1, 60)) : fallback;
}

constexpr auto TEXT = by<QString, text::text_or>;
constexpr auto STRING = by<std::string, text::string_or>;
constexpr auto VALUE = by<Json, text::value_or>;
constexpr auto TRUTH = by<bool, text::switch_by_truth>;
constexpr auto TRUTH_UNLESS_NULL = by<bool, text::switch_by_truth_unless_null>;

}  // namespace

const std::vector<std::string_view>& keys() {
  return declared();
}

void detail::declare(std::string_view key) {
  declared().push_back(key);
}

const Setting<QString> SHORTCUT_NAME{"shortcut_name", QStringLiteral("Espace"), TEXT};
const Setting<QString> NEXT_SHORTCUT_NAME{"next_shortcut_name", QStringLiteral("Ctrl+N"), TEXT};
const Setting<Json> SHORTCUT{"shortcut", "<space>", VALUE};
const Setting<Json> NEXT_SHORTCUT{"next_shortcut", "<Control-n>", VALUE};
const Setting<QString> TRAD_MODE{"trad_mode", QStringLiteral("fr"), TEXT};
const Setting<bool> TRADUIRE{"traduire", false, TRUTH};
const Setting<bool> REVIEW_DRAFT{"review_draft", true, TRUTH};
const Setting<bool> PAUSE_HINT{"pause_hint", true, on_unless_false};
const Setting<int> AHEAD_DAYS{"ahead_days", 3, ahead_span};

const Setting<bool> STUDY_CAT{"study_cat", true, on_unless_false};
const Setting<std::string> STUDY_CAT_SIZE{"study_cat_size", "auto", STRING};
const Setting<std::string> PET_RELEASE{"pet_release", "", STRING};
const Setting<bool> CHIBI_ON{"chibi_on", true, TRUTH};
const Setting<bool> CHIBI_REVIEW{"chibi_review", true, TRUTH};

const Setting<std::string> THEME{"theme", DEFAULT_THEME, STRING};
const Setting<bool> ANIMATIONS{"animations", true, TRUTH};
const Setting<std::string> BACKDROP{"backdrop", "ciel", STRING};
const Setting<bool> SHOW_SKY{"show_sky", true, TRUTH_UNLESS_NULL};
const Setting<std::string> SKY_MODE{"sky_mode", "anime", STRING};
const Setting<bool> SKY_LAG_ASKED{"sky_lag_asked", false, TRUTH_UNLESS_NULL};

const Setting<bool> MODULE_VIEW_IMAGES{"module_view_images", false, TRUTH};
const Setting<std::string> OCCLUSION_MODE{"occlusion_mode", "one", STRING};

const Setting<bool> SIDEBAR_PINNED{"sidebar_pinned", false, TRUTH};
const Setting<Json> SIDEBAR_SECTIONS_HIDDEN{"sidebar_sections_hidden", Json::array(), VALUE};
const Setting<Json> SAVE_SHORTCUT{"save_shortcut", "<Control-Return>", VALUE};
const Setting<Json> MODULE_FOLDERS{"module_folders", Json::object(), map_or_empty};
const Setting<Json> CHRONO{"chrono", Json::object(), map_or_empty};
const Setting<int> TABLE_ROWS{"table_rows", korvane::TABLE_ROWS, whole_from<TABLE_ROWS_MIN>};
const Setting<bool> TABLE_HIDDEN{"table_hidden", false, TRUTH};
const Setting<bool> TABLE_EXPANDED{"table_expanded", false, TRUTH};
const Setting<int> FORM_HEIGHT{"form_height", 0, whole_from<0>};
const Setting<bool> FORM_SYNC{"form_sync", false, TRUTH};

const Setting<bool> AUTO_BACKUP{"auto_backup", true, TRUTH_UNLESS_NULL};
const Setting<std::string> AUTO_BACKUP_DIR{"auto_backup_dir", "", STRING};
const Setting<std::string> LAST_AUTO_BACKUP{"last_auto_backup", "", STRING};
const Setting<std::string> DRIVE_URL{"drive_url", "https://www.google.com/drive/download/", STRING};

const Setting<std::string> MUSIC{"music", std::string(music::DEFAULT), track_key};
const Setting<int> MUSIC_VOLUME{"music_volume", 70, volume};
const Setting<bool> MUSIC_REVIEW{"music_review", false, TRUTH};
const Setting<bool> SFX{"sfx", true, TRUTH};
const Setting<std::string> MUSIC_LAST{"music_last", "", STRING};

// The maker's server; empty, none (no address is built in).
const Setting<std::string> SERVER_URL{"server_url", "", STRING};
// An empty key verifies no pack: the maker's key is given for a run by its setting.
const Setting<std::string> PACK_KEY{"cle_packs", "", STRING};
// The same for update announcements; empty, the key set for the run (none by default).
const Setting<std::string> UPDATE_KEY{"cle_mises_a_jour", "", STRING};

}  // namespace korvane::settings
