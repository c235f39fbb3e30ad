/*
 * Times the requests sent to AI providers, slot by slot. Time readings made here for pacing and
 * rests go through one replaceable AITime, so a fake one drives them without real waiting. _pace
 * books sending moments from the gap that _slow_down widens, both under _pace_lock. Rests and
 * overload counts are kept apart under _ai_lock. The last functions work out when a quota returns,
 * word that moment in French and shorten a key to an identifier.
 */
#include "core/ai/pacing.h"

#include <openssl/evp.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

#include "core/ai/settings.h"
#include "core/clock/clock.h"
#include "core/text/french.h"
#include "core/threads/stop.h"

namespace korvane {

namespace {

std::mutex time_mutex;
// Callers hold time_mutex, since this hands out the shared pointer itself and not a copy.
std::shared_ptr<const AITime>& current_time() {
  static std::shared_ptr<const AITime> time = std::make_shared<AITime>();
  return time;
}
// The returned copy keeps the AITime alive while a call such as a long sleep runs on it, even if
// set_ai_time replaces it meanwhile; the lock is already free by then.
std::shared_ptr<const AITime> ai_time() {
  std::lock_guard lock(time_mutex);
  return current_time();
}

}  // namespace

double AITime::now() const {
  return default_clock().monotonic();
}
double AITime::wall() const {
  return double(default_clock().now().toMSecsSinceEpoch()) / 1000.0;
}
void AITime::sleep(double seconds) const {
  // A rest before asking again ends when the work is asked to stop: a stopped job, a quit.
  rest_unless_stopped(seconds);
}
double AITime::uniform(double a, double b) const {
  // One engine per thread, seeded at its first draw, so draws need no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(a, b)(engine);
}

std::shared_ptr<const AITime> set_ai_time(std::shared_ptr<const AITime> time) {
  std::lock_guard lock(time_mutex);
  // "auto" makes a copy here; a reference would follow the assignment below and return the new
  // time.
  auto previous = current_time();
  current_time() = time ? std::move(time) : std::make_shared<AITime>();
  return previous;
}

double _now() {
  return ai_time()->now();
}
double _wall() {
  return ai_time()->wall();
}
void _sleep(double seconds) {
  ai_time()->sleep(seconds);
}
double _uniform(double a, double b) {
  return ai_time()->uniform(a, b);
}

void _pace(const std::string& slot, double base) {
  double wait = 0;
  {
    std::lock_guard lock(_pace_lock);
    const double now = _now();
    auto next = _pace_next.find(slot);
    // A booking already past counts as now, so idle time earns no burst. With a gap of 6.5 s,
    // three threads arriving at 100 get 100, 106.5 and 113, and wait 0, 6.5 and 13 s.
    const double start = std::max(now, next == _pace_next.end() ? 0.0 : next->second);
    auto gap = _pace_gap.find(slot);
    _pace_next[slot] = start + (gap == _pace_gap.end() ? base : gap->second);
    wait = start - now;
  }
  // Sleeping after the lock is released lets other threads book their own turns, on this slot or
  // another.
  if (wait > 0) _sleep(wait);
}

void _slow_down(const std::string& slot, double base) {
  std::lock_guard lock(_pace_lock);
  auto gap = _pace_gap.find(slot);
  const double g = gap == _pace_gap.end() ? base : gap->second;
  // The stored gap replaces base in later _pace calls: from 6.5 it goes to 9.75, 14.6, 21.9, then
  // 30.
  _pace_gap[slot] = std::min(30.0, g * 1.5);
}

void _cool_set(const std::string& slot, double seconds, const std::string& why, std::optional<double> reset) {
  // A zero or negative duration still rests one second. A later call replaces the slot's rest,
  // even a longer one.
  const double until = _now() + std::max(1.0, seconds);
  std::lock_guard lock(_ai_lock);
  _cool[slot] = CoolDown{until, why, reset};
}

std::optional<CoolLeft> _cool_get(const std::string& slot) {
  const double now = _now();
  std::lock_guard lock(_ai_lock);
  auto it = _cool.find(slot);
  if (it == _cool.end()) return std::nullopt;
  const double left = it->second.until - now;
  // An ended rest is removed by the first reading that finds it over, so the table needs no other
  // sweep.
  if (left <= 0) {
    _cool.erase(it);
    return std::nullopt;
  }
  return CoolLeft{left, it->second.why, it->second.quota_back};
}

double _busy_pause(const std::string& slot) {
  int n = 0;
  {
    std::lock_guard lock(_ai_lock);
    // The call itself counts one overload, so it is made once per overload: 20, 40, 80, 160, then
    // 300 instead of 320.
    n = ++_streak[slot];
  }
  return std::min(300.0, 20.0 * std::pow(2.0, n - 1));
}

void _streak_end(const std::string& slot) {
  std::lock_guard lock(_ai_lock);
  _streak.erase(slot);
}

double _pacific_reset(std::optional<double> now) {
  const double t = now ? *now : _wall();
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(t * 1000)), QTimeZone::utc());
  const int y = utc.date().year();
  // Midnight UTC of the nth Sunday of a month. March 2025 starts on a Saturday (5), so the first
  // Sunday is 1 day later, the 2nd, and the second is the 9th.
  auto sunday = [&](int month, int nth) {
    const QDate first(y, month, 1);
    const int weekday = first.dayOfWeek() - 1;  // Monday 0 … Sunday 6
    return QDateTime(first.addDays((6 - weekday) % 7 + 7 * (nth - 1)), QTime(0, 0), QTimeZone::utc());
  };
  // United States rule written in UTC: daylight time starts at 2:00 standard time (10:00 UTC) and
  // ends at 2:00 daylight time (9:00 UTC).
  const bool daylight = sunday(3, 2).addSecs(10 * 3600) <= utc && utc < sunday(11, 1).addSecs(9 * 3600);
  const qint64 off = daylight ? -7 * 3600 : -8 * 3600;
  // From here the values carry Pacific clock digits under a UTC label; subtracting the offset at
  // the end brings back the real instant, 07:00 UTC in summer.
  const QDateTime local = utc.addSecs(off);
  const QDateTime midnight(local.date().addDays(1), QTime(0, 0), QTimeZone::utc());
  return double(midnight.addSecs(-off).toSecsSinceEpoch()) + 120.0;
}

std::string when_text(double epoch) {
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(qint64(std::floor(epoch)));
  const QDate today = default_clock().today();
  const QString hm = fr::hour(dt.time());
  // Calendar dates are compared, not durations: at 23:50, a moment fifteen minutes away is already
  // "demain".
  if (dt.date() == today) return QString("vers " + hm).toStdString();
  if (dt.date() == today.addDays(1)) return QString("demain vers " + hm).toStdString();
  return QString("le " + dt.toString("dd/MM") + " vers " + hm).toStdString();
}

std::string _key_id(const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(key.data(), key.size(), digest, &n, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string id;
  // Each byte gives two digits, high half first: 0x3f becomes "3f".
  for (int i = 0; i < 4; ++i) {
    id += hex[digest[i] >> 4];
    id += hex[digest[i] & 15];
  }
  return id;
}

}  // namespace korvane
