#pragma once

// Running the event loop in tests without waiting for time to pass. Posted events, layouts and
// deferred deletions are handled at once; a timer of the object tree under test is fired by hand,
// as if its interval had run out, so that no test sleeps for a debounce or a polling period.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace korvane::testing {

// Handles everything already posted, deferred deletions included, a few rounds deep.
inline void process_events(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Fires once every running timer under `root` (and `root` itself when it is one) whose interval
// is at most `within_ms`, as the end of its interval would; a single-shot timer stops first, as
// it would when it fires. Returns how many fired.
inline int fire_timers(QObject& root, int within_ms = std::numeric_limits<int>::max()) {
  std::vector<QPointer<QTimer>> running;
  if (auto* self = qobject_cast<QTimer*>(&root)) running.emplace_back(self);
  for (QTimer* t : root.findChildren<QTimer*>()) running.emplace_back(t);
  int fired = 0;
  for (const QPointer<QTimer>& t : running) {
    // A timer fired before may have stopped or deleted this one.
    if (!t || !t->isActive() || t->interval() > within_ms) continue;
    if (t->isSingleShot()) t->stop();
    QMetaObject::invokeMethod(t.data(), "timeout");
    ++fired;
  }
  return fired;
}

// Lets the tree's time pass: events, then its running timers, then what they posted.
inline void let_timers_run(QObject& root) {
  process_events();
  fire_timers(root);
  process_events();
}

// Runs the event loop, firing the timers under `root`, until `done` holds; work on another thread
// is given the processor meanwhile. Bounded by a number of rounds, not by a duration. Returns
// whether `done` came to hold.
inline bool run_until(QObject& root, const std::function<bool()>& done, int rounds = 200000) {
  for (int i = 0; i < rounds; ++i) {
    if (done()) return true;
    process_events(1);
    fire_timers(root);
    std::this_thread::yield();
  }
  return done();
}

}  // namespace korvane::testing
