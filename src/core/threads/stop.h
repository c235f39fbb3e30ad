#pragma once

// The stop requests a thread answers. While a scope lives on a thread, every long wait of that
// thread (a network exchange, a rest before asking a service again) ends as soon as the scope's
// flag turns true, so that whoever raised it never waits on the network.

#include <atomic>
#include <vector>

namespace korvane {

class StopScope {
 public:
  explicit StopScope(const std::atomic<bool>& flag);
  // For a helper thread working for another: the flags that thread answers (stop_flags()).
  explicit StopScope(const std::vector<const std::atomic<bool>*>& flags);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  size_t added_ = 0;
};

// Whether a flag of this thread's scopes is raised.
bool stop_requested();
// The flags of this thread's scopes, to hand to a helper; they must outlive its work.
std::vector<const std::atomic<bool>*> stop_flags();
// Sleeps `seconds`, or until a stop of this thread is requested: false when it ended early.
bool rest_unless_stopped(double seconds);

}  // namespace korvane
