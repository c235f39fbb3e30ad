#pragma once

// The one way a benchmark says whether a figure met its goal: the figure and its goal as counters
// side by side ("<name>" and "<name>_goal"), and, when the goal is missed, one line on the standard
// error that begins with MISSED_GOAL, which ./dev bench gathers into its closing list after the
// program's name. `run` names the run when a benchmark has several (its argument), and tells apart
// benchmarks of one program that report a figure of the same name.
//
// A benchmark whose iterations the library chooses is run several times, each run longer than the
// last, and only the last is the one it reports: a figure's verdict is kept until the program ends
// and only the last one given is printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline constexpr const char* MISSED_GOAL = "OBJECTIF MANQUÉ";

namespace detail {
// The last verdict of each figure (empty when met), in the order the figures first came.
struct Verdicts {
  std::vector<std::string> order;
  std::map<std::string, std::string> missed;
  Verdicts() = default;
  Verdicts(const Verdicts&) = delete;
  Verdicts& operator=(const Verdicts&) = delete;
  ~Verdicts() {
    for (const std::string& key : order)
      if (const std::string& line = missed[key]; !line.empty()) std::fputs(line.c_str(), stderr);
  }
};
inline Verdicts& verdicts() {
  static Verdicts v;
  return v;
}

inline void report(benchmark::State& state, const std::string& name, double value, double goal, bool met,
                   const char* sign, const std::string& run) {
  state.counters[name] = value;
  state.counters[name + "_goal"] = goal;
  const std::string key = run + "\n" + name;
  Verdicts& v = verdicts();
  if (!v.missed.count(key)) v.order.push_back(key);
  std::string& line = v.missed[key];
  line.clear();
  if (met) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s : %s%s%s = %.4g (objectif %s %.4g)\n", MISSED_GOAL, run.c_str(),
                run.empty() ? "" : " ", name.c_str(), value, sign, goal);
  line = text;
}
}  // namespace detail

// A figure that must stay at or below its goal (a time, a share of a core, a peak of memory).
inline void goal_at_most(benchmark::State& state, const std::string& name, double value, double goal,
                         const std::string& run = {}) {
  detail::report(state, name, value, goal, value <= goal, "≤", run);
}

// A figure that must reach its goal (a speed-up).
inline void goal_at_least(benchmark::State& state, const std::string& name, double value, double goal,
                          const std::string& run = {}) {
  detail::report(state, name, value, goal, value >= goal, "≥", run);
}

// The mean time of one iteration in milliseconds, from its making until `ms` is asked, on the wall
// clock, in CPU time of this thread or of the whole process (every thread), as the benchmark itself
// is timed (by default the library counts this thread's CPU time). A
// loop that pauses the benchmark's timing pauses this one beside it.
class MeanTime {
 public:
  enum Clock { WALL, THREAD_CPU, PROCESS_CPU };
  explicit MeanTime(Clock clock) : clock_(clock), start_(now()) {}
  void pause() { paused_at_ = now(); }
  void resume() { start_ += now() - paused_at_; }
  double ms(const benchmark::State& state) const {
    return (now() - start_) * 1e3 / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  }

 private:
  double now() const {
    timespec ts{};
    clock_gettime(clock_ == WALL         ? CLOCK_MONOTONIC
                  : clock_ == THREAD_CPU ? CLOCK_THREAD_CPUTIME_ID
                                         : CLOCK_PROCESS_CPUTIME_ID,
                  &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  Clock clock_;
  double start_;
  double paused_at_ = 0;
};

}  // namespace bench
