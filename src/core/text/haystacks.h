#pragma once

// The searchable text of each card, kept while the card's content stays the same: a search over a
// large list then reads the cards' texts instead of making them again for every query.

#include <QString>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/storage/fiche.h"
#include "core/text/summaries.h"

namespace korvane {

class HaystackCache {
 public:
  // When a card's fields are compared with those its text was made from: at every call, or once
  // until the owner says that cards may have changed (the dashboard's table, which is refilled
  // after every change of cards, and searched again at every key).
  enum class Checks { EVERY_CALL, UNTIL_CHANGED };
  explicit HaystackCache(Checks checks = Checks::EVERY_CALL) : checks_(checks) {}
  // Cards may have changed: under UNTIL_CHANGED, each card's fields are compared again.
  void cards_changed() { ++epoch_; }

  using CardAt = std::function<const FicheRef&(size_t)>;
  // The searchable text (summaries::fiche_haystack) of the n cards card_at(0) ... card_at(n - 1),
  // in their order, made again for the cards whose fields changed since. The texts stand until
  // the next call. card_at is called from several threads.
  std::vector<const QString*> texts(size_t n, const CardAt& card_at);
  // How many of the last call's texts were made, not kept.
  size_t made() const { return made_; }
  // The same over a list whose items give their card through `card_of`.
  template <class Item, class CardOf>
  std::vector<const QString*> texts(const std::vector<Item>& items, CardOf card_of) {
    return texts(items.size(), [&](size_t i) -> const FicheRef& { return card_of(items[i]); });
  }

 private:
  // The values of the fields the text is made from, as it was made (not the whole card).
  using Read = std::array<Json, std::size(summaries::HAYSTACK_FIELDS)>;
  struct Entry {
    std::weak_ptr<Fiche> card;  // a new card at a reused address is not taken for the old one
    Read read;
    QString haystack;
    std::atomic<unsigned> round{0};  // the last call that looked at it, claimed by one thread
    unsigned checked = 0;            // the epoch its fields were last compared in
  };
  // Makes the entry's text again if its card or the card's fields changed; true when it did.
  bool refresh(Entry& e, const FicheRef& fiche);
  Checks checks_;
  std::unordered_map<const Fiche*, Entry> entries_;
  unsigned round_ = 0;
  unsigned epoch_ = 1;
  std::atomic<size_t> made_{0};
};

}  // namespace korvane
