// The weight optimiser on a log of 100,000 reviews drawn from known FSRS-5 weights with noise.
// The log comes from fsrs_optimizer_reference.py (which also runs the public reference optimiser
// on it when that is installed); it is written first when missing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/srs/fsrs_optimizer.h"

namespace korvane {
namespace {

// SOLLVANTA_FSRS_LOG_DIR chooses another folder.
std::string folder() {
  const char* dir = std::getenv("SOLLVANTA_FSRS_LOG_DIR");
  return dir && *dir ? dir : "/tmp/sollvanta_fsrs";
}

fsrs_optimizer::Sequences read_log() {
  const std::string FOLDER = folder();
  const std::string path = FOLDER + "/log.txt";
  if (!std::filesystem::exists(path)) {
    const std::string cmd =
        "python3 " SOLLVANTA_BENCH_DIR "/fsrs_optimizer_reference.py --write-only " + FOLDER + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
  }
  std::ifstream in(path);
  fsrs_optimizer::Sequences seqs;
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    srs::ReviewSequence seq;
    for (std::string item; items >> item;) {
      const auto colon = item.find(':');
      seq.emplace_back(std::stoll(item.substr(0, colon)), std::stoi(item.substr(colon + 1)));
    }
    seqs.push_back(std::move(seq));
  }
  return seqs;
}

void BM_Optimize100kReviews(benchmark::State& state) {
  static const fsrs_optimizer::Sequences seqs = read_log();
  if (seqs.empty()) {
    state.SkipWithError("no review log");
    return;
  }
  fsrs_optimizer::Result r;
  for (auto _ : state) r = fsrs_optimizer::optimize(seqs);
  state.counters["logloss_after"] = r.after.logloss;
  state.counters["logloss_default"] = r.defaults.logloss;
  state.counters["rmse_after"] = r.after.rmse;
  state.counters["reviews"] = static_cast<double>(r.after.n);
}
BENCHMARK(BM_Optimize100kReviews)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
