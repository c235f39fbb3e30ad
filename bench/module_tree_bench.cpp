// Start-up with a very wide and a very deep module tree.
//
//   bench_module_tree [--benchmark_...]
//
// Writes two data folders: 100,000 top-level modules, and a chain of 10,000 modules each the only
// sub-module of the one before (the deepest name holds 10,000 segments). Each iteration does what
// start-up does with the modules: AppState reads the cards file and puts the collection in display
// order, then the tree is laid out (display order and children map). The counters split the time;
// all of it must stay under a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/jsonio.h"
#include "goals.h"

namespace {

namespace fs = std::filesystem;
using korvane::ModuleCollection;

constexpr int FLAT_MODULES = 100000;
constexpr int LEVELS = 10000;

// Text built by appending: "u" + std::to_string(n) draws a false -Wrestrict from GCC 12 at -O3.
std::string numbered(const char* stem, int n) {
  std::string out = stem;
  out += std::to_string(n);
  return out;
}

korvane::FicheListRef one_card(int n) {
  return korvane::make_fiche_list({korvane::make_fiche(
      {{"type", "standard"}, {"question", numbered("Question ", n)}, {"uid", numbered("u", n)}})});
}

ModuleCollection flat() {
  ModuleCollection data;
  auto& entries = data.entries();
  entries.reserve(FLAT_MODULES);
  // Not in display order, so that normalising has something to do.
  for (int i = FLAT_MODULES - 1; i >= 0; --i) entries.emplace_back(numbered("Module ", i), one_card(i));
  return data;
}

ModuleCollection chain() {
  ModuleCollection data;
  auto& entries = data.entries();
  entries.reserve(LEVELS);
  std::string name = "Niveau";
  for (int i = 0; i < LEVELS; ++i) {
    if (i) name += " > N";
    entries.emplace_back(name, one_card(i));
  }
  return data;
}

struct Folder {
  fs::path dir;
  size_t modules = 0;
};

std::vector<fs::path>& written() {
  static std::vector<fs::path> dirs;
  return dirs;
}

Folder write_folder(const std::string& stem, const ModuleCollection& data) {
  Folder f{fs::temp_directory_path() / ("sollvanta_bench_" + stem), data.size()};
  written().push_back(f.dir);
  fs::remove_all(f.dir);
  fs::create_directories(f.dir);
  korvane::atomic_write_json((f.dir / "modules_fiches.json").string(), data);
  std::cerr << stem << ": " << data.size() << " modules, cards file "
            << fs::file_size(f.dir / "modules_fiches.json") / 1e6 << " MB\n";
  return f;
}

Folder& flat_folder() {
  static Folder f = write_folder("flat", flat());
  return f;
}
Folder& chain_folder() {
  static Folder f = write_folder("chain", chain());
  return f;
}

void start_up(benchmark::State& state, const Folder& folder, const std::string& name) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double load = 0, order = 0, children = 0, worst = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    korvane::AppStateOptions options;
    options.data_dir = folder.dir.string();
    options.notifier = [](const korvane::Notice&) {};
    korvane::AppState app(std::move(options));
    const auto t1 = clock::now();
    auto names = korvane::display_order(app.data);
    const auto t2 = clock::now();
    auto map = korvane::_children_map(app.data);
    const auto t3 = clock::now();
    benchmark::DoNotOptimize(names);
    benchmark::DoNotOptimize(map);
    if (app.data.size() != folder.modules || names.size() != folder.modules) {
      std::cerr << "wrong module count\n";
      std::abort();
    }
    state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    load += ms(t1 - t0);
    order += ms(t2 - t1);
    children += ms(t3 - t2);
    worst = std::max(worst, ms(t3 - t0));
  }
  const double n = double(state.iterations());
  state.counters["state_ms"] = load / n;
  state.counters["display_order_ms"] = order / n;
  state.counters["children_map_ms"] = children / n;
  // All of it, the worst run.
  bench::goal_at_most(state, "worst_ms", worst, 1000, name);
}

void BM_StartUpFlat(benchmark::State& state) {
  start_up(state, flat_folder(), "100000 modules de premier niveau");
}
void BM_StartUpDeep(benchmark::State& state) {
  start_up(state, chain_folder(), "chaîne de 10000 modules");
}

}  // namespace

BENCHMARK(BM_StartUpFlat)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_StartUpDeep)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& dir : written()) fs::remove_all(dir);
  return 0;
}
