// Start-up with a 100,000-card data folder.
//
//   bench_startup [--benchmark_...]
//
// Fills a temporary data folder with 100,000 cards (those of bench_json, in 250 modules), then
//   BM_StateFromFolder     the state's construction from that folder: reading the cards and
//                          every load-time pass over them (best and mean of the runs)
//   BM_CardsFileRead       its part that reads the cards file into records, alone (the CPU
//                          column counts every thread of the process); /1 with the file's bytes
//                          kept for the first save as the state keeps them, so that the gap to /0
//                          is what keeping them costs
//   BM_LaunchToWindowShown the real program (build folder's sollvanta, offscreen, smoke-test mode:
//                          it quits once its window is shown) started on that folder; shown_ms is
//                          the "fenêtre affichée" step of its start-up trace, against the goal of
//                          300 ms, and the trace's steps are printed once
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_cards.h"
#include "core/startup/journal.h"
#include "core/state/cards_file_cache.h"
#include "core/state/state.h"
#include "core/storage/jsonio.h"
#include "goals.h"

namespace {

namespace fs = std::filesystem;

constexpr int CARDS = 100000;
constexpr int MODULES = 250;

using clock_type = std::chrono::steady_clock;

std::string& data_dir() {
  static std::string dir;
  return dir;
}

void BM_StateFromFolder(benchmark::State& state) {
  double best = 1e9, total = 0;
  size_t cards = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    korvane::AppStateOptions options;
    options.data_dir = data_dir();
    korvane::AppState app(std::move(options));
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
    total += seconds;
    cards = 0;
    for (const auto& [name, list] : app.data) cards += list->size();
    app.leave_data_to_exit();  // as the program's quit does: the runs are not timed freeing
  }
  if (cards != size_t(CARDS)) state.SkipWithError("the state did not read every card");
  state.counters["best_ms"] = best * 1e3;
  state.counters["mean_ms"] = total / double(state.iterations()) * 1e3;
}

void BM_CardsFileRead(benchmark::State& state) {
  const bool for_first_save = state.range(0) != 0;
  double best = 1e9, total = 0;
  size_t cards = 0;
  static auto* const kept = new std::vector<korvane::ModuleCollection>;  // not timed freeing either
  for (auto _ : state) {
    korvane::CardsFileCache cache;
    korvane::ReadBack keep;
    if (for_first_save)
      keep = [&cache](const korvane::ModuleCollection& read, const std::shared_ptr<const void>& owner,
                      std::string_view text, const korvane::ListBytes& places,
                      const std::shared_ptr<const korvane::OpenedFile>& file) {
        cache.keep_read(read, owner, text, places, file);
      };
    const auto t0 = clock_type::now();
    auto [data, error] = korvane::load_collection(data_dir() + "/modules_fiches.json", 0, {}, keep);
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
    total += seconds;
    cards = 0;
    for (const auto& [name, list] : data) cards += list->size();
    kept->push_back(std::move(data));
  }
  if (cards != size_t(CARDS)) state.SkipWithError("the reader did not read every card");
  state.counters["best_ms"] = best * 1e3;
  state.counters["mean_ms"] = total / double(state.iterations()) * 1e3;
}

// The seconds of the trace step named `step`, or a negative number.
double trace_seconds(const std::string& trace, const std::string& step) {
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(step, 0) == 0) {
      const auto s = line.find_last_not_of(" s\r");
      const auto b = line.find_last_of(' ', s);
      return std::atof(line.substr(b + 1, s - b).c_str());
    }
  return -1;
}

void BM_LaunchToWindowShown(benchmark::State& state) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "sollvanta";
  if (!fs::exists(program)) {
    state.SkipWithError("no sollvanta program beside the benchmarks");
    return;
  }
  const std::string trace = data_dir() + "/" + korvane::TRACE_NAME;
  const std::string command = "SOLLVANTA_DATA='" + data_dir() +
                              "' SOLLVANTA_SMOKE_TEST=1 QT_QPA_PLATFORM=offscreen '" + program.string() +
                              "' >/dev/null 2>&1";
  double best = 1e9, total = 0, best_run = 1e9;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    const int rc = std::system(command.c_str());
    const double run = std::chrono::duration<double>(clock_type::now() - t0).count();
    const double shown = trace_seconds(trace, "fen\u00EAtre affich\u00E9e");
    if (rc != 0 || shown < 0) {
      state.SkipWithError("the program did not show its window");
      return;
    }
    state.SetIterationTime(shown);
    best = std::min(best, shown);
    best_run = std::min(best_run, run);
    total += shown;
  }
  bench::goal_at_most(state, "shown_ms", best * 1e3, 300, "fenêtre affichée");
  state.counters["shown_mean_ms"] = total / double(state.iterations()) * 1e3;
  state.counters["whole_run_ms"] = best_run * 1e3;  // launch to exit, the quit included
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::ifstream in(trace);
    std::cerr << in.rdbuf() << "\n";
  }
}

}  // namespace

BENCHMARK(BM_StateFromFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_CardsFileRead)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(8);
BENCHMARK(BM_LaunchToWindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  data_dir() = (fs::temp_directory_path() / ("sollvanta_bench_startup_" + std::to_string(getpid()))).string();
  fs::create_directories(data_dir());
  korvane::atomic_write_json(data_dir() + "/modules_fiches.json",
                             korvane_bench::Generator().collection(CARDS, MODULES));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(data_dir());
  return 0;
}
