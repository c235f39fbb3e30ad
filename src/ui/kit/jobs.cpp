/*
 * Runs work on worker threads and brings its progress and its end back to the thread that owns the
 * timer. In run_job the worker pushes steps and then one end message into a shared queue; a timer
 * empties it and calls the callbacks, so these run outside the worker. BackgroundWorkers keeps
 * each worker's state until its thread is joined, and its cancel flag asks the work to stop early
 * without forcing it. GuardedDialog and _busy_dialog supply a window that stays open while its
 * busy flag is set.
 */
#include "ui/kit/jobs.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/error.h"
#include "core/threads/stop.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// Step uses the counts and perhaps the note; error is filled only for Err.
struct Message {
  enum Kind { Step, Ok, Err } kind;
  long long done = 0;
  long long total = 0;
  std::optional<QString> note;
  std::exception_ptr error;
};

// One writer (the worker), one reader (the GUI timer); shared for as long as either needs it.
struct Queue {
  std::mutex mutex;
  std::deque<Message> items;
  void push(Message m) {
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back(std::move(m));
  }
  // Swaps the whole queue out under the lock, so the worker waits at most for a swap and not for
  // the callbacks that read the messages.
  std::deque<Message> take_all() {
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<Message> out;
    out.swap(items);
    return out;
  }
};

class QueueProgress : public Progress {
 public:
  QueueProgress(std::shared_ptr<Queue> q, const std::atomic<bool>& cancel)
      : q_(std::move(q)), cancel_(cancel) {}
  void operator()(long long done, long long total) const override {
    q_->push({Message::Step, done, total, {}, {}});
  }
  void operator()(long long done, long long total, const QString& note) const override {
    q_->push({Message::Step, done, total, note, {}});
  }
  bool cancelled() const override { return cancel_.load(); }

 private:
  std::shared_ptr<Queue> q_;
  // Refers to the flag inside the Worker, so this object must not be used after that Worker is
  // gone.
  const std::atomic<bool>& cancel_;
};

}  // namespace

BackgroundWorkers::~BackgroundWorkers() {
  cancel_and_join();
}

void BackgroundWorkers::start(Body body) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Joins the workers that have ended since the last start, which keeps the list from growing with
  // every job.
  reap();
  auto worker = std::make_unique<Worker>();
  Worker* w = worker.get();
  // The worker lives in the list until it is joined, so the thread may use it to the end.
  w->thread = ThreadPool::shared().start_thread([w, body = std::move(body)]() mutable {
    {
      // Every network wait and rest of the work answers the cancel at once: quitting never waits
      // on the network.
      StopScope scope(w->cancel);
      body(w->cancel);
    }
    body = nullptr;  // what the work captured goes before the thread counts as finished
    w->finished = true;
  });
  workers_.push_back(std::move(worker));
}

// The caller holds mutex_. Only workers marked finished are joined, so the wait is no longer than
// the thread's last steps.
void BackgroundWorkers::reap() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void BackgroundWorkers::cancel_and_join() {
  std::list<std::unique_ptr<Worker>> running;
  {
    // The list is emptied under the lock and joined outside it. With the lock held, a worker
    // calling start or count would wait for the mutex while this method waited for the worker.
    std::lock_guard<std::mutex> lock(mutex_);
    running.swap(workers_);
  }
  // All flags are set before the first join, so the workers wind down together: three that need
  // two seconds each take about two, not six.
  for (auto& w : running) w->cancel = true;
  for (auto& w : running) w->thread.join();
}

// Includes finished workers that no start has reaped yet; running() leaves them out.
size_t BackgroundWorkers::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workers_.size();
}

size_t BackgroundWorkers::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return size_t(std::count_if(workers_.begin(), workers_.end(), [](const auto& w) { return !w->finished; }));
}

BackgroundWorkers& background_workers() {
  static BackgroundWorkers workers;
  // Quitting waits for the workers while the windows they report to still exist.
  static QPointer<QCoreApplication> watched;
  // Connects once for each application object. The QPointer becomes null when the application is
  // destroyed, so a later one is connected in its turn.
  if (QCoreApplication* app = QCoreApplication::instance(); app && watched != app) {
    watched = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { workers.cancel_and_join(); });
  }
  return workers;
}

