// The zen garden: replaying a garden of 40,000 raked points into the sand image (under 500 ms) and
// one repaint of the sand view with 300 items whose sprites are cached (under 4 ms), as it comes
// again and after a change of the record (one item moved). Beside them, the repaint after every
// item changed, which composes the whole view again: what any change cost while a change of the
// record made the whole picture stale.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <functional>
#include <string>

#include "art/zen/items.h"
#include "core/random/mt19937.h"
#include "core/zen/garden.h"
#include "goals.h"
#include "ui/zen/sand_view.h"

namespace korvane {
namespace {

// Strokes of 50 points wandering over the sand, 40,000 points in all.
Json raked_garden(int points) {
  Json g = zen::empty_garden();
  Mt19937 rnd(3);
  for (int done = 0; done < points;) {
    Json s = Json::array({"r"});
    double x = rnd.uniform(50, 950), y = rnd.uniform(50, 590);
    for (int i = 0; i < 50 && done < points; ++i, ++done) {
      x = std::clamp(x + rnd.uniform(-6, 6), 0.0, 1000.0);
      y = std::clamp(y + rnd.uniform(-6, 6), 0.0, 640.0);
      s.push_back(zen::round1(x));
      s.push_back(zen::round1(y));
    }
    g["ops"].push_back(std::move(s));
  }
  return g;
}

void BM_ReplayFortyThousandPoints(benchmark::State& state) {
  Json g = raked_garden(40000);
  SandView view(g);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) view.replay();
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 500, "rejeu");
}
BENCHMARK(BM_ReplayFortyThousandPoints)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// 300 items, their sprites cached: the same garden on every draw.
Json garden_with_items() {
  Json g = zen::empty_garden();
  Mt19937 rnd(5);
  const char* kinds[] = {"pierre", "mousse", "feuille"};
  for (int i = 0; i < 300; ++i)
    g["items"].push_back(Json{{"k", kinds[i % 3]},
                              {"x", zen::round1(rnd.uniform(0, 1000))},
                              {"y", zen::round1(rnd.uniform(0, 640))},
                              {"r", zen::round1(rnd.uniform(12, 26))},
                              {"seed", rnd.randint(0, 999999)}});
  return g;
}

// Repaints of a 1300 × 832 view of the garden with 300 items, its sprites made by a first paint;
// `change` runs on the record before each repaint.
// `goal_ms`, when given, is the goal of one repaint, named `run`.
void paint_after(benchmark::State& state, const std::function<void(Json& items, bool away)>& change,
                 double goal_ms = 0, const std::string& run = {}) {
  Json g = garden_with_items();
  SandView view(g);
  view.resize(1300, 832);
  QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
  view.render(&target);  // builds the sprites once
  bool away = false;
  const bench::MeanTime cpu(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    away = !away;
    change(g["items"], away);
    view.render(&target);
    benchmark::DoNotOptimize(target.bits());
  }
  if (goal_ms > 0) bench::goal_at_most(state, "mean_ms", cpu.ms(state), goal_ms, run);
}

void BM_PaintWithThreeHundredItems(benchmark::State& state) {
  paint_after(
      state, [](Json&, bool) {}, 4, "affichage");
}
BENCHMARK(BM_PaintWithThreeHundredItems)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same paint when the record changed before it (an item moved back and forth), so that the
// view is composed again, from the sand and the cached sprites, where the item was and is.
void BM_PaintAfterAChangeWithThreeHundredItems(benchmark::State& state) {
  const double x = garden_with_items()["items"][0]["x"].get<double>();
  paint_after(
      state, [x](Json& items, bool away) { items[0]["x"] = away ? x + 1 : x; }, 4,
      "affichage après un changement");
}
BENCHMARK(BM_PaintAfterAChangeWithThreeHundredItems)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PaintAfterEveryItemChangedWithThreeHundredItems(benchmark::State& state) {
  paint_after(state, [](Json& items, bool away) {
    for (Json& item : items) item["x"] = item["x"].get<double>() + (away ? 0.5 : -0.5);
  });
}
BENCHMARK(BM_PaintAfterEveryItemChangedWithThreeHundredItems)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
