#pragma once

#include <functional>

namespace korvane {

// The clock of review sessions: seconds on a steady clock that never goes back. Opening times,
// timed returns and the pause hint all read it, so that tests can move time by hand.
using SessionClock = std::function<double()>;

double session_now();
// Installs a clock (empty: the steady clock) and returns the previous one.
SessionClock set_session_clock(SessionClock clock);

}  // namespace korvane
