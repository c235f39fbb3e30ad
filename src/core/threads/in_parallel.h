#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "core/threads/thread_pool.h"

namespace korvane {

// A walk over every card of a large collection waits on memory far more than it computes, so it
// shares out well over a few threads. The items (modules, usually) are handed out one at a time
// to whichever thread is free, and each is done wholly by one thread: what is found for an item
// never depends on the sharing. Below `MIN_CARDS_TO_SHARE` cards the calling thread does it all,
// threads costing more than they save. Waiting on memory, the walk goes faster with every core
// the machine has, up to `MAX_SHARING_THREADS`.
//
// `work(i)` must only read what the other items read, and write only its own item's result.
// The first exception thrown by any item is thrown again here once every thread has stopped.
inline constexpr size_t MIN_CARDS_TO_SHARE = 4096;
inline constexpr unsigned MAX_SHARING_THREADS = 16;

template <class Work>
void in_parallel(size_t items, size_t cards, Work&& work) {
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = cards < MIN_CARDS_TO_SHARE ? 1 : std::min<size_t>({hw, MAX_SHARING_THREADS, items});
  if (wanted <= 1) {
    for (size_t i = 0; i < items; ++i) work(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto run = [&] {
    try {
      for (size_t i = next++; i < items && !failed; i = next++) work(i);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  // Helpers from the program's pool, this thread working beside them: when none is free (the
  // pool is busy, or this is a pooled task sharing its own walk out), this thread does every item.
  ThreadPool::Helpers helpers = ThreadPool::shared().lend(unsigned(wanted - 1), run);
  run();
  helpers.wait();
  if (failure) std::rethrow_exception(failure);
}

// in_parallel over `n` entries cut into parts of `part` entries (the last one shorter): each part
// is handed to `work(index, from, to)`, from and to bounding its entries.
template <class Work>
void in_parts(size_t n, size_t part, Work&& work) {
  in_parallel((n + part - 1) / part, n, [&](size_t p) { work(p, p * part, std::min(n, (p + 1) * part)); });
}

}  // namespace korvane
