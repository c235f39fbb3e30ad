#pragma once

// What every provider needs: where it lives, how long a request may take, and the set of
// providers a run has given up on.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/ai/settings.h"

namespace korvane {

struct AITimeouts {
  int gemini_ms = GEMINI_TIMEOUT_MS;
  int completion_ms = 150000;
  int listing_ms = 30000;
};
AITimeouts ai_timeouts();
void set_ai_timeouts(AITimeouts timeouts);

// The provider's address: the compiled-in host unless another was set for the run. Another host is
// taken only over https (http only for 127.0.0.1), so that a key never travels in the clear or to
// an address nobody chose; an empty origin restores the compiled one. Returns whether it was taken.
bool set_ai_host(std::string_view provider, const std::string& origin);
// The API base of a provider: for "gemini" the origin and "/v1beta", for the others their entry
// of OPENAI_COMPAT with its host replaced when another was set.
std::string ai_base(std::string_view provider);

// The providers a run stopped asking (key refused), shared by the threads of that run.
class DeadSet {
 public:
  bool contains(const std::string& provider) const {
    std::lock_guard lock(mutex_);
    return set_.count(provider) > 0;
  }
  void insert(const std::string& provider) {
    std::lock_guard lock(mutex_);
    set_.insert(provider);
  }
  std::set<std::string> snapshot() const {
    std::lock_guard lock(mutex_);
    return set_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> set_;
};

}  // namespace korvane
