// The dashboard's card actions on a 50,000-card collection.
//
//   bench_dashboard_actions [--benchmark_...]
//
// The keyword window's live count over every module ("Chercher dans tous mes modules"), one
// keystroke: under 50 ms. Removing or moving 5,000 ticked cards, before the save (a set of
// identities, one pass per module): under 100 ms. Starring 5,000 ticked cards in memory, for the
// single write that follows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "bench_cards.h"
#include "core/dashboard/card_actions.h"
#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/dashboard/keyword_dialog.h"
#include "ui/kit/theme.h"

namespace {

using namespace korvane;
using card_actions::Picked;

// CARDS / TICKED is the step between ticked cards, so it must divide evenly for exactly TICKED
// rows to come out.
constexpr int CARDS = 50000, MODULES = 40, TICKED = 5000;

// Every tenth card of the collection, ticked.
std::vector<Picked> ticked(const ModuleCollection& data) {
  // The counter runs on across modules, so the ticks touch all of them: 125 of the 1,250 cards in
  // each. Rows hold the module name and the card reference found in data, so they must be taken
  // from the collection about to be changed.
  std::vector<Picked> rows;
  int i = 0;
  for (const auto& [name, list] : data)
    for (const FicheRef& f : *list)
      if (i++ % (CARDS / TICKED) == 0) rows.push_back({name, f});
  return rows;
}

void BM_KeywordCountEverywhere(benchmark::State& state) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  korvane_bench::Generator gen;
  st.data = gen.collection(CARDS, MODULES);
  Theme theme{"clair"};
  const std::string module = st.data.begin()->first;
  // The window owns its controller object.
  auto* kd = new KeywordDialog(st, theme, nullptr, module);
  // Only the window is held here, because deleting kd as well would free it twice. Being declared
  // after st and theme, it is destroyed before them.
  std::unique_ptr<QDialog> window(kd->dialog);
  // Ticked before the clock starts, so that the loop times only the keystrokes.
  kd->everywhere->setChecked(true);
  // Neighbouring entries must differ, also from last back to first: QLineEdit signals a change
  // only when the text really changes, so a repeated word would time no filtering.
  const QString words[] = {QStringLiteral("c"), QStringLiteral("cœ"), QStringLiteral("cœur"),
                           QStringLiteral("cœur a"), QStringLiteral("cœur ar")};
  size_t i = 0;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    kd->field->setText(words[i++ % std::size(words)]);  // one keystroke: filter and count
    benchmark::DoNotOptimize(kd->selection.size());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 50, "mots-clés partout");
}
BENCHMARK(BM_KeywordCountEverywhere)->Unit(benchmark::kMillisecond);

void BM_DeleteTicked(benchmark::State& state) {
  korvane_bench::Generator gen;
  const ModuleCollection base = gen.collection(CARDS, MODULES);
  bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    // Both clocks stop while the input is rebuilt: the library's own and the one the goal is
    // checked against.
    state.PauseTiming();
    timed.pause();
    ModuleCollection data;
    // Each pass needs its own list objects. Sharing those of base would let the first pass remove
    // the cards for good and leave the later ones nothing to do.
    for (const auto& [name, list] : base) data.set(name, std::make_shared<FicheList>(*list));
    const auto rows = ticked(data);
    timed.resume();
    state.ResumeTiming();
    // Gathering the modules and identities from the rows is part of the action, so it is timed
    // too.
    card_actions::remove_cards(data, card_actions::source_modules(rows), card_actions::identities(rows));
    benchmark::DoNotOptimize(data.size());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 100, "suppression de 5000 cartes");
}
BENCHMARK(BM_DeleteTicked)->Unit(benchmark::kMillisecond);

void BM_MoveTicked(benchmark::State& state) {
  korvane_bench::Generator gen;
  const ModuleCollection base = gen.collection(CARDS, MODULES);
  bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    state.PauseTiming();
    timed.pause();
    ModuleCollection data;
    for (const auto& [name, list] : base) data.set(name, std::make_shared<FicheList>(*list));
    // The target exists before the clock resumes and is empty, so it adds no rows to the ticked
    // ones.
    data.set("Cible", std::make_shared<FicheList>());
    const auto rows = ticked(data);
    timed.resume();
    state.ResumeTiming();
    card_actions::move_cards(data, rows, "Cible");
    benchmark::DoNotOptimize(data.size());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 100, "déplacement de 5000 cartes");
}
BENCHMARK(BM_MoveTicked)->Unit(benchmark::kMillisecond);

void BM_StarTicked(benchmark::State& state) {
  korvane_bench::Generator gen;
  ModuleCollection data = gen.collection(CARDS, MODULES);
  const auto rows = ticked(data);
  bool on = true;
  for (auto _ : state) {
    // Works on the same cards in every pass, with no copy. Flipping the value gives each pass
    // stars to change; a constant one would find them already set from the second pass on.
    benchmark::DoNotOptimize(card_actions::set_stars(rows, on));
    on = !on;
  }
  state.counters["writes"] = 1;
}
BENCHMARK(BM_StarTicked)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}
