/*
 * Computes collection-wide statistics by reading cards and never writing them. Each figure walks
 * the cards in consecutive runs that fill separate partial results, then joins these in run order
 * on the calling thread. Days are compared as Julian day numbers, and "today" is resolved once
 * before a walk so that all its threads use the same date.
 */
#include "core/srs/srs_stats.h"

#include <algorithm>
#include <thread>

#include "core/storage/card_fields.h"
#include "core/storage/review_log.h"
#include "core/storage/values.h"
#include "core/threads/in_parallel.h"

namespace korvane::srs_stats {

namespace {

bool absent_or_empty(const Json* v) {
  return !v || text::is_falsy(*v);
}

// A collection of 50,000 cards holds a million log entries, each its own small record: the walk is
// split into consecutive runs of cards, one thread each, whose partial results the caller joins
// in run order, so that the outcome is the sequential walk's to the last bit: a run for every
// MIN_CARDS_TO_SHARE cards, as many as there are threads to share them.

template <class Part, class Visit>
std::vector<Part> walk_in_runs(const ModuleCollection& data, Visit visit) {
  // Holds pointers into `data`, so the collection must not change until the walk has finished.
  std::vector<const Fiche*> cards;
  _all_fiches(data, [&](const Fiche& f) { cards.push_back(&f); });
  // `hardware_concurrency` may return 0 when the count is unknown; the floor of 1 covers that.
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  // At least one run is made even for an empty collection, so callers always receive at least one
  // part.
  const size_t runs =
      std::max<size_t>(1, std::min<size_t>({cards.size() / MIN_CARDS_TO_SHARE, hw, MAX_SHARING_THREADS}));
  std::vector<Part> parts(runs);
  // Each thread writes only to its own `parts[r]`, so no lock is needed; `visit` is shared between
  // threads and must change nothing but the part it is given.
  in_parallel(runs, cards.size(), [&](size_t r) {
    // Multiplying before dividing leaves no gap or overlap between runs: 10 cards in 3 runs give
    // 0-3, 3-6 and 6-10.
    const size_t from = cards.size() * r / runs, to = cards.size() * (r + 1) / runs;
    for (size_t i = from; i < to; ++i) visit(parts[r], *cards[i]);
  });
  return parts;
}

}  // namespace

// Looks for a trace of study field by field, and the first one found settles the answer. The
// interval comes last, so a card with no log, no memory state and repetition 0 is still not new
// when its interval is 3.
bool is_new(const Fiche& fiche) {
  if (!absent_or_empty(card::REVLOG.find(fiche))) return false;
  if (!absent_or_empty(card::FSRS.find(fiche))) return false;
  if (const Json* rep = card::REPETITION.find(fiche); !absent_or_empty(rep)) {
    const auto n = text::whole_or_none(*rep);
    if (!n || *n != 0) return false;
  }
  return absent_or_empty(card::INTERVAL.find(fiche));
}

Forecast forecast(const ModuleCollection& data, int days, const srs::Day& today) {
  const int64_t jd = srs::_today(today).toJulianDay();
  const size_t horizon = static_cast<size_t>(std::max(days, 0));
  auto parts = walk_in_runs<Forecast>(data, [&](Forecast& out, const Fiche& f) {
    // Parts start with an empty `counts`, sized here at the first card. A run without cards leaves
    // it empty, which the joining loop accepts because it goes by each part's own size.
    if (out.counts.size() != horizon) out.counts.assign(horizon, 0);
    if (is_new(f)) {
      ++out.new_cards;
      return;
    }
    const Json* due = card::DUE_DATE.find(f);
    std::optional<int64_t> day;
    if (due && due->is_string()) day = srs::day_number(due->get_ref<const std::string&>());
    int64_t k = day ? *day - jd : 0;
    // An overdue card is counted twice on purpose, in `overdue` and in entry 0: one due 3 days ago
    // has k = -3, which becomes 0.
    if (k < 0) {
      ++out.overdue;
      k = 0;
    }
    // Cards due beyond the horizon are dropped. With `days` at 0 or below nothing is indexed, yet
    // new and overdue cards are still counted.
    if (k < days) ++out.counts[static_cast<size_t>(k)];
  });
  Forecast out;
  out.counts.assign(horizon, 0);
  for (const Forecast& p : parts) {
    for (size_t k = 0; k < p.counts.size(); ++k) out.counts[k] += p.counts[k];
    out.new_cards += p.new_cards;
    out.overdue += p.overdue;
  }
  return out;
}

const Pass& Retention::at(std::string_view key) const {
  for (size_t i = 0; i < KEYS.size(); ++i)
    if (KEYS[i] == key) return windows[i];
  // A key outside `KEYS` gets the "all" window, at index 2.
  return windows[2];
}

Retention true_retention(const ModuleCollection& data, const srs::Day& today) {
  const int64_t jd = srs::_today(today).toJulianDay();
  // Both windows include today, hence 29 and 6 days back for 30 and 7 days.
  const int64_t from30 = jd - 29, from7 = jd - 6;
  // These positions index `windows` and must keep the order of `Retention::KEYS`.
  enum { W7, W30, ALL, YOUNG, MATURE };
  auto parts = walk_in_runs<Retention>(data, [&](Retention& out, const Fiche& f) {
    auto count = [&](int w, int64_t passed) {
      out.windows[w].passed += passed;
      out.windows[w].total += 1;
    };
    card::REVLOG.read(f).each([&](const Json& entry) {
      if (!entry.is_array() || entry.size() < 3) return true;
      if (!entry[0].is_string()) return true;
      const auto day = srs::day_number(entry[0].get_ref<const std::string&>());
      const auto grade = text::whole_or_none(entry[1]);
      const auto elapsed = text::whole_or_none(entry[2]);
      if (!day || !grade || !elapsed) return true;
      // An elapsed interval of 0 is a repeat on the same day, which says nothing about retention
      // over time.
      if (*elapsed <= 0) return true;
      const int64_t passed = *grade > 1 ? 1 : 0;
      count(ALL, passed);
      if (*day >= from30) {
        count(W30, passed);
        // Young and mature split the 30-day window, so their totals add up to its total. A review
        // made 10 days ago after 21 elapsed days counts in "all", "30" and "mature", but not in
        // "7".
        count(*elapsed >= MATURE_DAYS ? MATURE : YOUNG, passed);
      }
      if (*day >= from7) count(W7, passed);
      return true;
    });
  });
  Retention out;
  for (const Retention& p : parts)
    for (size_t w = 0; w < out.windows.size(); ++w) {
      out.windows[w].passed += p.windows[w].passed;
      out.windows[w].total += p.windows[w].total;
    }
  return out;
}

MemorySummary memory_summary(const ModuleCollection& data, const srs::Day& today) {
  const QDate day = srs::_today(today);
  struct Part {
    std::vector<double> stabilities, recalls;
  };
  auto parts = walk_in_runs<Part>(data, [&](Part& out, const Fiche& f) {
    if (const auto info = srs::memory_info(f, day)) {
      out.stabilities.push_back(info->first);
      out.recalls.push_back(info->second);
    }
  });
  // Raw values are gathered rather than partial sums: floating-point addition depends on order,
  // and a median cannot be derived from the medians of the runs.
  std::vector<double> stabilities, recalls;
  for (const Part& p : parts) {
    stabilities.insert(stabilities.end(), p.stabilities.begin(), p.stabilities.end());
    recalls.insert(recalls.end(), p.recalls.begin(), p.recalls.end());
  }
  MemorySummary out;
  out.count = static_cast<int64_t>(stabilities.size());
  // Without any memory state the mean, share and median stay unset, which also avoids dividing by
  // zero.
  if (out.count == 0) return out;
  const double n = static_cast<double>(out.count);
  double sum = 0;
  int64_t above = 0;
  for (double r : recalls) {
    sum += r;
    if (r >= 0.9) ++above;
  }
  out.mean = sum / n;
  out.share = static_cast<double>(above) / n;
  // For an even count this is the upper of the two middle values: with 4 cards, position 2, the
  // third smallest.
  const auto middle = stabilities.begin() + static_cast<std::ptrdiff_t>(stabilities.size() / 2);
  // Only partly sorts, which is enough for one position. It reorders `stabilities`, so from here
  // on its entries no longer match those of `recalls`.
  std::nth_element(stabilities.begin(), middle, stabilities.end());
  out.median = *middle;
  return out;
}

TrainingData optimizer_data(const ModuleCollection& data) {
  auto parts = walk_in_runs<TrainingData>(data, [](TrainingData& out, const Fiche& f) {
    auto seq = srs::full_history(f);
    if (!seq || seq->size() < 2) return;
    // Starts at 1 because the first review has no earlier one to be measured from. Elapsed days 0,
    // 0, 4, 9 add 2 to `n`.
    for (size_t i = 1; i < seq->size(); ++i)
      if ((*seq)[i].first > 0) ++out.n;
    out.seqs.push_back(std::move(*seq));
  });
  if (parts.size() == 1) return std::move(parts[0]);
  TrainingData out;
  size_t total = 0;
  for (const TrainingData& p : parts) total += p.seqs.size();
  out.seqs.reserve(total);
  // Sequences are moved in run order, which keeps them in card order whatever the number of
  // threads.
  for (TrainingData& p : parts) {
    std::move(p.seqs.begin(), p.seqs.end(), std::back_inserter(out.seqs));
    out.n += p.n;
  }
  return out;
}

}  // namespace korvane::srs_stats
