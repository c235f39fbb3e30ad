/*
 * Tallies one module's cards in one pass: the length of its list, what the due rules select for
 * the given day, and two counts read from numeric fields of each card.
 */
#include "core/dashboard/module_stats.h"

#include "core/storage/card_fields.h"
#include "core/storage/values.h"

namespace korvane::module_stats {

namespace {

// A value that is not a number reads as 0, so such a repetition field makes the card fresh.
double number_of(const Fiche& card, std::string_view key) {
  const Json& v = text::member(card, key);
  return v.is_number() ? v.get<double>() : 0.0;
}

}  // namespace

Counts count(const AppState& st, std::string_view module, std::string_view today) {
  Counts c;
  const FicheListRef list = st.fiches(module);
  if (!list) return c;
  c.total = static_cast<long long>(list->size());
  c.due = static_cast<long long>(st.due_rules().due_in(*list, module, today).size());
  for (const FicheRef& f : *list) {
    if (number_of(*f, card::REPETITION.key) == 0) ++c.fresh;
    // Strict comparison: 21 does not count, 22 does.
    if (number_of(*f, card::INTERVAL.key) > 21) ++c.mastered;
  }
  return c;
}

}  // namespace korvane::module_stats
