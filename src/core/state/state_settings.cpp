/*
 * Builds the state's configuration settings as constants, each tying a key to a default and to the
 * rule that reads its stored value. All but one take a rule from the storage layer; the
 * cards-per-day count has its own reader because it must also stay within bounds.
 */
#include "core/state/state_settings.h"

#include <algorithm>
#include <optional>

#include "core/state/due_rules.h"
#include "core/storage/values.h"

namespace korvane::settings {

namespace {

// Cards per day: the fallback when none, 0 or unreadable, else within 1..10^9.
int spread(const Json& config, std::string_view key, const int& fallback) {
  const Json& v = text::member(config, key);
  // Tested before the clamp: a stored 0 would otherwise become 1 instead of the fallback.
  if (text::is_falsy(v)) return fallback;
  const std::optional<long long> n = text::whole_from_any(v);
  // Clamped as a long long before the cast, so 2'000'000'000 gives 10^9.
  return n ? static_cast<int>(std::clamp<long long>(*n, 1, 1'000'000'000)) : fallback;
}

}  // namespace

const Setting<Json> FOLDERS{"folders", Json(), rules::value};
const Setting<Json> MODULE_FOLDERS{"module_folders", Json::object(), rules::map_or_empty};
const Setting<Json> EXPANDED_MODULES{"expanded_modules", Json(), rules::value};
const Setting<Json> SRS_OFF{"srs_off", Json(), rules::value};
const Setting<Json> KEYWORD_FILTERS{"keyword_filters", Json(), rules::value};
const Setting<Json> LAST_MODULE{"last_module", Json(), rules::value};
const Setting<Json> GEL_DAYS{"gel_days", Json(), rules::value};
const Setting<int> SRS_SPREAD_PER_DAY{"srs_spread_per_day", DueRules::SPREAD_PER_DAY, spread};
const Setting<std::string> CLOZE_COLOR{"cloze_color", "", rules::string};

}  // namespace korvane::settings
