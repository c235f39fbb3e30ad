// The dashboard's browsing over a large collection: rebuilding the sidebar with its due counts,
// filling the table of a 10,000-card module under a search, and the favourites view.
//
//   bench_dashboard_browse [--benchmark_...]
//
// 1,000 modules (250 main modules, each with three sub-modules) and 50,000 cards: 40 cards in most
// modules, 10,000 in "Module 0", every twentieth card starred, half of them due. Limits:
// update_module_list 40 ms, update_fiches_list with a search 40 ms, the favourites view 60 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/clock/clock.h"
#include "core/dashboard/browse.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "dashboard_host.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"

namespace {

using namespace korvane;

void fill(AppState& st) {
  int n = 0;
  auto list_of = [&](int count) {
    FicheList cards;
    for (int i = 0; i < count; ++i, ++n) {
      Json c = {{"type", "standard"},
                {"question", "Question " + std::to_string(n) + " sur le cœur"},
                {"reponse", "Réponse " + std::to_string(n)},
                {"repetition", n % 3},
                {"due_date", n % 2 ? "2026-01-10" : "2026-02-10"}};
      if (n % 20 == 0) c["favori"] = true;
      cards.push_back(make_fiche(std::move(c)));
    }
    return make_fiche_list(std::move(cards));
  };
  for (int m = 0; m < 250; ++m) {
    const std::string main = "Module " + std::to_string(m);
    st.data.set(main, list_of(m == 0 ? 10000 : 40));
    for (int s = 1; s <= 3; ++s) st.data.set(main + " > Partie " + std::to_string(s), list_of(40));
  }
}

struct Page {
  DashboardBenchHost host;
  std::unique_ptr<Dashboard> page;
  Page() {
    fill(*host.st);
    page = host.make_page();
  }
};

Page& shared() {
  static Page p;
  return p;
}

void BM_UpdateModuleList(benchmark::State& state) {
  Page& p = shared();
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) p.page->update_module_list();
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 40, "liste des modules");
}
BENCHMARK(BM_UpdateModuleList)->Unit(benchmark::kMillisecond);

// The part of the rebuild that needs no widget: the due counts and the tree's arguments.
void BM_TreeArguments(benchmark::State& state) {
  Page& p = shared();
  for (auto _ : state) benchmark::DoNotOptimize(tree_arguments(*p.host.st, "2026-01-15"));
}
BENCHMARK(BM_TreeArguments)->Unit(benchmark::kMillisecond);

void BM_TableOfALargeModuleWithSearch(benchmark::State& state) {
  Page& p = shared();
  p.host.st->current_module = "Module 0";
  p.host.view().fiche_query = "cœur";
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) p.page->update_fiches_list();
  p.host.view().fiche_query.clear();
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 40, "table filtrée");
}
BENCHMARK(BM_TableOfALargeModuleWithSearch)->Unit(benchmark::kMillisecond);

void BM_FavouritesView(benchmark::State& state) {
  Page& p = shared();
  p.host.st->current_module = FAV_KEY;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) p.page->update_fiches_list();
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 60, "favoris");
}
BENCHMARK(BM_FavouritesView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}
