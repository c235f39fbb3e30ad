#include "core/threads/stop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korvane {

namespace {

thread_local std::vector<const std::atomic<bool>*> flags_of_thread;

// How soon a rest hears a stop: short enough to be at once for whoever waits on the thread.
constexpr double STEP_SECONDS = 0.01;

}  // namespace

StopScope::StopScope(const std::atomic<bool>& flag) : added_(1) {
  flags_of_thread.push_back(&flag);
}

StopScope::StopScope(const std::vector<const std::atomic<bool>*>& flags) : added_(flags.size()) {
  flags_of_thread.insert(flags_of_thread.end(), flags.begin(), flags.end());
}

StopScope::~StopScope() {
  flags_of_thread.resize(flags_of_thread.size() - added_);
}

bool stop_requested() {
  return std::any_of(flags_of_thread.begin(), flags_of_thread.end(), [](const auto* f) { return f->load(); });
}

std::vector<const std::atomic<bool>*> stop_flags() {
  return flags_of_thread;
}

bool rest_unless_stopped(double seconds) {
  // Counted in steps rather than read from a clock: a rest may run a little long, never short.
  for (double left = seconds; left > 0; left -= STEP_SECONDS) {
    if (stop_requested()) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, STEP_SECONDS)));
  }
  return !stop_requested();
}

}  // namespace korvane
