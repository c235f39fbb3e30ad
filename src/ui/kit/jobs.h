#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/threads/thread_pool.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace korvane {

class AppLink;

// --- background jobs: long work on a worker thread, progress and result back on the GUI thread.

// What the work reports: (done, total) or (done, total, note). Callable from the worker thread at
// any time; it never waits for the interface.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void operator()(long long done, long long total) const = 0;
  virtual void operator()(long long done, long long total, const QString& note) const = 0;
  // Whether the program asks the work to stop early (it is quitting); work that can stop reads it.
  virtual bool cancelled() const { return false; }
};

// The worker threads still running, so that none outlives the objects it reports to. Quitting
// (and the registry's own end) asks every worker to stop and waits for each one.
class BackgroundWorkers {
 public:
  using Body = std::function<void(const std::atomic<bool>& cancel)>;
  BackgroundWorkers() = default;
  ~BackgroundWorkers();
  BackgroundWorkers(const BackgroundWorkers&) = delete;
  BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

  // Runs body on a long-lived thread of the program's pool; cancel turns true when the registry
  // asks it to stop, and the thread's network exchanges and rests end then (core/threads/stop.h).
  void start(Body body);
  // Raises every running worker's cancel flag and joins them all; new workers may start after.
  void cancel_and_join();
  // Workers started and not yet joined.
  size_t count() const;
  // Workers whose work has not returned yet.
  size_t running() const;

 private:
  struct Worker {
    ThreadPool::Thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
  };
  void reap();

  mutable std::mutex mutex_;
  std::list<std::unique_ptr<Worker>> workers_;
};

// The program's registry, which run_background uses; its workers are joined when the application
// is about to quit and, at the latest, when the program exits.
BackgroundWorkers& background_workers();

// How a job ended: its work returned (ok) or raised (err).
enum class JobEnd { ok, err };

// How a job that raised failed: the error object itself (null when the work returned).
struct JobError {
  std::exception_ptr error;
  // The error's text, for the warn box under the caller's own message.
  QString message() const;
};

// The end of a job: ok with what the work returned, or err with the error it raised.
template <class R>
struct JobPayload : JobError {
  std::optional<R> value;  // ok: what the work returned
  const R* result() const { return value ? &*value : nullptr; }
};
// A work that returns nothing ends with its error only.
template <>
struct JobPayload<void> : JobError {};

template <class R>
using OnDone = std::function<void(JobEnd kind, const JobPayload<R>& payload)>;
using OnProgress = std::function<void(long long done, long long total, const std::optional<QString>& note)>;
// What a work returns, the type its payload carries.
template <class W>
using WorkResult = std::invoke_result_t<W&, const Progress&>;

namespace detail {
// The job without its result's type: `work` keeps its result where the caller's on_done finds it,
// and on_done hears how the work ended.
QTimer* run_job(QObject* parent, std::function<void(const Progress&)> work,
                std::function<void(JobEnd kind, std::exception_ptr error)> on_done, OnProgress on_progress,
                int interval);
}  // namespace detail

// Starts work (called with a Progress) on a worker thread of background_workers() and returns the polling
// timer, a child of parent. Every interval ms the timer hands queued progress to on_progress, in order, and
// then, once the work ended, stops and calls on_done exactly once with what the work returned. Deleting
// parent or stopping the timer abandons the job: nothing more is delivered while the worker runs on to its
// end, and its result is dropped. Without a parent the timer deletes itself after on_done.
template <class W, class R = WorkResult<W>>
QTimer* run_background(QObject* parent, W work, std::type_identity_t<OnDone<R>> on_done,
                       OnProgress on_progress = {}, int interval = 120) {
  if constexpr (std::is_void_v<R>) {
    return detail::run_job(
        parent, std::move(work),
        [on_done = std::move(on_done)](JobEnd kind, std::exception_ptr error) {
          if (on_done) on_done(kind, JobPayload<void>{{std::move(error)}});
        },
        std::move(on_progress), interval);
  } else {
    // Written by the worker before it queues its end, read on the GUI thread once the end is taken.
    auto slot = std::make_shared<std::optional<R>>();
    return detail::run_job(
        parent,
        [slot, work = std::move(work)](const Progress& progress) mutable { slot->emplace(work(progress)); },
        [slot, on_done = std::move(on_done)](JobEnd kind, std::exception_ptr error) {
          JobPayload<R> payload;
          payload.error = std::move(error);
          payload.value = std::exchange(*slot, std::nullopt);
          if (on_done) on_done(kind, payload);
        },
        std::move(on_progress), interval);
  }
}

// A dialog that refuses to close (close button, Escape) while busy; unless silent it then says so.
class GuardedDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GuardedDialog(QWidget* parent = nullptr,
                         const QString& wait_text = "Le traitement est en cours...");
  bool busy = false;
  bool silent = false;
  QString wait_text;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The standard waiting window: heading, subtitle, a 0..1000 bar (a moving busy indicator when not
// determinate) and a status line. Born busy and silent, hidden, a child of the main window.
struct BusyDialog {
  GuardedDialog* dialog;
  QProgressBar* bar;
  QLabel* status;
};
BusyDialog _busy_dialog(const AppLink& app, const QString& title, const QString& subtitle,
                        bool determinate = false);

// 1000 x done / total, truncated; 1000 when total is 0.
int progress_permille(long long done, long long total);

}  // namespace korvane
