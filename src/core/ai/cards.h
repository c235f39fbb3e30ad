#pragma once

// The card request sent to an AI for one part of a course, and the reading of its reply into raw
// card items {"type", "question", "reponse"[, "choices", "correct"]}.

#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

std::string _cards_prompt(const std::string& text, long long count, const std::string& kind,
                          const std::vector<std::string>& avoid = {});
// The elements of the JSON array of a reply (fences removed, a wrapping object opened, a cut-off
// reply salvaged). Throws ValueError when nothing can be read.
std::vector<Json> _parse_cards_json(const std::string& raw_text);
// The complete card objects of a text that is not valid JSON as a whole.
std::vector<Json> _salvage_objects(const std::string& text);
std::vector<Json> _parse_items(const std::string& raw);
// A field of an item as text: blank for null, false, 0 and empty values, else its text form without
// white space at either end.
std::string item_text(const Json& v);
// The question of an item as two cards are told apart: trimmed and lower-cased.
std::string question_key(const Json& item);
// The item rules alone, over elements already read.
std::vector<Json> items_of(const std::vector<Json>& elements);

}  // namespace korvane
