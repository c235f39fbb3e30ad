// Reading and writing the cards file, against python3's json module on the same file.
//
//   bench_json [--benchmark_...]
//
// Builds 50,000 realistic cards, writes them to a temporary file, times python3's json.loads and
// json.dumps (ensure_ascii=False, compact separators; best of 5) on that file through
// json_bench_python.py, then our read (file -> ModuleCollection) and our serialisation
// (ModuleCollection -> bytes, on as many threads as the machine offers and on one). Each of ours
// reports python's time and the speed-up as counters; freeing the result is timed apart (free_ms)
// and counted on neither side. The same file is also read by nlohmann's own parser into the same
// ordered record type, the library our reader stands in for (it cannot read the NaN and Infinity
// the data files may hold, nor keep an integer beyond 64 bits: the figure is its speed alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "bench_cards.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace {

using korvane::Json;
using korvane::ModuleCollection;

constexpr int CARDS = 50000;
constexpr int MODULES = 125;

struct Fixture {
  std::string path;
  ModuleCollection data;
  size_t bytes = 0;
  double python_loads = 0;
  double python_dumps = 0;
  bool python_same = false;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void prepare() {
  Fixture& f = fixture();
  f.data = korvane_bench::Generator().collection(CARDS, MODULES);
  f.path = (std::filesystem::temp_directory_path() / "sollvanta_bench_cards.json").string();
  korvane::atomic_write_json(f.path, f.data);
  f.bytes = std::filesystem::file_size(f.path);

  const std::string command = "python3 '" SOLLVANTA_BENCH_DIR "/json_bench_python.py' '" + f.path + "' 5";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    int same = 0;
    if (std::fscanf(pipe, "%lf %lf %d", &f.python_loads, &f.python_dumps, &same) == 3)
      f.python_same = same == 1;
    pclose(pipe);
  }
  std::cerr << "cards file: " << f.bytes / 1e6 << " MB, " << CARDS << " cards in " << MODULES << " modules\n"
            << "python3 json.loads " << f.python_loads * 1e3 << " ms, json.dumps " << f.python_dumps * 1e3
            << " ms (best of 5); python's dump is byte-identical to our file: "
            << (f.python_same ? "yes" : "NO") << "\n";
}

// Times `make` for every iteration, leaving out the freeing of what it made (python's figures
// leave it out too). Reports python's best time for the same work, ours (best and mean), and the
// speed-ups: best against best, and python's best against our mean.
template <typename Make>
void timed(benchmark::State& state, double python_seconds, Make make) {
  using clock = std::chrono::steady_clock;
  double total = 0;
  double best = 1e9;
  double teardown = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    auto result = make();
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(result);
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    total += seconds;
    best = std::min(best, seconds);
    { auto gone = std::move(result); }
    teardown += std::chrono::duration<double>(clock::now() - t1).count();
  }
  const double mean = total / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture().bytes));
  state.counters["python_ms"] = python_seconds * 1e3;
  state.counters["best_ms"] = best * 1e3;
  state.counters["mean_ms"] = mean * 1e3;
  state.counters["speedup"] = python_seconds / best;
  state.counters["speedup_mean"] = python_seconds / mean;
  state.counters["free_ms"] = teardown / double(state.iterations()) * 1e3;
}

// The read of the program (as many threads as the machine offers, at most 8), and the same read on
// one thread.
void read_collection(benchmark::State& state, unsigned threads) {
  timed(state, fixture().python_loads, [threads] {
    auto [data, error] = korvane::load_collection(fixture().path, threads);
    if (error || data.size() != size_t(MODULES)) {
      std::cerr << "read failed: " << error.value_or("wrong module count") << "\n";
      std::abort();
    }
    return std::move(data);
  });
}
void BM_ReadCollection(benchmark::State& state) {
  read_collection(state, 0);
}
void BM_ReadCollectionOneThread(benchmark::State& state) {
  read_collection(state, 1);
}

void BM_ReadCollectionByNlohmann(benchmark::State& state) {
  timed(state, fixture().python_loads, [] {
    std::ifstream in(fixture().path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json data = Json::parse(text);
    if (data.size() != size_t(MODULES)) std::abort();
    return data;
  });
}

// The serialisation of the program (as many threads as the machine offers, at most 8), and the
// same on one thread; both must give the file's bytes, which python's dump gives too.
void serialise_collection(benchmark::State& state, unsigned threads) {
  const std::string expected = korvane::dump_json(fixture().data, 1);
  if (korvane::dump_json(fixture().data, threads) != expected) {
    std::cerr << "the dump on " << threads << " threads differs from the one-thread dump\n";
    std::abort();
  }
  timed(state, fixture().python_dumps, [threads] { return korvane::dump_json(fixture().data, threads); });
}
void BM_SerialiseCollection(benchmark::State& state) {
  serialise_collection(state, 0);
}
void BM_SerialiseCollectionOneThread(benchmark::State& state) {
  serialise_collection(state, 1);
}

}  // namespace

BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReadCollectionOneThread)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReadCollectionByNlohmann)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SerialiseCollection)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SerialiseCollectionOneThread)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(fixture().path);
  return 0;
}
