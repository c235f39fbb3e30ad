#pragma once

// Which cards changed since a reader last looked, for the pages and indexes that keep what they
// drew from the cards (due counts, a plate's cards) from one look to the next: a grade changes a
// card or two of tens of thousands, and what it changed is all a page needs to look at again.
//
// It is told what the cards file's kept bytes are told (AppState's save calls): a change of one card
// in place (a grade, its undo) is kept as that card; any other (cards added, removed, moved, a whole
// save) as a change of every card. A reader keeps the mark it last read at, and a reader further
// behind than the cards kept sees a change of every card too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

class CardChanges {
 public:
  // Cards kept before a change of one more counts as a change of every card.
  static constexpr size_t KEEP = 4096;
  using Mark = std::uint64_t;

  // The mark a reader keeps once it has looked at every card as it now stands.
  Mark now() const { return next_; }
  void changed(const FicheRef& card);
  void changed_all();
  // The cards changed in place since `since`, in the order of their changes (a card may come more
  // than once); none when any card may have changed otherwise.
  std::optional<std::span<const FicheRef>> since(Mark since) const;

 private:
  Mark next_ = 1;
  Mark all_at_ = 1;  // the mark of the last change of every card, where `named_` begins
  std::vector<FicheRef> named_;
};

}  // namespace korvane
