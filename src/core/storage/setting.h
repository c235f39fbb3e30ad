#pragma once

// A configuration key declared once, with its default and the lenient rule it is read by
// (core/storage/values). Code reads `settings::ANIMATIONS.read(config)` and writes
// `settings::ANIMATIONS.write(config, on)`, so a key is spelled in one place only. Each folder of
// core declares the keys it reads and writes beside its own code; core/config/settings.h gathers
// them all for the interface.

#include <QString>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::settings {

// Every key a `Setting` was made for.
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

  // Stores `v` under the key: a key already there keeps its place, a new one goes last. A text is
  // stored as its UTF-8.
  void write(Json& config, const T& v) const {
    if constexpr (std::is_same_v<T, QString>)
      config[key] = v.toStdString();
    else
      config[key] = v;
  }
  // Takes the key out of the configuration, so that its reader gives the default again.
  void erase(Json& config) const { config.erase(key); }

  const char* key;
  T fallback;
  Reader reader;
};

// The rules of core/storage/values in the one shape a setting calls.
namespace rules {
QString text(const Json& config, std::string_view key, const QString& fallback);
std::string string(const Json& config, std::string_view key, const std::string& fallback);
// The stored value as it stands, of any kind; the fallback when absent.
Json value(const Json& config, std::string_view key, const Json& fallback);
bool truth(const Json& config, std::string_view key, const bool& fallback);
bool truth_unless_null(const Json& config, std::string_view key, const bool& fallback);
// On unless the stored value is false.
bool on_unless_false(const Json& config, std::string_view key, const bool& fallback);
// True only for a stored true: any other value, absent included, is false.
bool only_true(const Json& config, std::string_view key, const bool& fallback);
// A map; anything else (absent, null, empty or not a map) is the empty map.
Json map_or_empty(const Json& config, std::string_view key, const Json& fallback);
}  // namespace rules

}  // namespace korvane::settings
