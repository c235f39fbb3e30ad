/*
 * Answers what the card view asks from the shared state and theme. The palette and the plate index
 * are built on first use and kept in mutable members, so the const getters can return references
 * to them.
 */
#include "ui/review/review_host.h"

#include "core/clock/clock.h"
#include "core/review/plates.h"
#include "core/state/state.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"

namespace korvane {

const Json& ReviewHost::config() const {
  return state().config;
}
const ModuleCollection& ReviewHost::data() const {
  return state().data;
}

std::optional<std::pair<int, int>> ReviewHost::plate_position(const Fiche* fiche) const {
  return plate_index().position(state().data, state().card_changes(), fiche);
}

PlateIndex& ReviewHost::plate_index() const {
  if (!plates_) plates_ = std::make_shared<PlateIndex>();
  return *plates_;
}

const Palette& ReviewHost::palette() const {
  // The theme switches its palette in place; the copy follows whenever the record differs.
  const Json& c = theme().c();
  // The whole record is compared with the copy last converted, as its address would not reveal a
  // change in place. Entries that are not strings are left out.
  if (c != palette_source_) {
    palette_source_ = c;
    palette_.clear();
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.value().is_string())
        palette_[QString::fromStdString(it.key())] = QString::fromStdString(it.value().get<std::string>());
  }
  return palette_;
}

void ReviewHost::flip(QWidget* target, const std::function<void()>& change,
                      const QList<QPointer<QWidget>>& keep_still) {
  // Widgets deleted meanwhile have emptied their pointers and are skipped.
  std::vector<QWidget*> still;
  for (const auto& w : keep_still)
    if (w) still.push_back(w);
  // Qualified, because the member's name hides the free function.
  korvane::flip(link(), target, change, still);
}

std::optional<Json> ReviewHost::cached_translation(const Fiche& fiche) const {
  return services.translation.cached(fiche);
}

}  // namespace korvane
