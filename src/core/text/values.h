#pragma once

// Lenient reading of record values: cards come from packs, imports and AI replies, so a field may be
// missing, null or of another kind than expected, and every reader treats that the same way.

#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane::text {

// Null, false, 0, and an empty text, list or map count as absent.
bool is_falsy(const Json& v);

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
