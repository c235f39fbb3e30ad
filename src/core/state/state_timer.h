#pragma once

// The timer behind the state's delayed save. The program runs it on a QTimer; a test hands the
// state a manual one and fires it when it chooses, so that no test waits for the delay to pass.

#include <functional>
#include <memory>

namespace korvane {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // (Re)starts the wait: the timeout handler runs once, `ms` milliseconds after the last start,
  // unless the timer is stopped before.
  virtual void start(int ms) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
  // What runs at the timeout; empty: nothing.
  void on_timeout(std::function<void()> handler) { handler_ = std::move(handler); }

 protected:
  void timeout() const {
    if (handler_) handler_();
  }

 private:
  std::function<void()> handler_;
};

// A single-shot QTimer of the calling thread's event loop.
std::shared_ptr<OneShotTimer> make_qt_one_shot_timer();

// A timer fired by hand, that remembers how it was started.
class ManualOneShotTimer : public OneShotTimer {
 public:
  void start(int ms) override {
    interval_ = ms;
    active_ = true;
    ++starts_;
  }
  void stop() override { active_ = false; }
  bool active() const override { return active_; }
  // Runs the timeout now when the timer is running, as the real one would once its time is up;
  // gives whether it ran.
  bool fire() {
    if (!active_) return false;
    active_ = false;
    timeout();
    return true;
  }
  // The wait asked for at the last start, and how many starts there were.
  int interval() const { return interval_; }
  int starts() const { return starts_; }

 private:
  bool active_ = false;
  int interval_ = 0;
  int starts_ = 0;
};

}  // namespace korvane
