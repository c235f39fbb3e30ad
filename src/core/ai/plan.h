#pragma once

// The resumable plan of one generation: the course cut into overlapping parts, each with the
// cards to obtain from it and its counters, and the cards received so far.

#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane {

// The number of characters (code points) of a UTF-8 text.
size_t code_points(std::string_view utf8);

// `count` may be a number or the text of a whole number; it is clamped to 5..100.
Json new_cards_state(std::string_view text, const Json& count = 40, const std::string& kind = "qr");
Json _job(long long a, long long b, long long want, long long depth = 0);
// Cuts the part (one of st["jobs"], the very record) into two halves placed right after it, or
// sets it aside with `why` when it is too short, too deep or needs nothing: returns whether it was
// cut. The part may move in memory: callers look parts up again afterwards.
bool _split(Json& st, Json& job, const std::string& why);
// Whether _split would cut the part rather than set it aside.
bool _can_split(const Json& job);

}  // namespace korvane
