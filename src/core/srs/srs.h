#pragma once

// The spaced-repetition engine: scheduler settings, the FSRS-5 memory model, learning steps and
// session order, the FSRS and SM-2 grade plans, interval fuzz with load balancing, grading and
// previewing, the review log with its replay, undo snapshots and the memory summary.
//
// The engine reads and changes card records in memory and never saves. Every operation that
// takes a configuration accepts either the raw configuration map (made effective by `settings`
// at each call) or settings already made effective, which callers that run the engine over many
// cards compute once.

#include <QDate>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/random/mt19937.h"
#include "core/storage/fiche.h"

namespace korvane::srs {

// The four answers to a card, valued as the review log keeps them.
enum class Grade { again = 1, hard = 2, good = 3, easy = 4 };

// ---------------------------------------------------------------------------------------------
// Settings

inline constexpr size_t WEIGHT_COUNT = 19;
using Weights = std::array<double, WEIGHT_COUNT>;

// The published default parameters of FSRS-5, w0 to w18.
inline constexpr Weights DEFAULT_WEIGHTS = {0.40255, 1.18385, 3.173,  15.69105, 7.1949, 0.5345, 1.4604,
                                            0.0046,  1.54575, 0.1192, 1.01925,  1.9395, 0.11,   0.29605,
                                            2.2698,  0.2315,  2.9898, 0.51655,  0.6621};

// The engine's configuration keys with their defaults, in the order of the effective settings.
extern const Json DEFAULTS;

struct IntBound {
  std::string_view key;
  int64_t lowest;
  int64_t highest;
};

// Inclusive bounds of the integer keys clamped by `settings`.
inline constexpr std::array<IntBound, 5> INT_BOUNDS = {{{"again_minutes", 1, 240},
                                                        {"hard_new_minutes", 1, 240},
                                                        {"good_new_minutes", 1, 240},
                                                        {"easy_new_max", 1, 365},
                                                        {"new_import_per_day", 0, 9999}}};

// The effective scheduler settings: every value converted and within its bounds.
struct SchedulerSettings {
  // The defaults. Declared so that a braced configuration map, settings({{"srs_algo", "sm2"}}),
  // is never taken for a settings aggregate.
  SchedulerSettings() = default;

  std::string srs_algo = "fsrs";  // "fsrs" or "sm2"
  double fsrs_retention = 0.9;
  int64_t fsrs_max_interval = 36500;
  Json fsrs_weights =
      Json(DEFAULT_WEIGHTS);  // the list handed out: as stored (integers kept) or a copy of the defaults
  Weights weights = DEFAULT_WEIGHTS;  // the same 19 values as reals, for the formulas
  bool srs_fuzz = true;
  int64_t leech_threshold = 8;
  int64_t again_minutes = 10;
  int64_t hard_new_minutes = 15;
  int64_t good_new_minutes = 20;
  int64_t easy_new_max = 7;
  int64_t new_import_per_day = 30;

