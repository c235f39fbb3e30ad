#pragma once

// Figures of spaced repetition read from the cards themselves: the cards falling due on each of
// the coming days, the measured retention over five windows, what FSRS estimates of the memory
// today, and the complete review histories the weight optimiser learns from. Nothing here
// changes a card.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/srs/srs.h"
#include "core/storage/fiche.h"

namespace korvane::srs_stats {

// The elapsed interval, in days, from which a true review counts as mature.
inline constexpr int64_t MATURE_DAYS = 21;

// Every card of the collection, modules in their order and cards in list order; entries of a
// list that are no record are passed over. Nothing is copied.
template <class Visit>
void _all_fiches(const ModuleCollection& data, Visit&& visit) {
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& f : *list)
      if (is_card(f)) visit(static_cast<const Fiche&>(*f));
  }
}

// A card never reviewed in any way: no log entry, no memory state, no SM-2 repetition and no
// interval. A single log entry or any memory state is enough to make it not new; a "repetition"
// that is no whole number counts as not new.
bool is_new(const Fiche& fiche);

struct Forecast {
  std::vector<int64_t> counts;  // entry k: cards due k days after today, overdue ones in entry 0
  int64_t new_cards = 0;
  int64_t overdue = 0;
};
// A "due_date" that is not a readable day, or no text at all, counts as due today.
Forecast forecast(const ModuleCollection& data, int days = 30, const srs::Day& today = {});

struct Pass {
  int64_t passed = 0;
  int64_t total = 0;
  bool operator==(const Pass&) const = default;
};
struct Retention {
  static constexpr std::array<std::string_view, 5> KEYS = {"7", "30", "all", "young", "mature"};
  std::array<Pass, 5> windows{};  // in the order of KEYS
  const Pass& at(std::string_view key) const;
};
// Passed reviews among the true reviews (made on another day than the card's previous one).
Retention true_retention(const ModuleCollection& data, const srs::Day& today = {});

struct MemorySummary {
  int64_t count = 0;
  std::optional<double> mean;    // mean recall probability today
  std::optional<double> share;   // share of cards at 0.9 or more
  std::optional<double> median;  // stability at position count / 2 once sorted
};
MemorySummary memory_summary(const ModuleCollection& data, const srs::Day& today = {});

struct TrainingData {
  std::vector<srs::ReviewSequence> seqs;  // complete histories of two reviews or more
  int64_t n = 0;                          // their reviews after the first made on a later day
};
TrainingData optimizer_data(const ModuleCollection& data);

}  // namespace korvane::srs_stats
