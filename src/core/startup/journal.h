#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"

namespace korvane {

inline constexpr const char* LOG_NAME = "korvane_qt_erreurs.log";
inline constexpr const char* TRACE_NAME = "korvane_qt_demarrage.txt";

// The error journal: every error nothing else handled, as a dated entry, and the fatal-signal
// reports written through a descriptor kept open for the whole run. Only ever appended to.
class ErrorJournal {
 public:
  // The entries are dated by `clock`; by the program's clock when none is given.
  explicit ErrorJournal(std::string path, ClockRef clock = {})
      : path_(std::move(path)), clock_(std::move(clock)) {}
  ErrorJournal(const ErrorJournal&) = delete;
  ErrorJournal& operator=(const ErrorJournal&) = delete;

  // Opens the journal (created when missing), points the fatal-signal reporter at it and records
  // its size. Any file-system failure leaves the rest undone, silently.
  void install();

  // "\n[YYYY-MM-DD HH:MM:SS]\n" + details, in one write; then records the new size so that our
  // own entries never count as crash reports. Failures are ignored.
  void append_entry(std::string_view details);

  // At a normal quit: when the journal grew since the last recorded size (a fatal-signal report
  // that the process survived), appends a dated note saying it was no crash.
  void note_clean_exit();

  const std::string& path() const { return path_; }
  int crash_fd() const { return crash_fd_; }
  std::optional<std::uint64_t> recorded_size() const { return size_; }

 private:
  std::string stamp() const;

  std::string path_;
  ClockRef clock_;
  int crash_fd_ = -1;
  std::optional<std::uint64_t> size_;
};

// The clock's local time written with a strftime format.
std::string local_time_text(const char* format, const Clock& clock = default_clock());
// "%Y-%m-%d %H:%M:%S" in local time.
inline std::string journal_stamp(const Clock& clock = default_clock()) {
  return local_time_text("%Y-%m-%d %H:%M:%S", clock);
}

// The formatted error: where it was caught, any earlier error it was raised from, and on the last
// line its type name and message. Ends with a line break.
std::string describe_error(std::exception_ptr error, std::string_view where = {});

// The text of the error box: the prompt line, an empty line and the last 1,200 characters (code
// points) of details.
std::string error_box_text(std::string_view details);

}  // namespace korvane
