#pragma once

// The four counts of a module's statistics window, over the module's own cards.

#include <string_view>

#include "core/state/state.h"

namespace korvane::module_stats {

struct Counts {
  long long total = 0;
  long long due = 0;
  long long fresh = 0;     // never learnt
  long long mastered = 0;  // interval above 21 days
  bool operator==(const Counts&) const = default;
};

Counts count(const AppState& st, std::string_view module, std::string_view today);

}  // namespace korvane::module_stats
