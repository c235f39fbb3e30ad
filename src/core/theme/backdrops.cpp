/*
 * Holds the fixed table of page backgrounds and looks stored choices up in it by exact key, so
 * that an unknown one falls back to the sky.
 */
#include "core/theme/backdrops.h"

#include <algorithm>

namespace korvane::backdrops {

const std::vector<Backdrop>& BACKDROPS() {
  static const std::vector<Backdrop> table = {{"ciel", "☁️  Ciel animé (chats, Mon chat)", std::nullopt},
                                              {"neurones", "🧠  Neurones", 18},
                                              {"anatomie", "📜  Planches d'anatomie", 12},
                                              {"minimal", "⬜  Minimal", 5}};
  return table;
}

bool known(std::string_view key) {
  const auto& t = BACKDROPS();
  return std::any_of(t.begin(), t.end(), [&](const Backdrop& b) { return b.key == key; });
}

std::string current(std::string_view chosen) {
  // The fallback is not looked up itself, so "ciel" must stay a key of the table.
  return known(chosen) ? std::string(chosen) : std::string("ciel");
}

}  // namespace korvane::backdrops
