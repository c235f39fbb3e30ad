// Storing pictures of one size through one ImageStore, as an import does.
//
//   bench_imagestore [--benchmark_...]
//
// 4,000 distinct pictures of 8 bytes each stored into an empty folder, then the same 4,000 again
// (each found among the 4,000 of its size): under 10 s each, and in practice far under; a store
// that compared each new picture with every file of its size took minutes for the first pass.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/storage/imagestore.h"
#include "goals.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

constexpr int PICTURES = 4000;

// PICTURES files of 8 bytes, all different, in their own folder.
std::vector<std::string> sources(const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<std::string> out;
  for (int i = 0; i < PICTURES; ++i) {
    char bytes[9];
    std::snprintf(bytes, sizeof bytes, "px%06d", i);
    const fs::path p = folder / ("image" + std::to_string(i) + ".png");
    std::ofstream(p, std::ios::binary).write(bytes, 8);
    out.push_back(p.string());
  }
  return out;
}

void BM_StoreSameSizePictures(benchmark::State& state) {
  const bool again = state.range(0) != 0;
  QTemporaryDir tmp;
  const fs::path root(tmp.path().toStdString());
  const std::vector<std::string> files = sources(root / "pack");
  int round = 0;
  bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    state.PauseTiming();
    timed.pause();
    const fs::path folder = root / ("images" + std::to_string(round++));
    if (again) {
      ImageStore first(folder.string());
      for (const std::string& f : files) first.store(f);
    }
    timed.resume();
    state.ResumeTiming();
    ImageStore store(folder.string());
    size_t copied = 0;
    for (const std::string& f : files) copied += store.store(f).second;
    benchmark::DoNotOptimize(copied);
    if (copied != (again ? 0u : size_t(PICTURES))) state.SkipWithError("wrong number of copies");
  }
  state.SetItemsProcessed(state.iterations() * PICTURES);
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 10000, again ? "déjà rangées" : "dossier vide");
}
BENCHMARK(BM_StoreSameSizePictures)
    ->ArgName("already_stored")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
