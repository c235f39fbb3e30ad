/*
 * Adapts a QTimer to the one-shot timer interface, passing its timeout on to the installed
 * handler.
 */
#include "core/state/state_timer.h"

#include <QTimer>

namespace korvane {
namespace {

class QtOneShotTimer : public OneShotTimer {
 public:
  QtOneShotTimer() {
    timer_.setSingleShot(true);
    // With the timer as context object, the connection that captures `this` ends with it.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { timeout(); });
  }
  void start(int ms) override { timer_.start(ms); }
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

std::shared_ptr<OneShotTimer> make_qt_one_shot_timer() {
  return std::make_shared<QtOneShotTimer>();
}

}  // namespace korvane
