/*
 * Translates a long list of cards batch by batch on a worker thread, with a corner pill showing
 * progress. The worker sees only the Shared block: it reads copied texts and posts messages to a
 * queue. A timer on the GUI side empties that queue, stores the results in the cards still alive,
 * and moves the job from "running" to "done", "stopped" or "error". slot() holds the one current
 * job, which stays there after its end until the pill is clicked, another job starts or it is
 * reset.
 */
#include "ui/translation/trad_jobs.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

#include "core/ai/failures.h"
#include "core/review/translation.h"
#include "core/state/state.h"
#include "core/text/french.h"
#include "ui/kit/jobs.h"
#include "ui/kit/pill.h"
#include "ui/kit/widgets.h"
#include "ui/translation/live.h"

namespace korvane::traduction {
namespace {

// Cancel is the program quitting: the waits look at it between short slices.
bool real_wait(const StopFlag& stop, double seconds, const std::atomic<bool>& cancel) {
  return stop.wait(seconds, cancel);
}

// Each job copies this when constructed, so a change affects later jobs only.
Waiter& waiter() {
  static Waiter w = real_wait;
  return w;
}

std::unique_ptr<TranslateJob>& slot() {
  static std::unique_ptr<TranslateJob> job;
  return job;
}

QString count_text(const TranslateJob& job) {
  return fr::out_of(job.done_n, job.total);
}

}  // namespace

// The flag changes under the mutex, so a waiter cannot miss the notification between testing it
// and going to sleep.
void StopFlag::set() {
  {
    std::lock_guard lock(m_);
    set_ = true;
  }
  cv_.notify_all();
}

bool StopFlag::is_set() const {
  std::lock_guard lock(m_);
  return set_;
}

// True means give up, false that the time has passed. set() wakes the wait at once, while `cancel`
// notifies nobody and is seen at the next slice: 0.6 s is waited as 0.25, 0.25 and 0.1.
bool StopFlag::wait(double seconds, const std::atomic<bool>& cancel) const {
  std::unique_lock lock(m_);
  // Slices of a quarter second, so that quitting the program is not held up by a long pause.
  for (double left = seconds; left > 0 && !set_ && !cancel; left -= 0.25) {
    const auto slice = std::chrono::duration<double>(std::min(left, 0.25));
    if (cv_.wait_for(lock, slice, [this] { return set_; })) break;
  }
  return set_ || cancel;
}

// An empty waiter puts the real one back, so the stored function can be called at any time.
Waiter set_waiter(Waiter w) {
  Waiter previous = std::move(waiter());
  waiter() = w ? std::move(w) : Waiter(real_wait);
  return previous;
}

// What the worker and the GUI thread share: copies of the texts to send, the queue and the stop.
struct TranslateJob::Shared {
  std::vector<Json> items;  // the cards' source texts, copied on the GUI thread
  Json key;
  Waiter wait;
  StopFlag stop;
  // Guards `q` alone: items, key and wait are filled before the worker starts and not changed
  // afterwards.
  std::mutex m;
  std::deque<JobMessage> q;

  void push(JobMessage msg) {
    std::lock_guard lock(m);
    q.push_back(std::move(msg));
  }
  // Takes the whole queue in one go, so the GUI handles the messages without holding up the
  // worker.
  std::deque<JobMessage> take() {
    std::lock_guard lock(m);
    return std::exchange(q, {});
  }

