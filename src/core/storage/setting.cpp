/*
 * Keeps the list of declared configuration keys and fits the reading rules of the values unit to
 * the one function shape a Setting holds. Each Setting adds its key through detail::declare when
 * constructed, and keys() shows that same list read-only.
 */
#include "core/storage/setting.h"

#include "core/storage/values.h"

namespace korvane::settings {

namespace {

// Being local to the function, the list is made at first use, so a global Setting in any source
// file can declare its key during static initialisation.
std::vector<std::string_view>& declared() {
  static std::vector<std::string_view> all;
  return all;
}

}  // namespace

const std::vector<std::string_view>& keys() {
  return declared();
}

void detail::declare(std::string_view key) {
  // Only a view is stored, so the key's text must outlive the list.
  declared().push_back(key);
}

namespace rules {

QString text(const Json& config, std::string_view key, const QString& fallback) {
  return text::text_or(config, key, fallback);
}

std::string string(const Json& config, std::string_view key, const std::string& fallback) {
  return text::string_or(config, key, fallback);
}

Json value(const Json& config, std::string_view key, const Json& fallback) {
  return text::value_or(config, key, fallback);
}

bool truth(const Json& config, std::string_view key, const bool& fallback) {
  return text::switch_by_truth(config, key, fallback);
}

bool truth_unless_null(const Json& config, std::string_view key, const bool& fallback) {
  return text::switch_by_truth_unless_null(config, key, fallback);
}

bool on_unless_false(const Json& config, std::string_view key, const bool&) {
  return text::switch_on_unless_false(config, key);
}

// The type is tested too: a stored 1 or "true" reads as false.
bool only_true(const Json& config, std::string_view key, const bool&) {
  const Json* v = text::find_member(config, key);
  return v && v->is_boolean() && v->get<bool>();
}

Json map_or_empty(const Json& config, std::string_view key, const Json&) {
  const Json& v = text::member(config, key);
  return v.is_object() ? v : Json::object();
}

}  // namespace rules

}  // namespace korvane::settings
