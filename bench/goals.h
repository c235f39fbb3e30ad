#pragma once

// The one way a benchmark says whether a figure met its goal: the figure and its goal as counters
// side by side ("<name>" and "<name>_goal"), and, when the goal is missed, one line on the standard
// error that begins with MISSED_GOAL, which ./dev bench gathers into its closing list after the
// program's name. `run` names the run when a benchmark has several (its argument).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bench {

inline constexpr const char* MISSED_GOAL = "OBJECTIF MANQUÉ";

namespace detail {
inline void report(benchmark::State& state, const std::string& name, double value, double goal, bool met,
                   const char* sign, const std::string& run) {
  state.counters[name] = value;
  state.counters[name + "_goal"] = goal;
  if (!met)
    std::fprintf(stderr, "%s : %s%s%s = %.4g (objectif %s %.4g)\n", MISSED_GOAL, run.c_str(),
                 run.empty() ? "" : " ", name.c_str(), value, sign, goal);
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

}  // namespace bench