  // `i` moves on only after a batch has gone through, so a busy answer retries the same cards
  // after a pause. Each run posts one closing message, either err or end, and the GUI relies on it
  // to leave "running".
  void work(const std::atomic<bool>& cancel) {
    int pauses = 0;
    size_t i = 0;
    const size_t n = items.size();
    while (i < n && !stop.is_set() && !cancel) {
      const size_t count = std::min<size_t>(BATCH, n - i);
      std::vector<Json> request;
      for (size_t k = 0; k < count; ++k) {
        // `k` still counts the skipped card, so an id remains the offset in the batch and start +
        // k finds the card.
        if (items[i + k].empty()) continue;
        Json item = items[i + k];
        item["id"] = std::to_string(k);
        request.push_back(std::move(item));
      }
      Results got;
      try {
        if (!request.empty()) got = translate_items_with(key, request, JOB_MAX_WAIT, JOB_WAITS);
      } catch (const std::exception& e) {
        // `pauses` returns to zero after a good batch, so the limit is on busy answers in a row,
        // not over the whole job.
        if (_busy(e) && pauses < PAUSES_MAX) {
          ++pauses;
          push({.kind = JobMessage::Kind::wait});
          if (wait(stop, PAUSE, cancel)) break;
          continue;
        }
        push({.kind = JobMessage::Kind::err, .error = std::current_exception()});
        return;
      } catch (...) {
        push({.kind = JobMessage::Kind::err, .error = std::current_exception()});
        return;
      }
      pauses = 0;
      // Posted even when no card of the batch had texts to send, so the progress count still
      // advances.
      JobMessage msg{.kind = JobMessage::Kind::batch, .start = i, .n = count};
      for (auto& [id, tr] : got) msg.results[std::stoul(id)] = std::move(tr);
      push(std::move(msg));
      i += count;
      if (wait(stop, GAP, cancel)) break;
    }
    push({.kind = JobMessage::Kind::end, .stopped = stop.is_set() || cancel});
  }
};

// items, digests_ and cards_ get one entry per card, a non-card being given an empty object,
// because results are matched by index across all three.
TranslateJob::TranslateJob(JobHost& h, const FicheList& fiches, Json k, QString l)
    : host(h), key(std::move(k)), label(std::move(l)), shared_(std::make_shared<Shared>()) {
  total = int(fiches.size());
  shared_->key = key;
  shared_->wait = waiter();
  for (const auto& f : fiches) {
    Json items = is_card(f) ? source_items(*f) : Json::object();
    digests_.push_back(digest_of(items));
    shared_->items.push_back(std::move(items));
    cards_.push_back(f);
  }
}

// The worker may outlive the job: it owns its share of Shared and ends once it sees the stop.
// Deleting the timer ensures no later _poll() reaches this object.
TranslateJob::~TranslateJob() {
  shared_->stop.set();
  delete _timer.data();
  delete pill.data();
}

void TranslateJob::start() {
  // Remembered so that only a switch from allowed to not allowed stops the job; one started while
  // translation was off keeps going.
  allowed_at_start_ = host.allowed();
  _make_pill();
  std::shared_ptr<Shared> sh = shared_;
  // Captures `sh` and not `this`, since the job may be destroyed while the worker is still in a
  // request.
  background_workers().start([sh](const std::atomic<bool>& cancel) { sh->work(cancel); });
  _timer = new QTimer(host.main_window());
  QObject::connect(_timer, &QTimer::timeout, _timer, [this] { _poll(); });
  _timer->start(300);
}

void TranslateJob::_poll() {
  bool changed = false;
  for (JobMessage& msg : shared_->take()) {
    switch (msg.kind) {
      case JobMessage::Kind::wait:
        waiting = true;
        break;
      case JobMessage::Kind::batch:
        for (const auto& [k, tr] : msg.results) {
          const size_t at = msg.start + k;
          if (at >= cards_.size()) continue;
          // store() must stay left of ||, or the cards after the first change would be skipped.
          if (const FicheRef card = cards_[at].lock()) changed = store(*card, tr, digests_[at]) || changed;
        }
        // Counts the cards gone through, translated or not: start 40 and n 5 give 45.
        done_n = std::min(total, int(msg.start + msg.n));
        waiting = false;
        break;
      case JobMessage::Kind::err:
        state = "error";
        error = msg.error;
        if (_timer) _timer->stop();
        break;
      case JobMessage::Kind::end:
        state = msg.stopped ? "stopped" : "done";
        if (_timer) _timer->stop();
        break;
    }
  }
  if (changed) host.state().save_data_soon();
  // Once the student switches translation off, the job sends nothing more.
  if (state == "running" && allowed_at_start_ && !host.allowed()) stop();
  _show();
  // Saves before announcing, and `_told` keeps this to a single time.
  if (state != "running" && !_told) {
    _told = true;
    host.state().flush_data(host.main_window());
    _announce();
  }
}

// Shows the toast over an open modal dialog if there is one, otherwise over the main window.
void TranslateJob::_announce() {
  QWidget* over = QApplication::activeModalWidget();
  if (!over) over = host.main_window();
  if (state == "done") {
    int left = 0;
    // Asks needs() afresh for each card still alive, so the number reflects the cards as they are
    // now, not the replies received.
    for (const auto& w : cards_)
      if (const FicheRef card = w.lock(); card && needs(card.get())) ++left;
    QString text = "✅ " + label + "\u00a0: traduction terminée";
    if (left > 0)
      text += " (" + fr::count(left, u"fiche à refaire", u"fiches à refaire") + "\u00a0: relancez)";
    toast(over, text, 5000);
  } else if (state == "stopped") {
    toast(over, QStringLiteral("🌐 Traduction arrêtée\u00a0: les fiches déjà traduites sont gardées"), 4000);
  } else {
    toast(over, QStringLiteral("⚠️ Traduction interrompue (détails en bas à droite)"), 4500);
  }
}

// Only a request: the state stays "running" until the worker's end message is polled, and a batch
// already being translated is still stored if it succeeds.
void TranslateJob::stop() {
  shared_->stop.set();
}

void TranslateJob::_make_pill() {
  pill = make_corner_pill(host.main_window(), [this] { _clicked(); });
  _show();
}

QString TranslateJob::pill_text() const {
  if (state == "running")
    return (waiting ? QStringLiteral("🌐  Pause (limite de Google)… ") : QStringLiteral("🌐  Traduction… ")) +
           count_text(*this);
  if (state == "done") return "✅  " + label + " traduit — OK";
  if (state == "stopped") return "🌐  Traduction arrêtée (" + count_text(*this) + ")";
  return QStringLiteral("⚠️  Traduction interrompue — détails");
}

void TranslateJob::_show() {
  if (!pill) return;
  QString bg, tip;
  if (state == "running") {
    bg = "rgba(37, 99, 235, 235)";
    tip = label + "\u00a0: traduction en arrière-plan. Clic\u00a0: l'arrêter (le déjà-traduit est gardé).";
  } else if (state == "done") {
    bg = "rgba(22, 163, 74, 240)";
    tip = "Clic pour fermer.";
  } else if (state == "stopped") {
    bg = "rgba(100, 116, 139, 235)";
    tip = "Clic pour fermer.";
  } else {
    bg = "rgba(220, 38, 38, 235)";
    tip = "Voir pourquoi.";
  }
  show_pill(pill, pill_text(), tip, bg);
}

void TranslateJob::_clicked() {
  if (state == "running") {
    if (confirm(
            host.main_window(), QStringLiteral("Traduction"),
            "Arrêter la traduction de « " + label + " »\u00a0?\n\n" +
                fr::count(done_n, u"fiche déjà traduite est gardée", u"fiches déjà traduites sont gardées") +
                " ; relancez plus tard pour finir."))
      stop();
    return;
  }
  if (state == "error") warn(host.main_window(), QStringLiteral("Traduction"), error_text(error));
  finish();
}

// The job is moved out of slot() before it dies, so slot() is already empty when the destructor
// runs. Callers must not touch the job afterwards.
void TranslateJob::finish() {
  drop_pill(pill);
  // Last: when this is the current job, dropping it ends this object.
  if (slot().get() == this) std::unique_ptr<TranslateJob> gone = std::move(slot());
}

TranslateJob* current() {
  return slot().get();
}

bool running() {
  return slot() && slot()->state == "running";
}

// A running job is left alone and false returned; one that has ended is cleared away first, with
// its pill. The job is put in slot() before it starts, so current() already finds it.
bool start(JobHost& host, const FicheList& fiches, const Json& key, const QString& label) {
  if (running()) return false;
  if (slot()) slot()->finish();
  slot() = std::make_unique<TranslateJob>(host, fiches, key, label);
  slot()->start();
  return true;
}

// Drops the job with no final save or toast; results still in the queue are not stored.
void reset_current() {
  slot().reset();
}

}  // namespace korvane::traduction
