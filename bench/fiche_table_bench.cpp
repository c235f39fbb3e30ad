// The dashboard's card table with a long list.
//
//   bench_fiche_table [--benchmark_...]
//
// set_rows hands 50,000 ready row records to the table (one model reset, rows of one fixed
// height, nothing measured per row): under 50 ms. A full repaint of the rows in view, the cell
// painting of every visible cell into an image: under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>
#include <string>

#include "../tests/ui/dashboard/fiche_table_fixture.h"
#include "goals.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/theme.h"

namespace {

using namespace korvane;
using korvane::testing::fiche_rows;
using korvane::testing::tick_rows;

struct Table {
  Theme theme{"clair"};
  FicheTable table{theme};
  Table() {
    table.resize(1100, 36 + 12 * 50 + 50);
    table.show();
    QApplication::processEvents();
  }
};

void BM_SetRows50000(benchmark::State& state) {
  Table t;
  const FicheRows rows = fiche_rows(50000);
  bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    state.PauseTiming();
    timed.pause();
    FicheRows copy = rows;  // set_rows takes the list; the records stay shared
    timed.resume();
    state.ResumeTiming();
    t.table.set_rows(std::move(copy), {}, state.range(0) != 0);
    QApplication::processEvents();  // the layout the reset posted
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 50,
                      "set_rows, keep_scroll " + std::to_string(state.range(0)));
}
BENCHMARK(BM_SetRows50000)->Arg(0)->Arg(1)->ArgName("keep_scroll")->Unit(benchmark::kMillisecond);

void BM_RepaintVisibleRows(benchmark::State& state) {
  Table t;
  t.table.set_rows(fiche_rows(50000));
  t.table.view->verticalScrollBar()->setValue(20000 * 50);
  tick_rows(*t.table.view, 20002, 20004);
  QApplication::processEvents();
  QWidget* viewport = t.table.view->viewport();
  QImage img(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    QPainter p(&img);
    viewport->render(&p);
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 5, "repeinte");
}
BENCHMARK(BM_RepaintVisibleRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  install_font_fallbacks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
