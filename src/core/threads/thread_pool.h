#pragma once

// The program's threads, all started here. Short work runs on pooled threads, started as work
// comes up to a bound and then kept for the next work. A caller that shares its work out borrows
// helpers (`lend`) and works beside them: it never waits for a helper that has not started, so a
// pooled task may share its own work out without waiting on a thread that is busy with it. Work
// that lasts as long as its owner (a writer's loop, a background job, a listener) takes a
// long-lived thread of its own (`start_thread`), which the pool counts with the others.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

class ThreadPool {
 public:
  // Room for every sharing walk of a busy machine at once: two helpers for each core.
  static unsigned default_bound();
  // The program's pool, bound by default_bound(). It lives to the end of the process: threads of
  // work posted late (a buffer freed apart) may still run while the statics are torn down.
  static ThreadPool& shared();

  explicit ThreadPool(unsigned max_pooled);
  // Runs what was posted, then ends the pooled threads; long-lived threads are their handles' own.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Runs `task` on a pooled thread: an idle one, a new one while fewer than the bound run, else
  // the first to free up. Throws std::system_error when no pooled thread exists nor can be made.
  // `task` must not throw.
  void post(std::function<void()> task);

  // Helpers borrowed by a caller that works beside them. wait() (or the end of the handle) waits
  // for the helpers that started; those that had not are let go and never run `body`.
  class Helpers {
   public:
    Helpers() = default;
    Helpers(Helpers&&) noexcept = default;
    Helpers& operator=(Helpers&&) noexcept;
    ~Helpers();
    void wait();
    // How many helpers ran or are running `body`, once waited for: none when none was free.
    unsigned started() const;

   private:
    friend class ThreadPool;
    struct Share;
    std::shared_ptr<Share> share_;
  };
  // Runs `body` on up to `count` pooled threads beside the caller, which runs it too: the body
  // takes its work from what the others left, so that it is all done however many helpers come.
  // `body` must not throw.
  Helpers lend(unsigned count, std::function<void()> body);

  // A long-lived thread: joined by join() or at the end of the handle, unless detached.
  class Thread {
   public:
    Thread() = default;
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) noexcept;
    ~Thread();
    bool joinable() const { return thread_.joinable(); }
    void join();
    // For a thread that ends on its own and owns all it uses.
    void detach();

   private:
    friend class ThreadPool;
    std::thread thread_;
  };
  // Starts `body` on a long-lived thread of its own; throws std::system_error when none can be had.
  Thread start_thread(std::function<void()> body);

  // Run by each pooled thread when it runs out of work, before it sleeps: set once at start-up,
  // before any thread starts, so that the allocator gives back at once what the work freed on that
  // thread rather than when the thread next works.
  static void set_on_idle(void (*on_idle)());

  // The pooled threads started so far, and the long-lived ones still running.
  size_t pooled_threads() const;
  size_t long_lived_threads() const;

 private:
  void loop();
  // With the lock held: whether a thread takes one more task at once, starting one if need be.
  bool thread_for_one_more();

  const unsigned max_pooled_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> pooled_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::shared_ptr<std::atomic<size_t>> long_lived_ = std::make_shared<std::atomic<size_t>>(0);
};

}  // namespace korvane
