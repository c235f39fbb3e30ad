/*
 * Session time comes from one replaceable function held for the whole process; while that function
 * is empty, readings fall back to the steady clock, in seconds.
 */
#include "core/clock/session_clock.h"

#include <chrono>
#include <utility>

namespace korvane {
namespace {

SessionClock& installed() {
  static SessionClock clock;
  return clock;
}

}  // namespace

double session_now() {
  if (installed()) return installed()();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SessionClock set_session_clock(SessionClock clock) {
  SessionClock previous = std::move(installed());
  installed() = std::move(clock);
  return previous;
}

}  // namespace korvane
