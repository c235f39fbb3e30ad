#pragma once

// How the play records read their stored counters: absent, null, false, 0 or "" count as 0,
// numbers are truncated toward zero, a text holding a whole number is read, and anything else (a
// stray text, a list) counts as 0 as well, so a hand-edited record never stops a grade.

#include <string_view>

#include "core/storage/fiche.h"
#include "core/storage/values.h"

namespace korvane::play {

inline long long counter(const Json& value) {
  return text::whole_or_none(value).value_or(0);
}

inline long long counter(const Json& record, std::string_view key) {
  return counter(text::member(record, key));
}

}  // namespace korvane::play
