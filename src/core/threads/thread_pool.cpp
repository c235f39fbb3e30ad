/*
 * Runs queued tasks on threads that are started on demand and reused, lends those threads to
 * callers, and counts the threads started for one body alone. post() queues a task under mutex_,
 * and loop(), the body of each pooled thread, takes tasks from the front. lend() is built on
 * post(): each helper is a queued task holding the same Share as the caller's handle, so one that
 * comes after wait() finds it closed and leaves. mutex_ is released while a task or the idle hook
 * runs, so either may post.
 */
#include "core/threads/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace korvane {

unsigned ThreadPool::default_bound() {
  // hardware_concurrency() may return 0 when the count is unknown; 32 is then the bound, while 24
  // cores give 48.
  return std::max(32u, 2 * std::thread::hardware_concurrency());
}

ThreadPool& ThreadPool::shared() {
  static ThreadPool* const pool = new ThreadPool(default_bound());
  return *pool;
}

ThreadPool::ThreadPool(unsigned max_pooled) : max_pooled_(std::max(1u, max_pooled)) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Set under the lock, or a thread that had just tested its wait condition could miss the
    // wake-up and never be joined.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : pooled_) t.join();
}

bool ThreadPool::thread_for_one_more() {
  // idle_ still counts threads that were notified but have not woken, so each queued task is taken
  // to claim one. With 2 idle and 1 queued there is room for one more; with 2 queued a new thread
  // is needed.
  if (tasks_.size() < idle_) return true;
  if (pooled_.size() >= max_pooled_) return false;
  try {
    pooled_.emplace_back([this] { loop(); });
    return true;
  } catch (const std::system_error&) {
    return false;  // no more threads to be had
  }
}

void ThreadPool::post(std::function<void()> task) {
  std::unique_lock<std::mutex> hold(mutex_);
  // Without a thread at once, the task waits for the first to free up, if there is any.
  if (!thread_for_one_more() && pooled_.empty())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "no thread for the task");
  tasks_.push_back(std::move(task));
  hold.unlock();
  wake_.notify_one();
}

namespace {
std::atomic<void (*)()> idle_hook{nullptr};
}  // namespace

void ThreadPool::set_on_idle(void (*on_idle)()) {
  idle_hook.store(on_idle);
}

void ThreadPool::loop() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(hold, [&] { return stopping_ || !tasks_.empty(); });
    --idle_;
    // An empty queue here means stopping_ is set. Tasks still queued at shutdown are therefore run
    // before the thread ends.
    if (tasks_.empty()) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    hold.unlock();
    task();
    task = nullptr;  // what the task captured goes before the thread takes the next
    hold.lock();
    if (auto* on_idle = idle_hook.load(); on_idle && tasks_.empty()) {
      // This thread is not counted in idle_ during the hook, so a task posted meanwhile does not
      // rely on it. The wait condition tests the queue again afterwards.
      hold.unlock();
      on_idle();
      hold.lock();
    }
  }
}

size_t ThreadPool::pooled_threads() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return pooled_.size();
}

size_t ThreadPool::long_lived_threads() const {
  return long_lived_->load();
}

// ---- helpers

struct ThreadPool::Helpers::Share {
  std::function<void()> body;
  std::mutex mutex;
  std::condition_variable done;
  unsigned active = 0;
  unsigned started = 0;
  bool closed = false;
};

ThreadPool::Helpers& ThreadPool::Helpers::operator=(Helpers&& other) noexcept {
  if (this != &other) {
    wait();
    share_ = std::move(other.share_);
  }
  return *this;
}

ThreadPool::Helpers::~Helpers() {
  wait();
}

void ThreadPool::Helpers::wait() {
  if (!share_) return;
  std::unique_lock<std::mutex> hold(share_->mutex);
  // Closing comes before the wait: a helper that starts later returns without raising active, so
  // the count can only fall to 0.
  share_->closed = true;
  share_->done.wait(hold, [&] { return share_->active == 0; });
  // The body holds what the caller lent it: none of it is touched once the caller goes on.
  share_->body = nullptr;
}

unsigned ThreadPool::Helpers::started() const {
  if (!share_) return 0;
  std::lock_guard<std::mutex> hold(share_->mutex);
  return share_->started;
}

ThreadPool::Helpers ThreadPool::lend(unsigned count, std::function<void()> body) {
  Helpers helpers;
  // More helpers than the pool's bound could never run at once.
  count = std::min(count, max_pooled_);
  if (count == 0) return helpers;
  helpers.share_ = std::make_shared<Helpers::Share>();
  helpers.share_->body = std::move(body);
  for (unsigned k = 0; k < count; ++k) {
    try {
      post([share = helpers.share_] {
        {
          std::lock_guard<std::mutex> hold(share->mutex);
          if (share->closed) return;
          ++share->active;
          ++share->started;
        }
        share->body();
        std::lock_guard<std::mutex> hold(share->mutex);
        if (--share->active == 0) share->done.notify_all();
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the caller does the rest
    }
  }
  return helpers;
}

// ---- long-lived threads

ThreadPool::Thread& ThreadPool::Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
  }
  return *this;
}

ThreadPool::Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

void ThreadPool::Thread::join() {
  if (thread_.joinable()) thread_.join();
}

void ThreadPool::Thread::detach() {
  if (thread_.joinable()) thread_.detach();
}

ThreadPool::Thread ThreadPool::start_thread(std::function<void()> body) {
  Thread t;
  ++*long_lived_;
  try {
    // The thread holds its own reference to the counter, so a detached one may outlive the pool.
    // The body's captures are released before the count drops.
    t.thread_ = std::thread([count = long_lived_, body = std::move(body)]() mutable {
      body();
      body = nullptr;
      --*count;
    });
  } catch (...) {
    --*long_lived_;
    throw;
  }
  return t;
}

}  // namespace korvane
