// The weight optimiser beside the public reference optimiser (npm package fsrs-rs-nodejs, run
// through node), on the same logs drawn from known FSRS-5 weights with noise: about 100,000
// reviews, then 2,000 and 20,000 cards. The logs come from fsrs_optimizer_reference.py; each is
// written first when missing. Both fits are scored by our own replay, so their log losses compare.
//
// Counters: wall and CPU seconds of the whole process (every thread), the log loss of the fitted
// weights; the reference's rows give the same for its fit. A reference row is skipped when node
// or the package is missing (`./dev bench` installs the package beside the build).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "core/srs/fsrs_optimizer.h"

namespace korvane {
namespace {

// SOLLVANTA_FSRS_LOG_DIR chooses another folder.
std::string folder(int cards) {
  const char* dir = std::getenv("SOLLVANTA_FSRS_LOG_DIR");
  const std::string base = dir && *dir ? dir : "/tmp/sollvanta_fsrs";
  return cards == 0 ? base : base + "_" + std::to_string(cards);
}

std::string log_path(int cards) {
  const std::string dir = folder(cards);
  const std::string path = dir + "/log.txt";
  if (!std::filesystem::exists(path)) {
    const std::string count = cards == 0 ? "" : " --cards " + std::to_string(cards);
    const std::string cmd = "python3 " SOLLVANTA_BENCH_DIR "/fsrs_optimizer_reference.py --write-only" +
                            count + " " + dir + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
  }
  return path;
}

const fsrs_optimizer::Sequences& read_log(int cards) {
  static std::map<int, fsrs_optimizer::Sequences> logs;
  auto [it, fresh] = logs.try_emplace(cards);
  if (!fresh) return it->second;
  std::ifstream in(log_path(cards));
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    srs::ReviewSequence seq;
    for (std::string item; items >> item;) {
      const auto colon = item.find(':');
      seq.emplace_back(std::stoll(item.substr(0, colon)), std::stoi(item.substr(colon + 1)));
    }
    if (!seq.empty()) it->second.push_back(std::move(seq));
  }
  return it->second;
}

double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The three logs, each fitted once: a fit takes seconds.
void on_every_log(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void BM_Optimize(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const fsrs_optimizer::Sequences& seqs = read_log(cards);
  if (seqs.empty()) {
    state.SkipWithError("no review log");
    return;
  }
  fsrs_optimizer::Result r;
  double cpu = 0;
  for (auto _ : state) {
    const double before = process_cpu_seconds();
    r = fsrs_optimizer::optimize(seqs);
    cpu += process_cpu_seconds() - before;
  }
  state.counters["cards"] = static_cast<double>(seqs.size());
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["logloss"] = r.after.logloss;
  state.counters["logloss_default"] = r.defaults.logloss;
  state.counters["reviews"] = static_cast<double>(r.after.n);
}
BENCHMARK(BM_Optimize)->Apply(on_every_log);

// The reference run in a node process of its own; its wall and CPU times are what node measures
// around the fit alone (every thread of the process), leaving out node's start and the log's reading.
void BM_Reference(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const fsrs_optimizer::Sequences& seqs = read_log(cards);
  const std::string module_dir = SOLLVANTA_FSRS_REFERENCE_DIR;
  if (seqs.empty() || !std::filesystem::exists(module_dir + "/node_modules/fsrs-rs-nodejs")) {
    state.SkipWithError("reference optimiser not installed (./dev bench installs it)");
    return;
  }
  const std::string cmd =
      "node " SOLLVANTA_BENCH_DIR "/fsrs_optimizer_reference.cjs " + module_dir + " " + log_path(cards);
  std::string out;
  for (auto _ : state) {
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) break;
    char buf[4096];
    out.clear();
    while (fgets(buf, sizeof buf, pipe.get())) out += buf;
  }
  std::istringstream in(out);
  std::string word;
  double seconds = 0, node_cpu = 0;
  std::vector<double> w;
  while (in >> word) {
    if (word == "seconds") in >> seconds;
    if (word == "cpu") in >> node_cpu;
    if (word == "weights")
      for (double v; w.size() < srs::WEIGHT_COUNT && in >> v;) w.push_back(v);
  }
  if (w.size() != srs::WEIGHT_COUNT) {
    state.SkipWithError("the reference gave no weights");
    return;
  }
  state.counters["cards"] = static_cast<double>(seqs.size());
  state.counters["fit_wall_s"] = seconds;
  state.counters["cpu_s"] = node_cpu;
  state.counters["logloss"] = fsrs_optimizer::evaluate(seqs, w).logloss;
}
BENCHMARK(BM_Reference)->Apply(on_every_log);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
