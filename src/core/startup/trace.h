#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"

namespace korvane {

// The start-up trace: one line per start-up step with the seconds since launch, rewritten whole
// after every step so that after a start that hangs its last line names the last step reached.
// GUI thread only.
class StartupTrace {
 public:
  static constexpr int SPLASH_STEPS = 16;  // trace lines that stand for a full splash bar
  static constexpr size_t LABEL_WIDTH = 34;

  // Notes the launch time on `clock` (the program's clock when none is given) and forms the first
  // line; writes nothing yet.
  StartupTrace(std::string path, std::string_view program_path, ClockRef clock = {});

  // Appends one step line, moves the registered progress sink, rewrites the file. A failed write
  // is ignored: the next step writes every line again.
  void mark(std::string_view what);

  // While set, every step reports (lines so far) / SPLASH_STEPS to it. Empty to unregister.
  void set_progress_sink(std::function<void(double)> sink) { sink_ = std::move(sink); }

  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& path() const { return path_; }

  // "label" padded with spaces to 34 code points, a space, seconds with two decimals right-aligned
  // in six characters, " s". Never cuts a longer label or number.
  static std::string step_line(std::string_view label, double seconds);

 private:
  void write_file() const;
  const Clock& clock() const { return clock_ ? *clock_ : default_clock(); }

  std::string path_;
  ClockRef clock_;
  double t0_ = 0;
  std::vector<std::string> lines_;
  std::function<void(double)> sink_;
};

// The step routine handed to the controller.
using MarkFn = std::function<void(std::string_view)>;

}  // namespace korvane
