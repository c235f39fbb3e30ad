#pragma once

// The resident memory of this process, as the benchmarks that measure memory read it.

#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace bench {

inline size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace bench
