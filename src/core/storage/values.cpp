#include "core/storage/values.h"

#include "core/storage/card_fields.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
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

namespace {

constexpr std::string_view ASCII_BLANKS = " \t\n\r\v\f";

// Removes a leading sign from a stripped number text; true when it was a minus.
bool take_sign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}

// One sign then decimal digits, nothing else. The magnitude is gathered up to that of the least
// 64-bit integer; past it the number is only marked as beyond, never computed (no overflow).
struct Whole {
  bool negative = false;
  unsigned long long magnitude = 0;
  bool beyond = false;
};

constexpr unsigned long long LEAST_MAGNITUDE = 1ULL << 63;

std::optional<Whole> scan_whole(std::string_view text) {
  Whole w;
  w.negative = take_sign(text);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (w.beyond) continue;
    if (w.magnitude > (LEAST_MAGNITUDE - digit) / 10)
      w.beyond = true;
    else
      w.magnitude = w.magnitude * 10 + digit;
  }
  return w;
}

long long signed_value(bool negative, unsigned long long magnitude) {
  if (negative && magnitude == LEAST_MAGNITUDE) return std::numeric_limits<long long>::min();
  const auto v = static_cast<long long>(magnitude);
  return negative ? -v : v;
}

// A float truncated toward zero and bounded to +-limit; none when it is NaN or infinite. The
// comparison happens in doubles, so no value outside the 64-bit range is ever converted.
std::optional<long long> truncated_within(double d, long long limit) {
  if (!std::isfinite(d)) return std::nullopt;
  if (d >= static_cast<double>(limit)) return limit;
  if (d <= -static_cast<double>(limit)) return -limit;
  return std::clamp(static_cast<long long>(d), -limit, limit);
}

}  // namespace

std::string_view strip_ascii_blanks(std::string_view s) {
  const size_t first = s.find_first_not_of(ASCII_BLANKS);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(ASCII_BLANKS);
  return s.substr(first, last - first + 1);
}

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::optional<long long> read_whole(std::string_view text, OutOfRange out_of_range) {
  // Trimmed as a Qt text, so that a no-break space typed around a number in a setting is still blank.
  const std::string trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
  const auto w = scan_whole(trimmed);
  if (!w) return std::nullopt;
  constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (w->beyond || (!w->negative && w->magnitude > most)) {
    if (out_of_range == OutOfRange::refuse) return std::nullopt;
    return w->negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  return signed_value(w->negative, w->magnitude);
}

std::optional<long long> whole_within(std::string_view text, long long limit) {
  const auto w = scan_whole(strip_ascii_blanks(text));
  if (!w) return std::nullopt;
  if (w->beyond || w->magnitude > static_cast<unsigned long long>(limit)) return w->negative ? -limit : limit;
  return signed_value(w->negative, w->magnitude);
}

std::optional<double> read_real(std::string_view text) {
  text = strip_ascii_blanks(text);
  const bool negative = take_sign(text);
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large gives an infinity, too small a zero, as a correctly rounded conversion would.
    const size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// The values below are read in place (get<> converts and is slow): the scheduler asks this of every
// card of a collection.
std::optional<long long> whole_or_none(const Json& v, long long limit) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return v.get_ref<const Json::boolean_t&>() ? 1 : 0;
    case Json::value_t::number_integer:
      return std::clamp<long long>(v.get_ref<const Json::number_integer_t&>(), -limit, limit);
    case Json::value_t::number_unsigned:
      return static_cast<long long>(std::min<unsigned long long>(v.get_ref<const Json::number_unsigned_t&>(),
                                                                 static_cast<unsigned long long>(limit)));
    case Json::value_t::number_float:
      return truncated_within(v.get_ref<const Json::number_float_t&>(), limit);
    case Json::value_t::string:
      return whole_within(v.get_ref<const std::string&>(), limit);
    default:
      return std::nullopt;
  }
}

