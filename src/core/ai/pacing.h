#pragma once

// The AI layer's time, pacing and rests, shared by every thread that asks an AI.

#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace korvane {

// The one way the AI code reads time, sleeps and draws the random part of a wait; tests install a
// fake one.
class AITime {
 public:
  virtual ~AITime() = default;
  virtual double now() const;   // monotonic seconds
  virtual double wall() const;  // seconds since the epoch
  virtual void sleep(double seconds) const;
  virtual double uniform(double a, double b) const;  // a random number in [a, b]
};

// Installs a time for the AI layer (null restores the real one); returns the previous one.
std::shared_ptr<const AITime> set_ai_time(std::shared_ptr<const AITime> time);

double _now();
double _wall();
void _sleep(double seconds);
double _uniform(double a, double b);

// Waits, outside any lock, until the slot may send; books the next sending one gap later.
void _pace(const std::string& slot, double base);
// Widens the slot's gap by half, up to 30 s.
void _slow_down(const std::string& slot, double base);
void _cool_set(const std::string& slot, double seconds, const std::string& why,
               std::optional<double> reset = std::nullopt);
struct CoolLeft {
  double left;
  std::string why;
  std::optional<double> reset;
};
std::optional<CoolLeft> _cool_get(const std::string& slot);
// The next rest of an overloaded slot: 20 s, doubled at each overload in a row, at most 300 s.
double _busy_pause(const std::string& slot);
// Removes the slot's overload count after a good answer.
void _streak_end(const std::string& slot);
// When Google's daily quota comes back: the next Pacific midnight plus two minutes.
double _pacific_reset(std::optional<double> now = std::nullopt);
// The French wording of a resume moment ("vers 9 h 02", "demain vers 14 h 30", "le 21/12 vers 0 h 05").
std::string when_text(double epoch);
// The first 8 hexadecimal characters of the key's SHA-256: the only trace of a key in any state.
std::string _key_id(const std::string& key);

}  // namespace korvane
