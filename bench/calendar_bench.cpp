// The revision calendar counts every card of the collection by due day once, when it opens.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <memory>

#include "core/state/state.h"
#include "core/tools/calendar.h"

namespace korvane {
namespace {

void BM_CalendarDayCounts(benchmark::State& bench) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  const QDate start(2026, 1, 1);
  // 50 modules of 1,000 cards, due over a year; one module out of review and a few cards out by
  // themselves, as in a real collection.
  for (int m = 0; m < 50; ++m) {
    FicheList cards;
    for (int i = 0; i < 1000; ++i)
      cards.push_back(make_fiche(
          Json{{"question", "q"},
               {"reponse", "r"},
               {"hors_srs", i % 97 == 0},
               {"due_date", start.addDays((i * 7 + m) % 365).toString(Qt::ISODate).toStdString()}}));
    st.data.set("Module " + std::to_string(m), make_fiche_list(std::move(cards)));
  }
  st.config["srs_off"] = {{"modules", {"Module 7"}}};
  for (auto _ : bench) benchmark::DoNotOptimize(due_day_counts(st));
}
BENCHMARK(BM_CalendarDayCounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
