#pragma once

// Which cards a review opened from the pages goes over, in which order and from which card: the
// module's cards narrowed by its keyword and by the dashboard table's filter, the due ones of a
// spaced-repetition session, the cards due ahead of their dates. The windows only open the result.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;

// What a free browse goes over.
struct BrowseRequest {
  std::string module;
  FicheList cards;
  int pos = 0;
  std::optional<std::string> label;
  bool keyword = false;
  std::optional<std::vector<const Fiche*>> table_ids;
  std::optional<std::string> table_label;
};

// What a spaced-repetition session goes over.
struct SrsRequest {
  std::string module;
  FicheList due;
  std::optional<std::string> label;
};

namespace review {

// What a free browse was asked for, beside its module.
struct BrowseAsk {
  std::optional<int> start_index;
  std::optional<FicheList> subset;
  std::optional<std::string> label;
  FicheRef start_fiche;
};

// The card table's filter on the module, as the dashboard shows it (ids: none when unfiltered).
struct TableFilter {
  std::optional<std::vector<const Fiche*>> ids;
  std::optional<std::string> label;
};

// The module keyword's cards among a list.
using KeywordFilter = std::function<FicheList(const FicheList&, const QString& query)>;

// Pieces of a browse label joined by "  ·  "; none when there is no piece.
std::optional<std::string> browse_label(const std::optional<std::string>& keyword,
                                        const std::optional<std::string>& table_label);

// The cards of a free browse of `module` (or of the favourites). The module's active keyword
// narrows the cards unless a subset is given, and is dropped when it keeps nothing or hides the
// card to start on; the table's filter narrows them further unless it keeps nothing. Throws Error
// with the French message when there is nothing to browse.
BrowseRequest browse_cards(const AppState& state, const std::string& module, BrowseAsk ask,
                           const KeywordFilter& keyword_filter, const TableFilter& table = {});

// The due cards of a session on `module`, among `subset` when given; empty when none is due.
SrsRequest srs_cards(const AppState& state, const std::string& module,
                     const std::optional<FicheList>& subset = std::nullopt,
                     std::optional<std::string> label = std::nullopt);

// The cards of `module` due within `days` days, for a session ahead of their dates.
SrsRequest ahead_cards(const AppState& state, const std::string& module, int days);

}  // namespace review
}  // namespace korvane
