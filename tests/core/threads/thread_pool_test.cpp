#include "core/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "core/threads/in_parallel.h"

namespace korvane {
namespace {

// A pool whose every thread is held by a task until release(): what needs a free thread gets none.
struct BusyPool {
  ThreadPool pool;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::vector<std::promise<void>> holding;

  explicit BusyPool(unsigned threads) : pool(threads), holding(threads) {
    std::vector<std::future<void>> held;
    for (auto& h : holding) held.push_back(h.get_future());
    for (unsigned k = 0; k < threads; ++k)
      pool.post([this, k] {
        holding[k].set_value();
        opened.wait();
      });
    for (auto& h : held) h.wait();
  }
  void release() { gate.set_value(); }
  // Waits until every task posted before has run: the queue is taken in order.
  void drain() {
    std::promise<void> done;
    pool.post([&] { done.set_value(); });
    done.get_future().wait();
  }
};

// The items of a shared walk, each counted when done.
struct Walk {
  std::vector<std::atomic<int>> done;
  std::atomic<size_t> next{0};
  explicit Walk(size_t items) : done(items) {}
  void operator()() {
    for (size_t i; (i = next++) < done.size();) ++done[i];
  }
  bool each_once() const {
    for (const auto& d : done)
      if (d != 1) return false;
    return true;
  }
};

TEST(ThreadPool, CallerDoesTheWorkOfHelpersThatFindNoThread) {
  BusyPool busy(1);
  Walk walk(100);
  std::atomic<int> runs{0};
  ThreadPool::Helpers helpers = busy.pool.lend(3, [&] {
    ++runs;
    walk();
  });
  walk();
  helpers.wait();  // returns with the only thread still held: no helper is waited for
  EXPECT_TRUE(walk.each_once());
  EXPECT_EQ(helpers.started(), 0u);
  // A thread that frees up later finds the helpers let go: the body is never run again.
  busy.release();
  busy.drain();
  EXPECT_EQ(runs, 0);
}

TEST(ThreadPool, PooledTaskSharesItsOwnWorkWithoutWaitingOnItself) {
  ThreadPool pool(1);
  Walk walk(1000);
  std::promise<void> done;
  pool.post([&] {
    ThreadPool::Helpers helpers = pool.lend(4, std::ref(walk));
    walk();
    helpers.wait();
    done.set_value();
  });
  done.get_future().wait();
  EXPECT_TRUE(walk.each_once());
}

TEST(ThreadPool, HelpersShareTheWorkWhenThreadsAreFree) {
  ThreadPool pool(4);
  // Every helper holds its first item until all four have one: they can only have run side by side.
  std::atomic<int> arrived{0};
  std::atomic<int> items{0};
  const auto body = [&] {
    ++arrived;
    while (arrived < 4) std::this_thread::yield();
    ++items;
  };
  ThreadPool::Helpers helpers = pool.lend(3, body);
  body();
  helpers.wait();
  EXPECT_EQ(helpers.started(), 3u);
  EXPECT_EQ(items, 4);
  EXPECT_EQ(pool.pooled_threads(), 3u);
}

TEST(ThreadPool, LongLivedThreadsAreCountedUntilTheyEnd) {
  ThreadPool& pool = ThreadPool::shared();
  const size_t before = pool.long_lived_threads();
  std::promise<void> go;
  std::shared_future<void> started = go.get_future().share();
  ThreadPool::Thread t = pool.start_thread([started] { started.wait(); });
  EXPECT_EQ(pool.long_lived_threads(), before + 1);
  go.set_value();
  t.join();
  EXPECT_FALSE(t.joinable());
  EXPECT_EQ(pool.long_lived_threads(), before);
}

TEST(InParallel, EveryItemOnceWhateverTheSharing) {
  struct Case {
    size_t items, cards;
  };
  for (const Case c : {Case{0, 1'000'000}, Case{1, 1'000'000}, Case{300, 10}, Case{5000, 1'000'000}}) {
    std::vector<std::atomic<int>> done(c.items);
    in_parallel(c.items, c.cards, [&](size_t i) { ++done[i]; });
    for (size_t i = 0; i < c.items; ++i) ASSERT_EQ(done[i], 1) << c.items << " items, item " << i;
  }
}

TEST(InParallel, FirstFailureComesBackOnceEveryThreadStopped) {
  std::atomic<int> running{0};
  try {
    in_parallel(1000, 1'000'000, [&](size_t i) {
      ++running;
      if (i == 7) {
        --running;
        throw std::runtime_error("item 7");
      }
      --running;
    });
    FAIL() << "no failure came back";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 7");
  }
  EXPECT_EQ(running, 0);
}

TEST(InParallel, WalksInsideEveryPooledThreadAtOnceEnd) {
  // Every pooled thread of the program's pool runs a walk that shares itself out: none has a free
  // thread to borrow, and each finishes on its own.
  ThreadPool& pool = ThreadPool::shared();
  const unsigned walks = ThreadPool::default_bound();
  std::vector<long long> sums(walks + 1);
  const auto walk = [&](unsigned w) {
    std::vector<long long> part(64);
    in_parallel(part.size(), 1'000'000, [&](size_t i) { part[i] = long(i) * (w + 1); });
    sums[w] = std::accumulate(part.begin(), part.end(), 0LL);
  };
  std::atomic<unsigned> next{0};
  ThreadPool::Helpers helpers = pool.lend(walks, [&] {
    for (unsigned w; (w = next++) <= walks;) walk(w);
  });
  for (unsigned w; (w = next++) <= walks;) walk(w);
  helpers.wait();
  for (unsigned w = 0; w <= walks; ++w) EXPECT_EQ(sums[w], 2016LL * (w + 1)) << w;
}

}  // namespace
}  // namespace korvane
