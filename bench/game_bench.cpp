// One frame of the cat game in the middle of a busy game, painted at 1520 × 840 (the area at
// twice its logical size): goal under 2 ms, so that the 33 ms frame timer keeps well ahead. The
// frame step itself is measured beside it. CPU time of the whole process, so that fills Qt hands
// to its thread pool count too.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "../tests/support/game_seams.h"
#include "art/game/play_area.h"
#include "core/clock/clock.h"
#include "core/play/game.h"
#include "goals.h"

namespace korvane {
namespace {

// A game 40 s in: a dozen objects of every kind in the air, pops, hearts and the double running.
std::unique_ptr<game::Game> busy_game(const std::shared_ptr<ManualClock>& clock) {
  auto g = std::make_unique<game::Game>(
      pet::look_of("tigre", "fauve", "ravi", {"collier", "clochette", "cape", "couronne", "souris"}, "Moka"),
      clock, 42);
  g->play();
  for (int i = 0; i < 12; ++i) seam(*g)._spawn(2.2);
  for (int i = 0; i < 12; ++i) g->objs[static_cast<size_t>(i)].y = 30.0 * i;
  g->objs[0].k = "leaf";
  g->objs[1].k = "croq";
  g->objs[2].k = "star";
  g->objs[3].k = "drop";
  g->pops = {{200, 300, "+2", 0.6}, {420, 290, "×2", 0.3}};
  g->hearts = {{380, 300, 5, 0.8}, {370, 296, -5, 0.6}, {392, 290, 9, 0.4}};
  g->mult = 2;
  g->mult_left = 3;
  g->purr = 0.4;
  g->left = 20;
  return g;
}

void BM_GameFrameAt1520x840(benchmark::State& state) {
  auto clock = std::make_shared<ManualClock>();
  auto g = busy_game(clock);
  QImage img(1520, 840, QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    QPainter p(&img);
    game::paint_play_area(p, *g, QSizeF(1520, 840));
    p.end();
    g->t += 0.033;
    benchmark::DoNotOptimize(img.constBits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 2, "image du jeu");
}
BENCHMARK(BM_GameFrameAt1520x840)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_GameStep(benchmark::State& state) {
  auto clock = std::make_shared<ManualClock>();
  auto g = busy_game(clock);
  for (auto _ : state) {
    clock->advance(0.033);
    g->step();
    if (!g->running || g->left < 5) {
      state.PauseTiming();
      g = busy_game(clock);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
