/*
 * Keeps `next_` equal to `all_at_` plus the size of `named_`, so a mark converts directly into an
 * index.
 */
#include "core/state/card_changes.h"

namespace korvane {

void CardChanges::changed(const FicheRef& card) {
  if (named_.size() >= KEEP) {
    changed_all();
    return;
  }
  named_.push_back(card);
  ++next_;
}

void CardChanges::changed_all() {
  named_.clear();
  ++next_;
  all_at_ = next_;
}

std::optional<std::span<const FicheRef>> CardChanges::since(Mark since) const {
  if (since < all_at_ || since > next_) return std::nullopt;
  // The span points into `named_`: use it before the next change.
  return std::span<const FicheRef>(named_).subspan(static_cast<size_t>(since - all_at_));
}

}  // namespace korvane
