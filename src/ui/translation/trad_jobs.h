#pragma once

// The background translation of a whole module: one worker thread of its own sends the cards in
// paced batches and pauses while the provider is busy; it talks to the GUI thread only through a
// guarded queue that a 300 ms timer drains, and hears only a stop in return. Translations are
// stored and saved on the GUI thread. A pill in the main window's corner follows the job.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/storage/fiche.h"
#include "core/test_seam.h"
#include "ui/kit/app_host.h"

class QPushButton;
class QTimer;

namespace korvane::traduction {

inline constexpr int BATCH = 20;
inline constexpr double GAP = 3.0;
inline constexpr double PAUSE = 60.0;
inline constexpr int PAUSES_MAX = 8;
inline constexpr double JOB_MAX_WAIT = 45;
inline const std::vector<double> JOB_WAITS = {5, 15};

// What a job needs of the controller. The main window is the parent of the pill, the timer and
// the toasts: the job calls its host only from them, so a host that lives as long as the main
// window serves every call.
class JobHost : public AppHost {
 public:
  // The review window's translation switch.
  virtual bool allowed() const = 0;
};

// The stop request, and the worker's waits that it cuts short.
class StopFlag {
 public:
  void set();
  bool is_set() const;
  // Waits up to `seconds` or until the stop; true when stopped.
  bool wait(double seconds, const std::atomic<bool>& cancel) const;

 private:
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  bool set_ = false;
};

// How the worker waits (gaps and busy pauses): true when stopped. Tests put a clock of their own.
using Waiter = std::function<bool(const StopFlag& stop, double seconds, const std::atomic<bool>& cancel)>;
Waiter set_waiter(Waiter waiter);

struct JobMessage {
  // A pause while the service is busy, a translated batch, the error that ended the work, its end.
  enum class Kind { wait, batch, err, end };
  Kind kind = Kind::end;
  size_t start = 0;
  std::map<size_t, Json> results;  // position in the batch -> translated texts
  size_t n = 0;
  std::exception_ptr error;
  bool stopped = false;
};

class TranslateJob {
 public:
  TranslateJob(JobHost& host, const FicheList& fiches, Json key, QString label);
  ~TranslateJob();
  TranslateJob(const TranslateJob&) = delete;
  TranslateJob& operator=(const TranslateJob&) = delete;

  JobHost& host;
  Json key;
  QString label;
  int total = 0;
  int done_n = 0;
  std::string state = "running";
  std::exception_ptr error;
  bool waiting = false;
  QPointer<QPushButton> pill;

  void start();
  void stop();
  void finish();
  // The pill's current text (for its look and for tests).
  QString pill_text() const;
  // Whether the end of the job has been told (its toast shown); told once only.
  bool announced() const { return _told; }

 private:
  friend struct korvane::TestSeam<TranslateJob>;

  void _poll();
  void _announce();
  void _make_pill();
  void _show();
  void _clicked();

  QPointer<QTimer> _timer;
  bool _told = false;
  struct Shared;
  std::vector<std::weak_ptr<Fiche>> cards_;
  std::vector<std::string> digests_;  // of the texts sent, taken when the job was made
  std::shared_ptr<Shared> shared_;
  bool allowed_at_start_ = true;
};

// The job whose pill is on screen, or none.
TranslateJob* current();
bool running();
// Refuses (false) while a job runs; else finishes an ended one and starts a new job.
bool start(JobHost& host, const FicheList& fiches, const Json& key, const QString& label);
// Drops the current job (tests and quitting): asks its worker to stop, removes its pill.
void reset_current();

}  // namespace korvane::traduction
