#pragma once

// The bytes this process's heap holds in live allocations, every thread's. Under a sanitizer its
// allocator's own count, which leaves out the freed blocks it keeps aside for a while; otherwise
// the C library's.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVANE_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVANE_SANITIZER_HEAP 1
#endif
#endif

#ifdef KORVANE_SANITIZER_HEAP
// The sanitizers' runtime answers it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace korvane::testing {

inline size_t live_heap_bytes() {
#ifdef KORVANE_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace korvane::testing
