/*
 * Collects timed start-up lines in memory and writes them all out at each `mark`. Times are
 * differences of the monotonic clock from `t0_`, so a change of the wall clock does not disturb
 * them.
 */
#include "core/startup/trace.h"

#include "core/startup/journal.h"

#include <charconv>
#include <fstream>

namespace korvane {
namespace {

size_t code_points(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

}  // namespace

// `t0_` reads `clock_`, so `clock_` must stay declared before it.
StartupTrace::StartupTrace(std::string path, std::string_view program_path, ClockRef clock)
    : path_(std::move(path)), clock_(std::move(clock)), t0_(this->clock().monotonic()) {
  lines_.push_back("lancement " + local_time_text("%H:%M:%S", this->clock()) + "  (" +
                   std::string(program_path) + ")");
}

std::string StartupTrace::step_line(std::string_view label, double seconds) {
  std::string line(label);
  // Width is counted in characters, not bytes, so accented labels line up too.
  size_t width = code_points(label);
  if (width < LABEL_WIDTH) line.append(LABEL_WIDTH - width, ' ');
  line += ' ';
  // Written without the locale: the process locale may be French, and the trace is fixed text.
  char num[32];
  auto res = std::to_chars(num, num + sizeof num, seconds, std::chars_format::fixed, 2);
  std::string_view digits(num, static_cast<size_t>(res.ptr - num));
  if (digits.size() < 6) line.append(6 - digits.size(), ' ');
  line += digits;
  line += " s";
  return line;
}

void StartupTrace::mark(std::string_view what) {
  lines_.push_back(step_line(what, clock().monotonic() - t0_));
  // The launch line counts: the first mark reports 2 / 16 = 0.125, the fifteenth 1, and later ones
  // more than 1.
  if (sink_) sink_(static_cast<double>(lines_.size()) / SPLASH_STEPS);
  write_file();
}

void StartupTrace::write_file() const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return;
  for (const std::string& line : lines_) out << line << "\r\n";
}

}  // namespace korvane
