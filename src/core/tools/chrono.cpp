/*
 * Computes what the stopwatch and Pomodoro window shows, and reads and repairs its saved settings.
 * Durations come from the record through cfg() or durations() and are passed to Timers, which does
 * not keep them. Each timer is either running, with a start or end reading of the monotonic clock,
 * or stopped, with a stored number of seconds, so nothing has to be updated on a tick. view()
 * derives the texts from that state without changing it; moving to the next period takes a call to
 * pm_next().
 */
#include "core/tools/chrono.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/config/settings.h"

namespace korvane::chrono {

namespace {

QString two(long long v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

int minutes_of(const Durations& d, Phase p) {
  switch (p) {
    case Phase::Work:
      return d.work;
    case Phase::Short:
      return d.short_break;
    case Phase::Long:
      return d.long_break;
  }
  return d.work;
}

// A stored duration counts only as a whole number above 0 (not a text, not 30.0).
bool good_duration(const Json& v) {
  return (v.is_number_integer() || v.is_number_unsigned()) && v.get<long long>() > 0;
}

}  // namespace

// NaN, infinite and negative values read as 0. For example 3725.9 is cut to 3725 and gives
// "01:02:05", with the hours shown because h is 1.
QString fmt(double sec, bool hours) {
  long long s = std::isfinite(sec) && sec > 0 ? static_cast<long long>(sec) : 0;
  long long h = s / 3600, m = (s / 60) % 60, r = s % 60;
  if (hours || h > 0) return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(r);
  return two(m) + QLatin1Char(':') + two(r);
}

// Returns a reference into config, not a copy, so edits through it change the configuration
// itself.
Json& cfg(Json& config) {
  Json& r = config[settings::CHRONO.key];
  if (!r.is_object()) r = Json::object();
  const Durations defaults;
  // Same order as DURATION_KEYS, since the loop pairs the two by index.
  const int fallback[] = {defaults.work, defaults.short_break, defaults.long_break, defaults.cycles};
  for (size_t i = 0; i < DURATION_KEYS.size(); ++i) {
    auto it = r.find(DURATION_KEYS[i]);
    if (it == r.end() || !good_duration(*it)) r[DURATION_KEYS[i]] = fallback[i];
  }
  return r;
}

Durations durations(const Json& record) {
  auto get = [&](const char* key, int fallback) {
    auto it = record.find(key);
    if (it == record.end() || !good_duration(*it)) return fallback;
    // Capped while still a long long: 5000000000 becomes 1000000 instead of being cut to fit an
    // int.
    return static_cast<int>(std::min<long long>(it->get<long long>(), 1'000'000));
  };
  const Durations defaults;
  if (!record.is_object()) return defaults;
  return {get("work", defaults.work), get("short", defaults.short_break), get("long", defaults.long_break),
          get("cycles", defaults.cycles)};
}

void write_durations(Json& record, const Durations& d) {
  record["work"] = d.work;
  record["short"] = d.short_break;
  record["long"] = d.long_break;
  record["cycles"] = d.cycles;
}

// Each side is clamped on its own: a stored [100, 1000] gives 190 by 800.
QSize full_size(const Json& record) {
  auto it = record.find("size");
  if (it == record.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
      !(*it)[1].is_number())
    return FULL_SIZE;
  auto clamp = [](double v, int lo, int hi) { return std::clamp(static_cast<int>(v), lo, hi); };
  return {clamp((*it)[0].get<double>(), MIN_SIZE.width(), MAX_SIZE.width()),
          clamp((*it)[1].get<double>(), MIN_SIZE.height(), MAX_SIZE.height())};
}

double scale_factor(QSize window) {
  // The tighter side decides, so the contents fit both ways: 540 by 215 gives min(2, 1) = 1. The
  // conversion to double avoids an integer division.
  double k =
      std::min(double(window.width()) / FULL_SIZE.width(), double(window.height()) / FULL_SIZE.height());
  return std::max(0.55, k);
}

int title_px(double k) {
  // The product is truncated before the limits apply: factor 1 gives 12, 0.55 gives 6 and so 9,
  // and 2 gives 24 and so 16.
  return std::max(9, std::min(16, static_cast<int>(12 * k)));
}

bool narrow_tabs(int width) {
  return width < NARROW_BELOW;
}

// Only the top-left corner is tested against the area, so a remembered window may still reach past
// its edge. A corner outside, as after a screen is removed, falls back to the main window.
QPoint place(const Json& record, const QRect& area, const QRect& main_window, int window_width) {
  auto it = record.find("pos");
  if (it != record.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
      (*it)[1].is_number()) {
    QPoint p(static_cast<int>((*it)[0].get<double>()), static_cast<int>((*it)[1].get<double>()));
    if (area.contains(p)) return p;
  }
  return {main_window.right() - window_width - 30, main_window.top() + 70};
}

QString sample(const QString& text, const QString& fallback) {
  QString s = text.isEmpty() ? fallback : text;
  for (QChar& ch : s)
    if (ch.isDigit()) ch = QLatin1Char('8');
  return s;
}

const char* phase_key(Phase p) {
  switch (p) {
    case Phase::Work:
      return "work";
    case Phase::Short:
      return "short";
    case Phase::Long:
      return "long";
  }
  return "work";
}

// ---- timers

Timers::Timers(const Clock& clock, const Durations& d) : pm_left(d.work * 60.0), clock_(&clock) {}

double Timers::sw_elapsed() const {
  return sw_acc + (sw_start ? clock_->monotonic() - *sw_start : 0.0);
}

void Timers::sw_toggle() {
  if (sw_start) {
    // The elapsed time is stored before sw_start is cleared, as sw_elapsed() needs it to add the
    // current stretch.
    sw_acc = sw_elapsed();
    sw_start.reset();
  } else {
    sw_start = clock_->monotonic();
  }
}

bool Timers::sw_lap() {
  double el = sw_elapsed();
  if (el <= 0) return false;
  // A lap is the total time since the start, not the time since the lap before.
  laps.push_back(el);
  return true;
}

void Timers::sw_reset() {
  sw_start.reset();
  sw_acc = 0.0;
  laps.clear();
}

double Timers::pm_duration(const Durations& d, std::optional<Phase> phase) const {
  return minutes_of(d, phase.value_or(pm_phase)) * 60.0;
}

double Timers::pm_remaining() const {
  // Held at 0 once the end has passed, however late the next refresh comes.
  if (pm_end) return std::max(0.0, *pm_end - clock_->monotonic());
  return pm_left;
}

void Timers::pm_toggle() {
  if (pm_end) {
    pm_left = pm_remaining();
    pm_end.reset();
  } else {
    pm_end = clock_->monotonic() + pm_left;
  }
}

// With 4 cycles, work 1 leads to a short break and then work 2; work 4 leads to the long break,
// after which the count is 1 again. The cycle number changes on leaving a break, so a break
// carries the number of the work before it.
void Timers::pm_next(const Durations& d) {
  Phase next = Phase::Work;
  if (pm_phase == Phase::Work) {
    next = pm_cycle >= d.cycles ? Phase::Long : Phase::Short;
  } else {
    pm_cycle = pm_phase == Phase::Long ? 1 : pm_cycle + 1;
  }
  bool was_running = pm_running();
  pm_phase = next;
  // Read after pm_phase has changed, since pm_duration() uses the current phase by default.
  pm_left = pm_duration(d);
  // The new period counts from now and not from the old end, so a late call does not shorten it.
  if (was_running) pm_end = clock_->monotonic() + pm_left;
}

void Timers::apply_durations(const Durations& d) {
  // A running period keeps its end time; its new length applies from the next period.
  if (!pm_running()) pm_left = pm_duration(d);
  pm_cycle = std::min(pm_cycle, d.cycles);
}

QString announcement(Phase entered, const Durations& d) {
  QString mins = QString::number(minutes_of(d, entered));
  switch (entered) {
    case Phase::Work:
      return QStringLiteral("🍅 C'est reparti\u00a0: ") + mins + QStringLiteral(" min de travail.");
    case Phase::Short:
      return QStringLiteral("☕ Pause méritée\u00a0: ") + mins +
             QStringLiteral(" min. Levez-vous, buvez un verre d'eau\u00a0!");
    case Phase::Long:
      return QStringLiteral("🌿 Grande pause\u00a0: ") + mins + QStringLiteral(" min. Bravo pour ces ") +
             QString::number(d.cycles) + QStringLiteral(" cycles\u00a0!");
  }
  return {};
}

View view(const Timers& t, const Durations& d, const QDateTime& now) {
  View v;
  const QString clock = now.toString(QStringLiteral("HH:mm"));
  double el = t.sw_elapsed();
  v.sw = fmt(el, el >= 3600);
  v.sw_go = t.sw_running() ? QStringLiteral("⏸  Pause")
            : el != 0      ? QStringLiteral("▶  Reprendre")
                           : QStringLiteral("▶  Démarrer");
  if (t.laps.empty()) {
    v.laps = QStringLiteral("Tours\u00a0: 🏁");
  } else {
    size_t shown = std::min<size_t>(3, t.laps.size());
    // Laps keep their own numbers: out of five, T3, T4 and T5 are shown.
    size_t first = t.laps.size() - shown;
    QStringList parts;
    for (size_t i = first; i < t.laps.size(); ++i)
      parts << QStringLiteral("T") + QString::number(i + 1) + QLatin1Char(' ') + fmt(t.laps[i]);
    v.laps = parts.join(QStringLiteral("   "));
  }
  double rem = t.pm_remaining();
  v.pm = fmt(rem);
  // Indexed by the value of Phase, so the order must follow the enum.
  static const char* const TITLES[] = {"🍅 Travail", "☕ Pause courte", "🌿 Pause longue"};
  v.pm_title = QString::fromUtf8(TITLES[static_cast<int>(t.pm_phase)]) + QStringLiteral("  ·  cycle ") +
               QString::number(t.pm_cycle) + QStringLiteral(" / ") + QString::number(d.cycles);
  double dur = t.pm_duration(d);
  // With 375 s left of 1500 the bar is at 750. A duration lowered mid-period can leave rem above
  // dur, and the negative result is held at 0.
  v.pm_bar = dur != 0 ? std::clamp(static_cast<int>(1000 * (1 - rem / dur)), 0, 1000) : 0;
  const bool work = t.pm_phase == Phase::Work;
  v.pm_color = QString::fromLatin1(work ? WORK_COLOR : BREAK_COLOR);
  // A cycle's dot fills when its work ends: during work 3 two are filled, during the break after
  // it three.
  int done = work ? t.pm_cycle - 1 : t.pm_cycle;
  QStringList dots;
  for (int i = 0; i < d.cycles; ++i) dots << (i < done ? QStringLiteral("●") : QStringLiteral("○"));
  v.pm_dots = dots.join(QLatin1Char(' '));
  v.pm_go = t.pm_running() ? QStringLiteral("⏸  Pause")
            : rem < dur    ? QStringLiteral("▶  Reprendre")
                           : QStringLiteral("▶  Démarrer");
  // The compact text has room for one timer: a running Pomodoro comes before a running stopwatch,
  // and the time of day shows when neither runs.
  if (t.pm_running())
    v.mini = (work ? QStringLiteral("🍅 ") : QStringLiteral("☕ ")) + fmt(rem);
  else if (t.sw_running())
    v.mini = QStringLiteral("⏱ ") + fmt(el);
  else
    v.mini = QStringLiteral("🕒 ") + clock;
  return v;
}

Durations dialog_values(const Durations& d) {
  // Same order as DURATION_ROWS, whose limits are applied by index: 200 minutes of work opens as
  // 120. The saved record is not touched.
  const int values[] = {d.work, d.short_break, d.long_break, d.cycles};
  int out[4];
  for (size_t i = 0; i < DURATION_ROWS.size(); ++i)
    out[i] = std::clamp(values[i], DURATION_ROWS[i].min, DURATION_ROWS[i].max);
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace korvane::chrono
