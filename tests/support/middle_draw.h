#pragma once

// A draw of the motions' random source that always gives the middle of its interval, so that runs
// are reproducible.

namespace korvane::testing {

inline double middle(double lo, double hi) {
  return (lo + hi) / 2;
}

}  // namespace korvane::testing
