#pragma once

// The program's one reading of time. Everything that asks what day or hour it is, or how long
// something took, asks a Clock; the system's clocks are called in clock.cpp and nowhere else, so
// that a test can set the hour, move a session forward or cross midnight by hand.

#include <QDate>
#include <QDateTime>
#include <filesystem>
#include <memory>
#include <string>

namespace korvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time.
  virtual QDateTime now() const = 0;
  // Seconds on a steady clock that never goes back (its origin means nothing).
  virtual double monotonic() const = 0;

  // Today's local calendar day.
  QDate today() const { return now().date(); }
  // Today as "YYYY-MM-DD".
  std::string today_str() const;
  // Milliseconds from now to the next local midnight, when today's day gives way to the next one
  // (at least 1: at midnight itself, the wait is for the following one).
  qint64 msecs_to_next_day() const;
};

using ClockRef = std::shared_ptr<const Clock>;

// The computer's clocks.
ClockRef system_clock();

// The clock of the whole program, for readers that have no clock of their own handed to them
// (stamps of journals and copies, new cards' dates). The system clock until a test installs
// another; `set_default_clock` returns the previous one (null restores the system clock).
const Clock& default_clock();
ClockRef set_default_clock(ClockRef clock);

// Installs a clock as the program's clock for as long as it lives, then puts the previous one back.
class DefaultClockScope {
 public:
  explicit DefaultClockScope(ClockRef clock) : previous_(set_default_clock(std::move(clock))) {}
  ~DefaultClockScope() { set_default_clock(previous_); }
  DefaultClockScope(const DefaultClockScope&) = delete;
  DefaultClockScope& operator=(const DefaultClockScope&) = delete;

 private:
  ClockRef previous_;
};

// A moment of the clock as the file system writes modification times, to compare files with it.
std::filesystem::file_time_type file_time(const QDateTime& when);

// A clock moved by hand, for tests and for replaying a scene.
class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)), double mono = 1000.0)
      : now_(std::move(start)), mono_(mono) {}
  QDateTime now() const override { return now_; }
  double monotonic() const override { return mono_; }
  // Moves both the hour and the steady clock forward.
  void advance(double seconds) {
    mono_ += seconds;
    now_ = now_.addMSecs(qint64(seconds * 1000));
  }
  void set_now(QDateTime when) { now_ = std::move(when); }
  void set_monotonic(double seconds) { mono_ = seconds; }

 private:
  QDateTime now_;
  double mono_;
};

}  // namespace korvane
