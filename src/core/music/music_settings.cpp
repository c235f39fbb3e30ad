#include "core/music/music_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/music/catalogue.h"
#include "core/storage/values.h"

namespace korvane::settings {

namespace {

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

}  // namespace

const Setting<std::string> MUSIC{"music", std::string(music::DEFAULT), track_key};
const Setting<int> MUSIC_VOLUME{"music_volume", 70, volume};
const Setting<bool> MUSIC_REVIEW{"music_review", false, rules::truth};
const Setting<bool> SFX{"sfx", true, rules::truth};
const Setting<std::string> MUSIC_LAST{"music_last", "", rules::string};

}  // namespace korvane::settings
