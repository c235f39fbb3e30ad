// Resident memory of the real program over its first seconds on a large data folder.
//
//   bench_startup_memory [--benchmark_...]
//
// For 50,000 and 200,000 cards (those of bench_json), and none, fills a temporary data folder whose daily
// backup is due (its backup folder beside the data folder, the guided tour already seen), starts
// the build folder's sollvanta on it (offscreen; on $DISPLAY instead when SOLLVANTA_BENCH_DISPLAY
// is set), waits for the "fenêtre affichée" step of its start-up trace, then reads /proc/PID/status
// every 20 ms for 12 s:
//   file_mb      the cards file's size
//   shown_x      VmRSS when the window shows, over the file's size
//   max_x        the largest VmRSS seen in the 12 s, over the file's size
//   rss_12s_x    VmRSS 12 s after the window shows, over the file's size (goal: at most 4)
//   peak_x       VmHWM at the end, the peak since the process began, over the file's size (goal:
//                at most 5)
//   backup_done  1 when the day's archive is in the backup folder by the end
//   anon_12s_x   the part of rss_12s_x that no file backs (the heap: the cards, the bytes kept for
//                the next save, the program's own records), over the file's size
//   mapped_12s_x the part that files back (the program, its libraries, fonts), over the file's size
// With no card at all (the first run, 0 cards, an empty cards file), the same in megabytes: what
// the program takes whatever the collection (rss_12s_mb, anon_12s_mb, mapped_12s_mb).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_cards.h"
#include "core/startup/journal.h"
#include "core/storage/jsonio.h"
#include "goals.h"

namespace {

namespace fs = std::filesystem;

using clock_type = std::chrono::steady_clock;

// A field of /proc/PID/status in bytes ("VmRSS", "VmHWM"), 0 when it cannot be read.
double status_bytes(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) * 1024.0;
  return 0;
}

bool trace_has(const std::string& trace, const std::string& step) {
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(step, 0) == 0) return true;
  return false;
}

void BM_ResidentAfterWindowShown(benchmark::State& state) {
  const int cards = int(state.range(0));
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "sollvanta";
  if (!fs::exists(program)) {
    state.SkipWithError("no sollvanta program beside the benchmarks");
    return;
  }
  const fs::path root = fs::temp_directory_path() / ("sollvanta_bench_startup_memory_" +
                                                     std::to_string(getpid()) + "_" + std::to_string(cards));
  const fs::path data = root / "donnees", backups = root / "sauvegardes";
  fs::create_directories(data);
  korvane::atomic_write_json(
      (data / "modules_fiches.json").string(),
      cards > 0 ? korvane_bench::Generator().collection(cards, cards / 400) : korvane::ModuleCollection());
  korvane::atomic_write_json((data / "config_app.json").string(),
                             korvane::Json{{"tour_done", true}, {"auto_backup_dir", backups.string()}});
  const double file = double(fs::file_size(data / "modules_fiches.json"));
  const std::string trace = (data / korvane::TRACE_NAME).string();

  for (auto _ : state) {
    fs::remove(trace);
    fs::remove_all(backups);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("SOLLVANTA_DATA", data.c_str(), 1);
      if (!std::getenv("SOLLVANTA_BENCH_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto started = clock_type::now();
    while (!trace_has(trace, "fen\u00EAtre affich\u00E9e") &&
           clock_type::now() - started < std::chrono::seconds(120))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double shown = status_bytes(pid, "VmRSS");
    const auto t0 = clock_type::now();
    double largest = shown;
    while (clock_type::now() - t0 < std::chrono::seconds(12)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      largest = std::max(largest, status_bytes(pid, "VmRSS"));
    }
    const double at_12s = status_bytes(pid, "VmRSS");
    const double anon = status_bytes(pid, "RssAnon"), mapped = status_bytes(pid, "RssFile");
    const double peak = status_bytes(pid, "VmHWM");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    bool archive = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(backups, ec))
      archive = archive || e.path().extension() == ".zip";
    if (shown == 0) {
      state.SkipWithError("the program did not show its window");
      break;
    }
    state.counters["backup_done"] = archive ? 1 : 0;
    if (cards == 0) {
      state.counters["rss_12s_mb"] = at_12s / 1048576.0;
      state.counters["anon_12s_mb"] = anon / 1048576.0;
      state.counters["mapped_12s_mb"] = mapped / 1048576.0;
      continue;
    }
    state.counters["file_mb"] = file / 1048576.0;
    state.counters["shown_x"] = shown / file;
    state.counters["max_x"] = largest / file;
    const std::string run = std::to_string(cards) + " cartes";
    bench::goal_at_most(state, "rss_12s_x", at_12s / file, 4, run);
    bench::goal_at_most(state, "peak_x", peak / file, 5, run);
    state.counters["anon_12s_x"] = anon / file;
    state.counters["mapped_12s_x"] = mapped / file;
  }
  fs::remove_all(root);
}

}  // namespace

BENCHMARK(BM_ResidentAfterWindowShown)
    ->Arg(0)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
