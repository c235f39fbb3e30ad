#include "core/clock/clock.h"

#include <QMutex>
#include <algorithm>
#include <chrono>
#include <utility>

namespace korvane {
namespace {

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  double monotonic() const override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

struct Installed {
  QMutex lock;
  ClockRef clock;
};

Installed& installed() {
  static Installed slot;
  return slot;
}

}  // namespace

std::string Clock::today_str() const {
  return today().toString(Qt::ISODate).toStdString();
}

qint64 Clock::msecs_to_next_day() const {
  const QDateTime at = now();
  QDateTime next(at.date().addDays(1), QTime(0, 0), at.timeSpec());
  // Where a change of hour skips midnight, the day starts with the first hour that exists.
  if (!next.isValid()) next = QDateTime(at.date().addDays(1), QTime(1, 0), at.timeSpec());
  return std::max<qint64>(1, at.msecsTo(next));
}

std::filesystem::file_time_type file_time(const QDateTime& when) {
  using namespace std::chrono;
  const sys_time<milliseconds> at{milliseconds(when.toMSecsSinceEpoch())};
  return time_point_cast<file_clock::duration>(file_clock::from_sys(at));
}

ClockRef system_clock() {
  static const ClockRef clock = std::make_shared<SystemClock>();
  return clock;
}

const Clock& default_clock() {
  Installed& slot = installed();
  QMutexLocker guard(&slot.lock);
  // The installed clock stays alive for as long as it is installed; readers use it at once.
  return slot.clock ? *slot.clock : *system_clock();
}

ClockRef set_default_clock(ClockRef clock) {
  Installed& slot = installed();
  QMutexLocker guard(&slot.lock);
  ClockRef previous = std::move(slot.clock);
  slot.clock = std::move(clock);
  return previous ? previous : system_clock();
}

}  // namespace korvane
