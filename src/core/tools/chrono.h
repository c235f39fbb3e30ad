#pragma once

// The stopwatch and the Pomodoro of the floating window, without any widget: durations text, the
// "chrono" record of the configuration, the two timers over a monotonic clock, the texts a refresh
// shows, and the window's sizing rules as plain functions of sizes.

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/storage/fiche.h"

namespace korvane::chrono {

// Seconds as "MM:SS", or "HH:MM:SS" when asked or from one hour on; fractions dropped, negatives 0.
QString fmt(double sec, bool hours = false);

// ---- the "chrono" record

struct Durations {
  int work = 25;
  int short_break = 5;
  int long_break = 15;
  int cycles = 4;
  bool operator==(const Durations&) const = default;
};
inline constexpr std::array<const char*, 4> DURATION_KEYS = {"work", "short", "long", "cycles"};

// The live "chrono" map of the configuration, made a map when it is not one, with every duration
// that is not a whole number above 0 put back to its default. Other keys are left as they are.
Json& cfg(Json& config);
Durations durations(const Json& record);
void write_durations(Json& record, const Durations& d);

// ---- sizes of the window (pixels, width first)

inline constexpr QSize FULL_SIZE{270, 215};
inline constexpr QSize MIN_SIZE{190, 140};
inline constexpr QSize MAX_SIZE{900, 800};
inline constexpr QSize MINI_SIZE{190, 58};
inline constexpr int NARROW_BELOW = 230;  // tab buttons show their icon alone below this width

// The remembered full-mode size clamped into MIN_SIZE..MAX_SIZE, else FULL_SIZE.
QSize full_size(const Json& record);
// The factor of the title and tabs for a full-mode window: FULL_SIZE gives 1, never below 0.55.
double scale_factor(QSize window);
// Pixel size of the Pomodoro title at a factor.
int title_px(double k);
bool narrow_tabs(int width);
// Where the window opens: the remembered "pos" when that corner lies in `area`, else near the
// main window's top-right corner.
QPoint place(const Json& record, const QRect& area, const QRect& main_window, int window_width);
// The sample a digit display is fitted with: its text (or `fallback`) with each digit made "8".
QString sample(const QString& text, const QString& fallback = QStringLiteral("88:88"));

// ---- the two timers

enum class Phase { Work, Short, Long };
const char* phase_key(Phase p);

// The running state of the stopwatch and the Pomodoro. Plain fields, so that a rebuilt window
// takes them over as they are; every time is a reading of the clock's monotonic seconds.
class Timers {
 public:
  Timers(const Clock& clock, const Durations& d);

  std::optional<double> sw_start;
  double sw_acc = 0.0;
  std::vector<double> laps;
  Phase pm_phase = Phase::Work;
  int pm_cycle = 1;
  std::optional<double> pm_end;
  double pm_left = 0.0;

  double sw_elapsed() const;
  bool sw_running() const { return sw_start.has_value(); }
  void sw_toggle();
  // False (and nothing recorded) while the stopwatch reads 0.
  bool sw_lap();
  void sw_reset();

  bool pm_running() const { return pm_end.has_value(); }
  double pm_duration(const Durations& d, std::optional<Phase> phase = std::nullopt) const;
  double pm_remaining() const;
  void pm_toggle();
  // The running period has reached its end.
  bool pm_due() const { return pm_running() && pm_remaining() <= 0; }
  // Moves to the next period at its full length; it runs at once when the Pomodoro was running.
  void pm_next(const Durations& d);
  // New durations saved: a period that is not running restarts at its new full length, and the
  // cycle number stays within the new number of cycles.
  void apply_durations(const Durations& d);

 private:
  const Clock* clock_;
};

// The message shown when a period begins by itself.
QString announcement(Phase entered, const Durations& d);

// Everything a refresh of the visible window writes.
struct View {
  QString sw, sw_go, laps, pm, pm_title, pm_dots, pm_go, mini, pm_color;
  int pm_bar = 0;  // 0..1000, kept in range when durations were lowered mid-period
};
inline constexpr const char* WORK_COLOR = "#E8590C";
inline constexpr const char* BREAK_COLOR = "#16A34A";
View view(const Timers& t, const Durations& d, const QDateTime& now);

// ---- the durations dialog

struct DurationRow {
  const char* key;
  const char* label;
  int min, max;
};
inline constexpr std::array<DurationRow, 4> DURATION_ROWS = {
    {{"work", "Travail (min)", 5, 120},
     {"short", "Pause courte (min)", 1, 30},
     {"long", "Pause longue (min)", 5, 60},
     {"cycles", "Cycles avant la pause longue", 2, 8}}};
struct Preset {
  const char* text;
  Durations values;
};
inline constexpr std::array<Preset, 3> PRESETS = {
    {{"25 / 5", {25, 5, 15, 4}}, {"50 / 10", {50, 10, 20, 3}}, {"90 / 20", {90, 20, 30, 2}}}};
// The values the dialog opens with: the record's, each clamped into its row's range.
Durations dialog_values(const Durations& d);

}  // namespace korvane::chrono
