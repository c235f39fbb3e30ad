#pragma once

#include <QDialog>
#include <QString>
#include <any>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  // asks it to stop.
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

// The end of a job: ok with the work's result, or err with the error it raised.
struct JobPayload {
  std::any value;            // ok: what the work returned (empty for nothing)
  std::exception_ptr error;  // err: the error object itself
  // The error's text, for the warn box under the caller's own message.
  QString message() const;
  // The work's result as the type it returned; nullptr when it returned nothing or another type.
  template <class T>
  const T* result() const {
    return std::any_cast<T>(&value);
  }
};

using Work = std::function<std::any(const Progress&)>;
using OnDone = std::function<void(JobEnd kind, const JobPayload& payload)>;
using OnProgress = std::function<void(long long done, long long total, const std::optional<QString>& note)>;

// Starts work on a worker thread of background_workers() and returns the polling timer, a child of parent.
// Every interval ms the timer hands queued progress to on_progress, in order, and then, once the work ended,
// stops and calls on_done exactly once. Deleting parent or stopping the timer abandons the job: nothing more
// is delivered while the worker runs on to its end, and its result is dropped. Without a parent the timer
// deletes itself after on_done.
QTimer* run_background(QObject* parent, Work work, OnDone on_done, OnProgress on_progress = {},
                       int interval = 120);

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