std::optional<double> real_or_none(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return v.get_ref<const Json::boolean_t&>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
      return static_cast<double>(v.get_ref<const Json::number_integer_t&>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(v.get_ref<const Json::number_unsigned_t&>());
    case Json::value_t::number_float:
      return v.get_ref<const Json::number_float_t&>();
    case Json::value_t::string:
      return read_real(v.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

long long whole_field_or_zero(const Json& record, std::string_view key) {
  const Json* v = find_member(record, key);
  return v ? whole_or_zero(*v) : 0;
}

long long whole_or_zero(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get_ref<const Json::number_integer_t&>();
    case Json::value_t::number_unsigned: {
      const auto u = v.get_ref<const Json::number_unsigned_t&>();
      return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                 ? 0
                 : static_cast<long long>(u);
    }
    case Json::value_t::number_float: {
      // Only a float strictly inside the 64-bit range may be converted; 2^63 itself may not.
      const double d = v.get_ref<const Json::number_float_t&>();
      constexpr double beyond = 9223372036854775808.0;
      return std::isfinite(d) && d >= -beyond && d < beyond ? static_cast<long long>(d) : 0;
    }
    default:
      return 0;
  }
}

std::string text_form(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  // nlohmann writes numbers with the C conventions whatever the locale, and keeps 3.0 as "3.0".
  return v.dump();
}

std::string text_of(const Json& value) {
  if (value.is_object()) {
    const Json* text = card::styled::TEXT.find(value);
    return text ? text_form(*text) : value.dump();
  }
  return text_form(value);
}

const Json& member(const Json& record, std::string_view key) {
  static const Json none;
  const Json* v = find_member(record, key);
  return v ? *v : none;
}

const Json* find_member(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  // The key made first, then compared as keys: the members' shared keys then compare by pointer,
  // where looking up the text itself compares it with every member's text in turn.
  const JsonKey wanted(key);
  for (const auto& [name, value] : record.get_ref<const Json::object_t&>())
    if (name == wanted) return &value;
  return nullptr;
}

namespace {

// Whether a member's key is the wanted one. A key of the table's shared texts is equal to another
// exactly when both hold the same copy (a text is shared by all its keys or by none), so the
// comparison with each member passed is one of pointers.
bool same_key(const JsonKey& name, const JsonKey& wanted) {
  return wanted.interned() ? name.same_copy(wanted) : name == wanted;
}

}  // namespace

const Json* find_member(const Json& record, const MemberKey& key) {
  if (!record.is_object()) return nullptr;
  for (const auto& [name, value] : record.get_ref<const Json::object_t&>())
    if (same_key(name, key.key)) return &value;
  return nullptr;
}

MemberKeys::MemberKeys(std::initializer_list<const MemberKey*> keys) : keys_(keys) {
  if (keys_.empty() || keys_.size() >= PLACES ||
      !std::all_of(keys_.begin(), keys_.end(), [](const MemberKey* k) { return k->key.interned(); }))
    return;
  // A multiplier that gives each wanted key a place of its own; there are few keys and many places,
  // so one of the first tried does.
  for (std::uint64_t m = 0x9E3779B97F4A7C15ULL, tries = 0; tries < 64; ++tries, m += 0x632BE59BD9B4E01AULL) {
    multiplier_ = m | 1;
    places_.fill(0);
    bool apart = true;
    for (size_t k = 0; k < keys_.size() && apart; ++k) {
      std::uint8_t& at = places_[place_of(keys_[k]->key)];
      apart = at == 0;
      at = static_cast<std::uint8_t>(k + 1);
    }
    if (apart) return;
  }
  multiplier_ = 0;
}

void MemberKeys::find(const Json& record, std::span<const Json*> found) const {
  std::fill(found.begin(), found.end(), nullptr);
  if (!record.is_object()) return;
  // Keys past the end of `found` are not looked for: nothing is written beyond it.
  const size_t wanted = std::min(keys_.size(), found.size());
  size_t left = wanted;
  if (left == 0) return;
  const auto& members = record.get_ref<const Json::object_t&>();
  if (multiplier_ != 0) {
    // The loop most walks over the cards spend their time in: a member costs a hash of its key's
    // copy and one look at the table, the key's text never reached.
    for (const auto& [name, value] : members) {
      const std::uint8_t at = places_[place_of(name)];
      if (at == 0) continue;
      const size_t k = at - 1u;
      if (k >= wanted || found[k] || !name.same_copy(keys_[k]->key)) continue;
      found[k] = &value;
      if (--left == 0) return;
    }
    return;
  }
  for (const auto& [name, value] : members) {
    for (size_t k = 0; k < wanted; ++k)
      if (!found[k] && same_key(name, keys_[k]->key)) {
        found[k] = &value;
        if (--left == 0) return;
      }
  }
}

const Json& member(const Json& record, const MemberKey& key) {
  static const Json none;
  const Json* v = find_member(record, key);
  return v ? *v : none;
}

bool switch_on_unless_false(const Json& record, std::string_view key) {
  const Json* v = find_member(record, key);
  return !(v && v->is_boolean() && !v->get<bool>());
}

bool switch_by_truth(const Json& record, std::string_view key, bool fallback) {
  const Json* v = find_member(record, key);
  return v ? !is_falsy(*v) : fallback;
}

bool switch_by_truth_unless_null(const Json& record, std::string_view key, bool fallback) {
  const Json* v = find_member(record, key);
  return v && !v->is_null() ? !is_falsy(*v) : fallback;
}

QString text_or(const Json& record, std::string_view key, const QString& fallback) {
  const Json* v = find_member(record, key);
  return v && !v->is_null() ? QString::fromStdString(text_form(*v)) : fallback;
}

std::string string_or(const Json& record, std::string_view key, const std::string& fallback) {
  const Json* v = find_member(record, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

Json value_or(const Json& record, std::string_view key, const Json& fallback) {
  const Json* v = find_member(record, key);
  return v ? *v : fallback;
}

Json& record_in(Json& record, std::string_view key) {
  Json& r = record[std::string(key)];
  if (!r.is_object()) r = Json::object();
  return r;
}

QString card_type(const Json& fiche) {
  return card::TYPE.read(fiche);
}

bool has_type(const Json& fiche, std::string_view type) {
  const Json& t = card::TYPE.value(fiche);
  return t.is_string() && t.get_ref<const std::string&>() == type;
}

int clamp_percent(double v) {
  if (!(v > 0)) return 0;
  if (v >= 100) return 100;
  return static_cast<int>(v);
}

int clamp_percent(long long v) {
  return static_cast<int>(std::clamp<long long>(v, 0, 100));
}

std::optional<long long> whole_from_any(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_unsigned()) {
    const auto u = v.get_ref<const Json::number_unsigned_t&>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (v.is_string()) return read_whole(v.get_ref<const std::string&>());
  return std::nullopt;
}

long long add_saturated(long long a, long long b) {
  long long sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

}  // namespace korvane::text
