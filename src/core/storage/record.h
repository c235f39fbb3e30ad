#pragma once

#include <string>
#include <string_view>

#include "core/storage/fiche.h"
#include "core/storage/jsonio.h"

namespace korvane {

// A new card: "type", then the given fields in their order (a field "type" replaces `fiche_type`),
// then the four legacy scheduling fields, which always take their defaults: "interval" 0,
// "repetition" 0, "ease" 2.5 and "due_date" today. A given field of one of these four names keeps
// its place but takes the default value.
FicheRef new_fiche(std::string_view fiche_type, Json fields = Json::object());

// Adds to every card map of every module the missing legacy fields (0, 0, 2.5, `today`, in that
// order, at the card's end). Present keys keep their values; elements that are not maps, and in the
// JSON form values that are not lists, are left alone. `today` is a "YYYY-MM-DD" day, the
// computer's by default; a caller with a clock of its own passes that clock's day. Returns `data`
// itself.
ModuleCollection& normalize_data(ModuleCollection& data, const std::string& today = today_str());
// The same for the cards of one module's list; the cards given fields go to `completed` when given.
void normalize_list(FicheList& list, const std::string& today, FicheList* completed = nullptr);
Json& normalize_data(Json& data, const std::string& today = today_str());

// The plain text of a question or answer, as the text unit reads it (core/storage/values.h): a text as
// it is, the "text" of a styled text, the compact JSON of a map without "text", a number in its
// JSON form, an empty text for no value.
std::string text_of(const Json& value);

// Whether a card value holds something: not null, false, 0, an empty text, list or map.
bool json_truthy(const Json& value);

}  // namespace korvane
