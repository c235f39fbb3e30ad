/*
 * Defines the settings as constants, each joining a configuration key, a fallback value and the
 * rule that reads the one or falls back to the other. The rules come from core/text/values and are
 * brought to a single signature so that a setting can hold any of them as a plain function. Beside
 * them stands the list of declared keys, filled through detail::declare and read through keys.
 */
#include "core/text/settings.h"

#include "core/text/values.h"
#include "core/theme/palettes.h"

namespace korvane::settings {

namespace {

// A function-local static is built on the first call, so a key can be declared while other static
// objects are still being initialised. The list holds views, not copies: the characters of a key
// must live as long as the program.
std::vector<std::string_view>& declared() {
  static std::vector<std::string_view> all;
  return all;
}

// The rules of core/text/values in the one shape a setting calls.
template <class T, auto rule>
T by(const Json& config, std::string_view key, const T& fallback) {
  return rule(config, key, fallback);
}

// The fallback goes unnamed and unused; the parameter is there only to fit the signature that the
// other rules have.
bool on_unless_false(const Json& config, std::string_view key, const bool&) {
  return text::switch_on_unless_false(config, key);
}

constexpr auto TEXT = by<QString, text::text_or>;
constexpr auto STRING = by<std::string, text::string_or>;
constexpr auto VALUE = by<Json, text::value_or>;
constexpr auto TRUTH = by<bool, text::switch_by_truth>;
constexpr auto TRUTH_UNLESS_NULL = by<bool, text::switch_by_truth_unless_null>;

}  // namespace

// This is the live list, not a snapshot: a later declare shows in it and may invalidate iterators
// already taken.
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

const Setting<bool> STUDY_CAT{"study_cat", true, on_unless_false};
const Setting<std::string> STUDY_CAT_SIZE{"study_cat_size", "auto", STRING};
const Setting<std::string> PET_RELEASE{"pet_release", "", STRING};

const Setting<std::string> THEME{"theme", DEFAULT_THEME, STRING};
const Setting<bool> ANIMATIONS{"animations", true, TRUTH};
const Setting<std::string> BACKDROP{"backdrop", "ciel", STRING};
const Setting<bool> SHOW_SKY{"show_sky", true, TRUTH_UNLESS_NULL};
const Setting<std::string> SKY_MODE{"sky_mode", "anime", STRING};
const Setting<bool> SKY_LAG_ASKED{"sky_lag_asked", false, TRUTH_UNLESS_NULL};

const Setting<bool> AUTO_BACKUP{"auto_backup", true, TRUTH_UNLESS_NULL};
const Setting<std::string> AUTO_BACKUP_DIR{"auto_backup_dir", "", STRING};
const Setting<std::string> LAST_AUTO_BACKUP{"last_auto_backup", "", STRING};

}  // namespace korvane::settings