  bool sm2() const { return srs_algo == "sm2"; }
  // The scheduler's name as the student reads it.
  const char* name() const { return sm2() ? "SM-2" : "FSRS"; }
  // The map of the eleven keys, in the order of DEFAULTS.
  Json to_json() const;
  bool operator==(const SchedulerSettings&) const = default;
};

// Turns whatever the configuration holds into complete, valid settings. Never fails because of
// a stored value; the configuration is only read.
SchedulerSettings settings(const Json& config);
inline SchedulerSettings settings(const SchedulerSettings& cfg) {
  return cfg;
}

// Reads the weights the student typed: numbers separated by commas, semicolons or line breaks.
// Throws Error when a piece is not a finite number or when there are not exactly 19 of them.
Weights parse_weights(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Days

// The day an operation works on: nothing (the machine's local date), a day text "YYYY-MM-DD"
// or a date.
class Day {
 public:
  Day() = default;
  Day(const QDate& date) : value_(date) {}
  Day(std::string_view text) : value_(std::string(text)) {}
  Day(const char* text) : value_(std::string(text)) {}
  Day(const std::string& text) : value_(text) {}

 private:
  friend QDate _today(const Day& today);
  std::variant<std::monostate, QDate, std::string> value_;
};

// The date of `today`; throws Error for a text that is no valid day "YYYY-MM-DD" or an invalid
// date.
QDate _today(const Day& today = {});

// ---------------------------------------------------------------------------------------------
// FSRS-5 memory model

inline constexpr double FACTOR = 19.0 / 81.0;
inline constexpr double DECAY = -0.5;
inline constexpr double S_MIN = 0.01;

double _d0(const Weights& w, int g);
double _next_d(const Weights& w, double d, int g);
double retrievability(double t, double s);
double _s_recall(const Weights& w, double d, double s, double r, int g);
double _s_forget(const Weights& w, double d, double s, double r);
double _s_short(const Weights& w, double s, int g);
int64_t _interval(double s, double retention, int64_t max_ivl);

// The card's "fsrs" map (a copy) when it holds "s" and "d"; otherwise a state derived from its
// SM-2 fields; none for a card never learned. The card is not changed.
std::optional<Json> _fsrs_state(const Fiche& fiche, const QDate& today);

// A memory state as the grade plans write it.
struct FsrsState {
  double s = 0;
  double d = 0;
  std::string last;
  int64_t reps = 0;

  Json to_json() const;
};

// ---------------------------------------------------------------------------------------------
// Card status, learning steps and session order

inline constexpr int LEARN_STEPS = 2;

bool is_new(const Fiche& fiche);
// The learning step (0 or 1) of a card still in its steps, none once it has graduated. Without a
// configuration the FSRS rules apply.
std::optional<int> learning_step(const Fiche& fiche);
std::optional<int> learning_step(const Fiche& fiche, const Json& config);
std::optional<int> learning_step(const Fiche& fiche, const SchedulerSettings& cfg);

// Minutes before a card still due today comes back in the session after `grade`.
int return_minutes(std::string_view grade, const Json& config);
int return_minutes(std::string_view grade, const SchedulerSettings& cfg);
int return_minutes(Grade grade, const SchedulerSettings& cfg);

// (group, value): 0 for cards already reviewed today, 1 with the recall probability today for
// cards reviewed on an earlier day, 2 for new cards; sorted in increasing order.
using SessionKey = std::pair<int, double>;
SessionKey session_key(const Fiche& fiche, const Day& today = {});

// ---------------------------------------------------------------------------------------------
// Grade plans

struct GradeInfo {
  Grade grade;
  std::string_view name;  // the grade's text where grades are named (the session's counts)
  int number;
  std::string_view label;
};

inline constexpr std::array<GradeInfo, 4> GRADES = {{{Grade::again, "again", 1, "À revoir"},
                                                     {Grade::hard, "hard", 2, "Assez bien"},
                                                     {Grade::good, "good", 3, "Bien"},
                                                     {Grade::easy, "easy", 4, "Facile"}}};

// Position of a grade name in GRADES (0 for "again" to 3 for "easy"), none for another text.
std::optional<size_t> grade_index(std::string_view grade);
// The grade a text names, none for another text; and a grade's own text.
std::optional<Grade> grade_named(std::string_view text);
// The grade a text names; throws Error "Note inconnue : <text>" for another text.
Grade require_grade(std::string_view text);
constexpr size_t grade_position(Grade g) {
  return static_cast<size_t>(g) - 1;
}
constexpr std::string_view grade_name(Grade g) {
  return GRADES[grade_position(g)].name;
}

// Whole days per grade, in the order of GRADES.
using IntervalMap = std::array<int64_t, 4>;

struct FsrsPlanEntry {
  FsrsState state;
  int64_t interval = 0;
};
using FsrsPlan = std::array<FsrsPlanEntry, 4>;

struct Sm2PlanEntry {
  double ease = 0;
  int64_t interval = 0;
  int64_t repetition = 0;
};
using Sm2Plan = std::array<Sm2PlanEntry, 4>;

FsrsPlan _fsrs_plan(const Fiche& fiche, const SchedulerSettings& cfg, const QDate& today);
Sm2Plan _sm2_plan(const Fiche& fiche, const SchedulerSettings& cfg);

// ---------------------------------------------------------------------------------------------
// Interval fuzz and load balancing

struct FuzzBand {
  double start;
  double end;
  double factor;
};

inline constexpr std::array<FuzzBand, 3> FUZZ_RANGES = {
    {{2.5, 7.0, 0.15}, {7.0, 20.0, 0.1}, {20.0, std::numeric_limits<double>::infinity(), 0.05}}};

struct DayRange {
  int64_t lowest;
  int64_t highest;
  bool operator==(const DayRange&) const = default;
};

// Day text "YYYY-MM-DD" -> cards of the module already due that day (days after today only).
using DueLoad = std::map<std::string, int64_t, std::less<>>;

// Day ranges imposed on some grades, in the order of GRADES.
using ForcedRanges = std::array<std::optional<DayRange>, 4>;

DayRange fuzz_range(int64_t ivl);
Mt19937 _rng(const Fiche& fiche, const QDate& today);
// Rewrites "hard", "good" and "easy" of `ivls` (fuzzed and balanced when `on`, then put in
// strict order) and returns it.
IntervalMap& _fuzz(IntervalMap& ivls, const Fiche& fiche, const QDate& today, bool on,
                   const DueLoad* load = nullptr, const ForcedRanges* ranges = nullptr);

// ---------------------------------------------------------------------------------------------
// Grading and previewing

struct GradeIntervals {
  std::variant<FsrsPlan, Sm2Plan> plans;
  IntervalMap ivls{};
};

GradeIntervals _intervals(const Fiche& fiche, const SchedulerSettings& cfg, const QDate& today,
                          const DueLoad* load = nullptr);

// Grades the card in place; true only when this grade flags the card as a leech. Throws Error
// "Note inconnue : <grade>" for a grade that is not one of the four keys. Nothing is written
// unless everything could be computed.
bool apply(Fiche& fiche, std::string_view grade, const Json& config, const Day& today = {},
           const DueLoad* load = nullptr);
bool apply(Fiche& fiche, std::string_view grade, const SchedulerSettings& cfg, const Day& today = {},
           const DueLoad* load = nullptr);
bool apply(Fiche& fiche, Grade grade, const SchedulerSettings& cfg, const Day& today = {},
           const DueLoad* load = nullptr);

// The interval `apply` with the same arguments would give; the card is not changed.
int64_t preview_days(const Fiche& fiche, std::string_view grade, const Json& config, const Day& today = {},
                     const DueLoad* load = nullptr);
int64_t preview_days(const Fiche& fiche, std::string_view grade, const SchedulerSettings& cfg,
                     const Day& today = {}, const DueLoad* load = nullptr);
int64_t preview_days(const Fiche& fiche, Grade grade, const SchedulerSettings& cfg, const Day& today = {},
                     const DueLoad* load = nullptr);

DueLoad due_load(const FicheList& fiches, const Day& today = {});
// Puts a card's due day `due` (its "due_date" value) into `load` (`delta` 1) or takes it out
// (`delta` -1), counted as `due_load` counts it on the day text `day` "YYYY-MM-DD"; a day whose
// count falls to zero leaves the map. A load kept this way as cards change stays equal to a new
// count.
void count_due(DueLoad& load, const Json& due, std::string_view day, int64_t delta);

std::optional<QDate> _last_review(const Fiche& fiche, const QDate& today);
void _log_review(Fiche& fiche, int g, const QDate& today);

// ---------------------------------------------------------------------------------------------
// Review log replay, undo and memory summary

// (elapsed days, grade number) per log entry, oldest first.
using ReviewSequence = std::vector<std::pair<int64_t, int>>;

std::optional<ReviewSequence> full_history(const Fiche& fiche);
std::optional<Json> replay(const Fiche& fiche, const Weights& weights);

Fiche snapshot(const Fiche& fiche);
void restore(Fiche& fiche, const Fiche& snap);

// (stability, recall probability today) of a card with an "fsrs" map and a readable "last".
std::optional<std::pair<double, double>> memory_info(const Fiche& fiche, const Day& today = {});

// ---------------------------------------------------------------------------------------------
// Helpers shared with the statistics

// `x` rounded to `digits` decimals on its exact binary value, halves to even.
double round_decimals(double x, int digits);

// The Julian day number of a day text "YYYY-MM-DD", none for any other text or an invalid date.
std::optional<int64_t> day_number(std::string_view text);

}  // namespace korvane::srs
