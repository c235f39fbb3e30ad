#pragma once

// Free browsing without a window: a fixed list of cards walked in order, forwards and backwards,
// wrapping at both ends. The list is the module's own list when nothing narrowed it (a card
// removed from the module is gone from the session at once), else the session's own; after an
// edit the card on screen stays on screen wherever the list moved it.

#include <QString>
#include <optional>
#include <string>

#include "core/review/session.h"
#include "core/storage/fiche.h"

namespace korvane {

class AppState;

class BrowseSession {
 public:
  // What an edit or a deletion did to the session.
  enum class Change { None, Moved, Empty };

  // A start outside the list starts on the first card; entries that are no cards are left out.
  BrowseSession(std::string module, FicheListRef fiches, int start = 0,
                std::optional<QString> label_text = std::nullopt, bool keyword = false,
                std::optional<FicheIds> table_ids = std::nullopt,
                std::optional<QString> table_label = std::nullopt);

  // The card on screen (null when the list is empty) and the one after it, wrapping.
  FicheRef current() const;
  FicheRef following() const;
  void next();
  void prev();
  // The cards met next, the current first, at most n and at most the whole list once.
  FicheList upcoming(int n) const;

  // After `edited` was edited or deleted, with `alive` the cards still in the collection, `shown`
  // the card on screen and `module_list` the module's own list: None when the card on screen stays
  // (the position following it when the module's own list lost cards in place), Moved when the
  // list or the card on screen changed, Empty when no card is left.
  Change after_edit(const FicheIds& alive, const FicheRef& edited, const FicheRef& shown,
                    const FicheListRef& module_list);
  // Drops the keyword narrowing: the list is built again from the module (within the table's
  // cards when a table narrowed it), the card `noted` kept where it now stands. True when that
  // card is still in the list; else the first card is current.
  bool drop_keyword(const AppState& state, const FicheRef& noted);

  std::string module;
  FicheListRef list;
  int pos = 0;
  std::optional<QString> label_text;
  bool keyword = false;
  std::optional<FicheIds> table_ids;
  std::optional<QString> table_label;
};

}  // namespace korvane
