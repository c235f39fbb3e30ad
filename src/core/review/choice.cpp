/*
 * Decides which cards a session opens on, and under which label. browse_cards narrows the module's
 * list in order, by the caller's subset or else the active keyword, then by the table, and throws
 * when nothing is left to browse. srs_cards and ahead_cards leave the choice to the state's due
 * rules and hand back the result even when it is empty.
 */
#include "core/review/choice.h"

#include <algorithm>

#include "core/error.h"
#include "core/state/state.h"
#include "core/storage/constants.h"

namespace korvane::review {

namespace {

// Compares addresses, so a different card with equal content does not count.
bool holds(const FicheList& cards, const Fiche* card) {
  return std::any_of(cards.begin(), cards.end(), [card](const FicheRef& f) { return f.get() == card; });
}

}  // namespace

std::optional<std::string> browse_label(const std::optional<std::string>& keyword,
                                        const std::optional<std::string>& table_label) {
  std::string out;
  if (keyword && !keyword->empty()) out = "🔎 " + *keyword;
  // The separator appears only between two parts; a table label alone stands bare.
  if (table_label && !table_label->empty()) out += (out.empty() ? "" : "  ·  ") + *table_label;
  if (out.empty()) return std::nullopt;
  return out;
}

BrowseRequest browse_cards(const AppState& state, const std::string& module, BrowseAsk ask,
                           const KeywordFilter& keyword_filter, const TableFilter& table_filter) {
  const bool fav = module == FAV_KEY;
  std::optional<FicheList> subset = std::move(ask.subset);
  std::optional<std::string> label = std::move(ask.label);

  if (subset) subset = cards_of(*subset);
  FicheListRef all_f = cards_of(state.fiches(module));
  if (all_f->empty() && !fav) all_f = make_fiche_list(state.fiches_tree(module));
  // With no cards found for the module, the subset stands in for its list, so that the check below
  // passes and start_index has something to index.
  if (subset && !subset->empty() && all_f->empty()) all_f = make_fiche_list(*subset);
  if (all_f->empty()) throw Error(fav ? "Aucune fiche favorite." : "Module vide.");

  FicheRef start = ask.start_fiche;
  // The index counts in the full list, not in the subset, and wins over start_fiche; one out of
  // range leaves start_fiche in force.
  if (ask.start_index && *ask.start_index >= 0 && *ask.start_index < static_cast<int>(all_f->size()))
    start = (*all_f)[static_cast<size_t>(*ask.start_index)];

  // A subset given by the caller, even an empty one, keeps the active keyword from being applied.
  if (!subset) {
    std::string keyword = state.active_keyword(module);
    if (!keyword.empty()) {
      FicheList matching = keyword_filter(*all_f, QString::fromStdString(keyword));
      // A keyword that keeps nothing, or hides the card to start on, is dropped.
      if (!matching.empty() && (!start || holds(matching, start.get()))) {
        subset = std::move(matching);
        label = keyword;
      }
    }
  }

  // This may refer into subset, which is why the table's cards are gathered apart and moved in
  // only after the loop.
  const FicheList& base = subset ? *subset : *all_f;
  // Taken before the table narrows anything, so a table alone never marks the request as narrowed
  // by keyword. A label that came without a subset is dropped.
  std::optional<std::string> kw_label = subset ? label : std::nullopt;

  // A copy, so that a table matching no card can be cleared and leave neither ids nor label in the
  // request.
  TableFilter table = table_filter;
  if (table.ids) {
    FicheList filtered;
    for (const FicheRef& f : base)
      if (std::find(table.ids->begin(), table.ids->end(), f.get()) != table.ids->end()) filtered.push_back(f);
    if (!filtered.empty())
      subset = std::move(filtered);
    else
      table = {};
  }

  // Only an empty subset from the caller gets here, since keyword and table results replace it
  // only when they hold cards.
  if (subset && subset->empty()) throw Error("Aucune fiche ne correspond.");

  BrowseRequest request;
  request.module = module;
  request.label = browse_label(kw_label, table.label);
  request.cards = subset ? *subset : *all_f;
  if (start) {
    auto it = std::find(request.cards.begin(), request.cards.end(), start);
    // A start card that the narrowing removed gives way to the first card.
    request.pos = it == request.cards.end() ? 0 : static_cast<int>(it - request.cards.begin());
  }
  request.keyword = kw_label && !kw_label->empty();
  request.table_ids = table.ids;
  request.table_label = table.label;
  return request;
}

SrsRequest srs_cards(const AppState& state, const std::string& module, const std::optional<FicheList>& subset,
                     std::optional<std::string> label) {
  // An empty subset still counts as one and does not widen to the whole module.
  FicheList due = subset ? state.due_rules().due_in(*subset, module, state.today())
                         : state.due_rules().review_due(module, state.today());
  return SrsRequest{module, std::move(due), std::move(label)};
}

SrsRequest ahead_cards(const AppState& state, const std::string& module, int days) {
  FicheList due = state.due_rules().ahead_fiches(module, days, state.today());
  return SrsRequest{module, std::move(due), "⏩ en avance (" + std::to_string(days) + " j)"};
}

}  // namespace korvane::review
