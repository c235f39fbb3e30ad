// How many cards a deck has due, and which ones a review of it takes, over collections of 10,000
// to 200,000 cards where one deck (a parent without cards of its own, over 40 chapters) holds 40 %
// of them, read from their cards file. The goal: at 200,000 cards, under 10 ms for each, growing no
// faster than the cards; the whole collection's statistics, one walk over every card, stand beside
// them. The cards are of every kind a student keeps (masked pictures, clozes, multiple choices,
// clinical cases, with their review logs), each with one of five due days or new.
//
//   bench_deck_due [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <map>
#include <memory>
#include <string>

#include "bench_cards.h"
#include "core/home/home.h"
#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "read_back_state.h"

namespace {

using namespace korvane;

constexpr const char* DECK = "Médecine > Cardiologie";

// 40 chapters of the deck take 40 % of the cards; 160 other modules share the rest.
std::map<std::string, FicheListRef> deck_lists(int cards) {
  const char* days[] = {"2026-01-10", "2026-01-15", "2026-01-16", "2026-01-19", "2026-02-20"};
  korvane_bench::Generator gen;
  std::map<std::string, FicheListRef> lists;
  for (int i = 0; i < cards; ++i) {
    const bool in_deck = i % 5 < 2;
    const std::string name = in_deck ? std::string(DECK) + " > Chapitre " + std::to_string(i % 40)
                                     : "Module " + std::to_string(i % 160) + " > Partie";
    FicheListRef& list = lists[name];
    if (!list) list = make_fiche_list();
    Json card = gen.card(i);
    if (i % 7 == 0) {
      // A new imported card, under the daily quota.
      for (const char* k : {"due_date", "fsrs", "revlog", "interval", "repetition", "ease"}) card.erase(k);
      card["importee"] = true;
    } else {
      card["due_date"] = days[i % 5];
    }
    list->push_back(make_fiche(std::move(card)));
  }
  return lists;
}

struct Collection {
  korvane_bench::ReadBackState held;
  const std::unique_ptr<AppState>& st = held.st;

  explicit Collection(int cards) : held(QDateTime(QDate(2026, 1, 15), QTime(10, 0)), deck_lists(cards)) {}
};

Collection& collection(int cards) {
  return korvane_bench::kept_collection<Collection>(cards);
}

void BM_DeckDueCount(benchmark::State& state) {
  const AppState& st = *collection(static_cast<int>(state.range(0))).st;
  int due = 0;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) benchmark::DoNotOptimize(due = home::continue_due(st, DECK));
  state.counters["due"] = due;
  if (state.range(0) == 200000)
    bench::goal_at_most(state, "mean_ms", timed.ms(state), 10, "compte de l'échéance, 200000 cartes");
  else
    state.counters["mean_ms"] = timed.ms(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeckDueCount)
    ->RangeMultiplier(2)
    ->Range(12500, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// What "Réviser" hands to the review window for the deck.
void BM_DeckReviewCards(benchmark::State& state) {
  const AppState& st = *collection(static_cast<int>(state.range(0))).st;
  size_t due = 0;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    const FicheList cards = st.due_rules().review_due(DECK);
    benchmark::DoNotOptimize(due = cards.size());
  }
  state.counters["due"] = static_cast<double>(due);
  if (state.range(0) == 200000)
    bench::goal_at_most(state, "mean_ms", timed.ms(state), 10, "cartes de la révision, 200000 cartes");
  else
    state.counters["mean_ms"] = timed.ms(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeckReviewCards)
    ->RangeMultiplier(2)
    ->Range(12500, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The reference: the whole collection's figures (AppState::stats), one walk over every card.
void BM_CollectionStats(benchmark::State& state) {
  const AppState& st = *collection(static_cast<int>(state.range(0))).st;
  for (auto _ : state) benchmark::DoNotOptimize(st.stats());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollectionStats)
    ->RangeMultiplier(2)
    ->Range(12500, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv, [] { korvane_bench::kept_collections<Collection>().clear(); });
}
