#include "core/text/values.h"

#include <QString>
#include <charconv>
#include <limits>

namespace korvane::text {

bool is_falsy(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return true;
    // Read in place (get<> converts): the scheduler asks this of every card field it reads.
    case Json::value_t::boolean:
      return !v.get_ref<const Json::boolean_t&>();
    case Json::value_t::number_integer:
      return v.get_ref<const Json::number_integer_t&>() == 0;
    case Json::value_t::number_unsigned:
      return v.get_ref<const Json::number_unsigned_t&>() == 0;
    case Json::value_t::number_float:
      return v.get_ref<const Json::number_float_t&>() == 0.0;  // NaN is not falsy
    case Json::value_t::string:
      // Json::empty() calls every primitive non-empty, so the text is tested itself.
      return v.get_ref<const std::string&>().empty();
    case Json::value_t::binary:
      return v.get_binary().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return v.empty();
  }
  return true;
}

std::optional<long long> read_whole(std::string_view text, OutOfRange out_of_range) {
  // Trimmed as a Qt text, so that a no-break space typed around a number in a setting is still blank.
  const std::string trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
  std::string_view digits = trimmed;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  long long value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range && out_of_range == OutOfRange::saturate)
    return digits.front() == '-' ? std::numeric_limits<long long>::min()
                                 : std::numeric_limits<long long>::max();
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::string text_form(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  // nlohmann writes numbers with the C conventions whatever the locale, and keeps 3.0 as "3.0".
  return v.dump();
}

std::string text_of(const Json& value) {
  if (value.is_object()) {
    auto it = value.find("text");
    return it == value.end() ? value.dump() : text_form(*it);
  }
  return text_form(value);
}

const Json& member(const Json& record, std::string_view key) {
  static const Json none;
  if (!record.is_object()) return none;
  auto it = record.find(key);
  return it == record.end() ? none : *it;
}

bool has_type(const Json& fiche, std::string_view type) {
  const Json& t = member(fiche, "type");
  return t.is_string() && t.get_ref<const std::string&>() == type;
}

}  // namespace korvane::text
