#pragma once

// How many reviews a card's history holds: none when it has no history yet.

#include <cstddef>

#include "core/storage/fiche.h"

namespace korvane::testing {

inline size_t revlog_size(const Fiche& f) {
  return f.contains("revlog") ? f["revlog"].size() : 0;
}

}  // namespace korvane::testing
