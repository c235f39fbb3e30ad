#pragma once

// Lenient reading of record values: cards come from packs, imports and AI replies, so a field may be
// missing, null or of another kind than expected, and every reader treats that the same way.

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::text {

// Null, false, 0, and an empty text, list or map count as absent.
bool is_falsy(const Json& v);

// What a whole-number reader makes of a number beyond the 64-bit range: no number, or the nearest
// end of the range (for a setting that is clamped afterwards, so that a huge value still means "the
// most").
enum class OutOfRange { refuse, saturate };

// The text without the ASCII blanks (space, tab, line breaks, vertical tab, form feed) around it.
std::string_view strip_ascii_blanks(std::string_view text);
// The text with its ASCII capitals made small, every other byte as it was.
std::string ascii_lower(std::string text);

// A text holding a decimal whole number: white space around it (as QString::trimmed sees it) and a
// sign allowed, nothing else; no decimal point, so "7.5" is no whole number.
std::optional<long long> read_whole(std::string_view text, OutOfRange out_of_range = OutOfRange::refuse);

// A text holding a decimal whole number, ASCII blanks around it and one sign allowed; a magnitude
// past `limit` (positive) reads as `limit`, so a stored count can be bounded well inside 64 bits.
std::optional<long long> whole_within(std::string_view text,
                                      long long limit = std::numeric_limits<long long>::max());

// The standard decimal conversion of a text, independent of the locale: a point as separator, one
// sign and an exponent allowed, ASCII blanks around; too large gives an infinity, too small a zero.
std::optional<double> read_real(std::string_view text);

// Any value as a whole number: false and true as 0 and 1, integers bounded to +-limit, floats
// truncated toward zero and bounded (NaN and infinities are none), texts by `whole_within`.
std::optional<long long> whole_or_none(const Json& v,
                                       long long limit = std::numeric_limits<long long>::max());

// Any value as a real: booleans as 0 and 1, numbers as they are, texts by `read_real`.
std::optional<double> real_or_none(const Json& v);

// A whole-number field: integers as they are, floats truncated toward zero; 0 when the field is
// missing, no number, NaN, infinite or beyond the 64-bit range.
long long whole_field_or_zero(const Json& record, std::string_view key);
// The same rule for a value itself.
long long whole_or_zero(const Json& v);

// The text form of any value: a string as it stands, a number in its decimal form (never through the
// locale), true as "true", a list or map as compact JSON, null as the empty text.
std::string text_form(const Json& v);

// The plain text of a card field: a styled text's "text" (the record's own form when it has none),
// any other value in its text form.
std::string text_of(const Json& value);

// A member of a record; null when the record is not a map or lacks the key.
const Json& member(const Json& record, std::string_view key);

// The member itself; nullptr when the record is not a map or lacks the key (unlike a stored null).
const Json* find_member(const Json& record, std::string_view key);

// A member's key made once, for a walk that reads the same fields of every card: the lookup then
// compares shared keys by pointer, with no key made per card. Held in a function's static.
struct MemberKey {
  explicit MemberKey(std::string_view text) : key(text) {}
  JsonKey key;
};
const Json* find_member(const Json& record, const MemberKey& key);
const Json& member(const Json& record, const MemberKey& key);

// Several members' keys made once, for a walk that reads several fields of every card, most of
// them missing from most cards (marks, a pack's origin): `find` goes over a card's members once,
// each member's key looked up among the wanted ones in one step, where one lookup for each field
// would go over the members again for each (and over all of them for each missing one).
class MemberKeys {
 public:
  explicit MemberKeys(std::initializer_list<const MemberKey*> keys);
  size_t size() const { return keys_.size(); }
  // `found[i]` (of size() entries; keys past its end are not looked for) is the i-th key's member,
  // nullptr when missing or when the record is no map; the first one, as for a single lookup.
  void find(const Json& record, std::span<const Json*> found) const;

 private:
  size_t place_of(const JsonKey& name) const {
    return static_cast<size_t>((name.copy_id() * multiplier_) >> (64 - PLACE_BITS));
  }

  std::vector<const MemberKey*> keys_;
  // For each place a member's key is hashed to, 1 + the index of the wanted key hashed there (0 for
  // none). Only when every wanted key is a shared text and no two share a place; otherwise each
  // member is compared with every wanted key.
  static constexpr int PLACE_BITS = 8;
  static constexpr size_t PLACES = size_t{1} << PLACE_BITS;
  std::array<std::uint8_t, PLACES> places_{};
  std::uint64_t multiplier_ = 0;
};

// ---- switches and texts under a key (settings, and the card fields read the same way)

// On unless the key holds the boolean false: missing, null or any other value is on.
bool switch_on_unless_false(const Json& record, std::string_view key);

// Missing gives `fallback`; any stored value by its truth (null, false, 0, "" and empty lists off).
bool switch_by_truth(const Json& record, std::string_view key, bool fallback = false);

// Missing or null gives `fallback`; any other value by its truth.
bool switch_by_truth_unless_null(const Json& record, std::string_view key, bool fallback);

// A text: a string as it stands, missing or null gives `fallback`, any other value its text form.
QString text_or(const Json& record, std::string_view key, const QString& fallback = {});

// Only a string counts: missing or a value of another kind gives `fallback`.
std::string string_or(const Json& record, std::string_view key, const std::string& fallback = {});

// The stored value under the key as it stands, or `fallback` when the key is missing.
Json value_or(const Json& record, std::string_view key, const Json& fallback);

// The record stored under the key, made an empty record when missing or of another kind.
Json& record_in(Json& record, std::string_view key);

// The card's "type" ("standard" when missing or null).
QString card_type(const Json& fiche);

// True when the card's "type" is exactly `type`.
bool has_type(const Json& fiche, std::string_view type);

// A whole number from a stored value of any kind: numbers are cut toward zero, truth values give 1
// and 0, a text is read by read_whole; beyond 64 bits, or anything else, there is no number.
std::optional<long long> whole_from_any(const Json& v);

// a + b, held at the nearest end of the 64-bit range instead of overflowing: counts read from
// records (a restored history may hold anything) are summed with it.
long long add_saturated(long long a, long long b);

// A percentage kept within 0..100: below 0 (or NaN) is 0, a fraction is dropped.
int clamp_percent(double v);
int clamp_percent(long long v);

}  // namespace korvane::text
