#include "core/theme/backdrops.h"

#include <algorithm>

#include "core/config/settings.h"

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

std::string current(const Json& config) {
  const std::string key = settings::BACKDROP.read(config);
  return known(key) ? key : std::string("ciel");
}

}  // namespace korvane::backdrops