QString JobError::message() const {
  if (!error) return {};
  // An exception_ptr cannot be read directly; throwing it again lets the catch clauses tell its
  // type.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(shown_message(e));
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

// The timer needs a running event loop in its thread. If the parent goes first, the timer goes
// with it and on_done is not called, while the worker runs on and writes to the queue it shares.
QTimer* detail::run_job(QObject* parent, std::function<void(const Progress&)> work,
                        std::function<void(JobEnd kind, std::exception_ptr error)> on_done,
                        OnProgress on_progress, int interval) {
  auto queue = std::make_shared<Queue>();
  background_workers().start([queue, work = std::move(work)](const std::atomic<bool>& cancel) {
    QueueProgress progress(queue, cancel);
    Message end{Message::Ok, 0, 0, {}, {}};
    try {
      work(progress);
    } catch (...) {
      // The error is carried as a value, since an exception cannot cross from the worker to the
      // timer's thread by itself.
      end.kind = Message::Err;
      end.error = std::current_exception();
    }
    // Pushed once work is over, so it follows the steps that work reported.
    queue->push(std::move(end));
  });

  auto* timer = new QTimer(parent);
  // Messages taken from the queue but not yet handed out (an on_progress that raised leaves the
  // rest for the next tick).
  auto pending = std::make_shared<std::deque<Message>>();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, queue, pending, on_done = std::move(on_done), on_progress = std::move(on_progress),
                    orphan = parent == nullptr] {
                     for (Message& m : queue->take_all()) pending->push_back(std::move(m));
                     std::optional<Message> result;
                     while (!pending->empty()) {
                       Message m = std::move(pending->front());
                       // Removed before the callback runs, so a step whose on_progress throws is
                       // not delivered twice. The end message behind it stays in pending and is
                       // met on a later tick.
                       pending->pop_front();
                       if (m.kind == Message::Step) {
                         if (on_progress) on_progress(m.done, m.total, m.note);
                       } else {
                         result = std::move(m);
                       }
                     }
                     if (!result) return;
                     // Stopped before on_done, which may open a dialog with its own event loop,
                     // where the timer would otherwise go on ticking.
                     timer->stop();
                     // Deleted later because this lambda, with all it captured, belongs to the
                     // timer's connection and is still running. A timer with a parent stays,
                     // stopped, until the parent goes.
                     if (orphan) timer->deleteLater();
                     if (on_done)
                       on_done(result->kind == Message::Ok ? JobEnd::ok : JobEnd::err, result->error);
                   });
  timer->start(interval);
  return timer;
}

GuardedDialog::GuardedDialog(QWidget* parent, const QString& wait) : QDialog(parent), wait_text(wait) {}

// Escape arrives here, the window's close button in closeEvent, so both test busy. It must be
// cleared before either can close the dialog.
void GuardedDialog::reject() {
  if (busy) {
    if (!silent) info(this, "Patientez", wait_text);
    return;
  }
  QDialog::reject();
}

void GuardedDialog::closeEvent(QCloseEvent* event) {
  if (busy) {
    event->ignore();
    if (!silent) info(this, "Patientez", wait_text);
    return;
  }
  QDialog::closeEvent(event);
}

BusyDialog _busy_dialog(const AppLink& app, const QString& title, const QString& subtitle, bool determinate) {
  const Theme* th = app.theme();
  // The fallback colours serve when the link has no theme.
  auto role = [th](const char* r, const char* fallback) { return th ? th->role(r) : QString(fallback); };
  auto* dlg = new GuardedDialog(app.window());
  // Starts out refusing to close, and without a message, so the caller must clear busy when the
  // work ends.
  dlg->busy = true;
  dlg->silent = true;
  dlg->setWindowTitle(title);
  dlg->setFixedSize(500, 210);
  auto* lay = new QVBoxLayout(dlg);
  lay->setContentsMargins(26, 18, 26, 18);
  QLabel* head = label(title, {.size = 16, .weight = "bold", .color = role("accent", "#0EA5E9")});
  head->setAlignment(Qt::AlignCenter);
  lay->addWidget(head);
  QLabel* sub = label(subtitle, {.size = 12, .color = role("fg_muted", "#64748B")});
  sub->setAlignment(Qt::AlignCenter);
  lay->addWidget(sub);
  auto* bar = new QProgressBar(dlg);
  bar->setTextVisible(false);
  bar->setFixedHeight(10);
  // The range 0 to 1000 takes the values of progress_permille; 0 to 0 makes Qt show a moving bar
  // with no known end.
  bar->setRange(0, determinate ? 1000 : 0);
  bar->setStyleSheet("QProgressBar { background: " + role("border", "#E2E8F0") +
                     "; border: none; border-radius: 5px; } QProgressBar::chunk { background: " +
                     role("accent", "#0EA5E9") + "; border-radius: 5px; }");
  lay->addSpacing(10);
  lay->addWidget(bar);
  QLabel* status = label("", {.size = 12});
  status->setAlignment(Qt::AlignCenter);
  lay->addWidget(status);
  return {dlg, bar, status};
}

int progress_permille(long long done, long long total) {
  // A total of zero counts as complete, which also avoids a division by zero. Otherwise the result
  // is rounded down: 30 of 120 gives 250, 1 of 3 gives 333.
  if (total == 0) return 1000;
  return static_cast<int>(1000 * done / total);
}

}  // namespace korvane
