// Starting a review ahead, and the field reads every walk over the cards is made of, on a mixed
// collection read back from its cards file: multiple choices, clozes, image masks, clinical cases,
// emoji in the texts, review logs, new imported cards, marks, damaged dates, and members in three
// orders taken in turn (as the program makes them, the scheduling before the content as an import
// may write it, and shuffled). One module holds two in five of the cards and is reviewed ahead;
// 160 small modules share the rest.
//
// Goals at 200,000 cards: the cards of a review ahead of the big module in at most 100 ms (the
// window's own work comes on top of it, within the 200 ms a start may take), and the fields a due
// walk reads of each card found at least 1.5 times as fast in one pass over the members as one by one.
//
//   bench_review_ahead [--benchmark_...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_cards.h"
#include "core/state/due_rules.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/card_walk.h"
#include "core/storage/values.h"
#include "goals.h"
#include "qt_main.h"
#include "read_back_state.h"

namespace {

using namespace korvane;

constexpr const char* BIG = "Médecine > Cardiologie";
constexpr int AHEAD_DAYS = 30;
constexpr const char* TODAY = "2025-12-01";

// The members of `card` in another order: scheduling first (`how` 1), or shuffled (2).
Json reordered(const Json& card, int how, std::mt19937& rng) {
  std::vector<std::pair<std::string, Json>> members;
  for (const auto& [key, value] : card.items()) members.emplace_back(key, value);
  if (how == 1) {
    std::stable_partition(members.begin(), members.end(), [](const auto& m) {
      return m.first == "due_date" || m.first == "interval" || m.first == "ease" || m.first == "fsrs" ||
             m.first == "repetition";
    });
  } else if (how == 2) {
    std::shuffle(members.begin(), members.end(), rng);
  }
  Json out = Json::object();
  for (auto& [key, value] : members) out[key] = std::move(value);
  return out;
}

std::map<std::string, FicheListRef> mixed_lists(int cards) {
  korvane_bench::Generator gen;
  std::mt19937 rng(7);
  std::map<std::string, FicheListRef> lists;
  for (int i = 0; i < cards; ++i) {
    const bool big = i % 5 < 2;
    const std::string name = big ? std::string(BIG) : "Module " + std::to_string(i % 160) + " > Partie";
    FicheListRef& list = lists[name];
    if (!list) list = make_fiche_list();
    Json card = gen.card(i);
    if (i % 50 == 0) card["type"] = "diagnostic";
    if (i % 17 == 0) {
      // A new imported card: no schedule yet, under the daily quota.
      for (const char* k : {"due_date", "fsrs", "revlog", "interval", "repetition", "ease"}) card.erase(k);
      card["importee"] = true;
    }
    if (i % 29 == 0) card["hors_srs"] = true;
    if (i % 31 == 0) card["due_date"] = 20250601;  // a damaged date, read as today
    if (i % 13 == 0) card["leech"] = false;
    const int how = i % 3;
    list->push_back(make_fiche(how == 0 ? std::move(card) : reordered(card, how, rng)));
  }
  return lists;
}

struct Collection {
  korvane_bench::ReadBackState held;
  const std::unique_ptr<AppState>& st = held.st;

  explicit Collection(int cards) : held(QDateTime(QDate(2025, 12, 1), QTime(10, 0)), mixed_lists(cards)) {}
};

Collection& collection(int cards) {
  return korvane_bench::kept_collection<Collection>(cards);
}

void BM_ReviewAheadCards(benchmark::State& state) {
  const AppState& st = *collection(static_cast<int>(state.range(0))).st;
  size_t taken = 0;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    const FicheList cards = st.due_rules().ahead_fiches(BIG, AHEAD_DAYS, TODAY);
    benchmark::DoNotOptimize(taken = cards.size());
  }
  state.counters["cards"] = static_cast<double>(taken);
  if (state.range(0) == 200000)
    bench::goal_at_most(state, "mean_ms", timed.ms(state), 100, "révision en avance, 200000 cartes");
  else
    state.counters["mean_ms"] = timed.ms(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReviewAheadCards)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// The fields a due walk reads of every card: the out-of-review mark, the due day, and the fields
// that tell an import or a pack card (most cards lack all but the due day).
const text::MemberKey* const DUE_WALK_KEYS[] = {
    &card::HORS_SRS.member_key,          &card::DUE_DATE.member_key,
    &card::IMPORTEE.member_key,          &card::PACK.member_key,
    &card::IMAGE_PATH.member_key,        &card::IMAGE_PATHS.member_key,
    &card::ANSWER_IMAGE_PATHS.member_key};
const text::MemberKeys& due_walk_keys() {
  static const text::MemberKeys keys{DUE_WALK_KEYS[0], DUE_WALK_KEYS[1], DUE_WALK_KEYS[2], DUE_WALK_KEYS[3],
                                     DUE_WALK_KEYS[4], DUE_WALK_KEYS[5], DUE_WALK_KEYS[6]};
  return keys;
}

// Those fields read from every card of the collection, module by module in card order as the due
// walks read them, one lookup for each field (as the walks read them before) and all in one pass
// over the members. The figures are the time the reads add to reaching each card's members (the
// same walk reading the first member, with no search), per card.
void BM_DueWalkFieldReads(benchmark::State& state) {
  const AppState& st = *collection(static_cast<int>(state.range(0))).st;
  size_t cards = 0;
  for (const auto& [name, list] : st.data) cards += list->size();
  const auto walk = [&](auto&& read) {
    size_t found = 0;
    for (const auto& [name, list] : st.data)
      for_each_ahead(*list, 0, list->size(), [&](size_t i) { found += read(*(*list)[i]); });
    return found;
  };
  const auto first_member = [](const Fiche& card) {
    const auto& members = card.get_ref<const Json::object_t&>();
    return size_t(!members.empty() && members.begin()->second.is_string());
  };
  const auto one_by_one = [](const Fiche& card) {
    size_t n = 0;
    for (const text::MemberKey* key : DUE_WALK_KEYS) n += text::find_member(card, *key) != nullptr;
    return n;
  };
  const auto one_pass = [](const Fiche& card) {
    const Json* found[std::size(DUE_WALK_KEYS)];
    due_walk_keys().find(card, found);
    return size_t(std::count_if(std::begin(found), std::end(found), [](const Json* v) { return v; }));
  };
  // The three walks taken in turn, so that the machine's load weighs on them alike.
  double reach_ns = 0, one_by_one_ns = 0, one_pass_ns = 0;
  const auto timed = [&](auto&& read, double& total) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(walk(read));
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  };
  long long rounds = 0;
  for (auto _ : state) {
    timed(first_member, reach_ns);
    timed(one_by_one, one_by_one_ns);
    timed(one_pass, one_pass_ns);
    ++rounds;
  }
  const double per_card = 1.0 / (static_cast<double>(rounds) * static_cast<double>(cards));
  const double before = (one_by_one_ns - reach_ns) * per_card, after = (one_pass_ns - reach_ns) * per_card;
  state.counters["reach_ns_per_card"] = reach_ns * per_card;
  state.counters["one_by_one_ns_per_card"] = before;
  state.counters["one_pass_ns_per_card"] = after;
  if (state.range(0) == 200000)
    bench::goal_at_least(state, "speedup", before / after, 1.5,
                         "lecture des champs d'échéance, 200000 cartes");
  else
    state.counters["speedup"] = before / after;
}
BENCHMARK(BM_DueWalkFieldReads)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv, [] { korvane_bench::kept_collections<Collection>().clear(); });
}
