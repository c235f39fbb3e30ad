#pragma once

// Lenient reading of record values: cards come from packs, imports and AI replies, so a field may be
// missing, null or of another kind than expected, and every reader treats that the same way.

#include <optional>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane::text {

// Null, false, 0, and an empty text, list or map count as absent.
bool is_falsy(const Json& v);

// What a whole-number reader makes of a number beyond the 64-bit range: no number, or the nearest
// end of the range (for a setting that is clamped afterwards, so that a huge value still means "the
// most").
enum class OutOfRange { refuse, saturate };

// A text holding a decimal whole number: white space around it (as QString::trimmed sees it) and a
// sign allowed, nothing else; no decimal point, so "7.5" is no whole number.
std::optional<long long> read_whole(std::string_view text, OutOfRange out_of_range = OutOfRange::refuse);

// The text form of any value: a string as it stands, a number in its decimal form (never through the
// locale), true as "true", a list or map as compact JSON, null as the empty text.
std::string text_form(const Json& v);

// The plain text of a card field: a styled text's "text" (the record's own form when it has none),
// any other value in its text form.
std::string text_of(const Json& value);

// A member of a record; null when the record is not a map or lacks the key.
const Json& member(const Json& record, std::string_view key);

// True when the card's "type" is exactly `type`.
bool has_type(const Json& fiche, std::string_view type);

}  // namespace korvane::text
