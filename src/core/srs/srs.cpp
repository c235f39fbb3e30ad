/*
 * Schedules card reviews with FSRS-5 or SM-2. Configuration is first turned into bounded settings;
 * previews and gradings then share one path, which plans all four grades, caps the intervals,
 * spreads them with seeded fuzz and puts them in order. Grading computes everything from the card
 * as it stands, then writes the log entry, memory state, interval and due day. Stored values are
 * read leniently, and a card without an FSRS state gets one estimated from its SM-2 fields. The
 * review log can also be replayed to rebuild the state under other weights.
 */
#include "core/srs/srs.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/storage/card_fields.h"
#include "core/storage/review_log.h"
#include "core/storage/values.h"

namespace korvane::srs {

namespace {

// ---------------------------------------------------------------------------------------------
// Lenient reading of stored values

// Whole numbers read from records are bounded well inside 64 bits, so that the counts and day
// arithmetic built on them (rep + 1, today - interval) can never overflow.
constexpr int64_t INT_LIMIT = int64_t{1} << 62;

std::optional<int64_t> to_int(const Json& v) {
  return text::whole_or_none(v, INT_LIMIT);
}

// Record lookups without building a key string (records are small ordered maps).
const Json* field(const Json& obj, std::string_view key) {
  // Getting an object reference from another JSON type would throw, so a configuration that is not
  // an object reads as one without keys.
  if (!obj.is_object()) return nullptr;
  for (const auto& [k, v] : obj.get_ref<const Json::object_t&>())
    if (k == key) return &v;
  return nullptr;
}

// A card field where a missing or false value (null, 0, "") counts as 0.
int64_t lenient_int(const Json* v) {
  if (!v || text::is_falsy(*v)) return 0;
  // A value that yields no whole number counts as 0 too.
  return to_int(*v).value_or(0);
}

double lenient_real(const Json* v, double fallback) {
  // A stored 0 gives the fallback, not 0: an ease of 0 reads as 2.5.
  if (!v || text::is_falsy(*v)) return fallback;
  return text::real_or_none(*v).value_or(fallback);
}

// ---------------------------------------------------------------------------------------------
// Days as Julian day numbers, so that loops compare and add integers

int64_t first_day() {
  // The earliest day that day_text writes with a four-digit year and parse_day reads back.
  static const int64_t jd = QDate(1, 1, 1).toJulianDay();
  return jd;
}

int64_t last_day() {
  static const int64_t jd = QDate(9999, 12, 31).toJulianDay();
  return jd;
}

// Accepts exactly YYYY-MM-DD with a day that exists: "2024-02-29" is read, while "2023-02-29" and
// "2024-2-29" give none.
std::optional<int64_t> parse_day(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto number = [&](size_t pos, size_t n) {
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
      // -1 fails the lower bounds tested below, so a character that is no digit needs no check of
      // its own.
      if (s[i] < '0' || s[i] > '9') return -1;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  // Statistics read a million log days at a time: the Julian day number by arithmetic (proleptic
  // Gregorian calendar, as QDate counts it) instead of a QDate per text.
  static constexpr int DAYS_IN[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > DAYS_IN[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
  // January and February count as months 10 and 11 of the year before (a is 1), which puts the
  // leap day at the end of the counted year. For 2000-01-01, yy is 6799 and mm is 10, and the sum
  // gives 2451545.
  const int64_t a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

std::optional<int64_t> day_of(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return parse_day(v->get_ref<const std::string&>());
}

void put_digits(char* out, int value, int width) {
  // Fills from the right and pads with zeros, so 7 in width 2 becomes "07". A value with more
  // digits than the width would lose its leading ones.
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

std::string day_text(int64_t jd) {
  const QDate date = QDate::fromJulianDay(jd);
  int y = 0, m = 0, d = 0;
  date.getDate(&y, &m, &d);
  // Other years do not fit the ten characters filled below, so Qt writes them.
  if (!date.isValid() || y < 1 || y > 9999) return date.toString(Qt::ISODate).toStdString();
  std::string out(10, '-');
  put_digits(out.data(), y, 4);
  put_digits(out.data() + 5, m, 2);
  put_digits(out.data() + 8, d, 2);
  return out;
}

// An interval computed in floating point (at least 1 by then), cut to whole days and to at most
// max_days without ever converting a value too large for an integer.
int64_t cap_days(double v, int64_t max_days) {
  // Written as a negation so that NaN, which fails every comparison, also gives max_days instead
  // of reaching the cast.
  if (!(v < static_cast<double>(max_days))) return max_days;
  return static_cast<int64_t>(v);
}

double round4(double x) {
  return round_decimals(x, 4);
}

// ---------------------------------------------------------------------------------------------
// Memory state as the plans read it

struct Memory {
  double s = S_MIN;
  double d = 1.0;
  std::optional<int64_t> last;  // Julian day of the last review, none when unreadable
  int64_t reps = 0;
};

// A stored stability below the minimum or a difficulty outside [1, 10] (hand-edited files)
// would make the formulas take powers of zero or of negative numbers: clamp them on read.
double clamp_s(std::optional<double> v) {
  // NaN fails the comparison and becomes S_MIN as well.
  return (v && *v >= S_MIN) ? *v : S_MIN;
}
double clamp_d(std::optional<double> v) {
  // The negated test also catches NaN, which a plain "below 1" would let through.
  if (!v || !(*v >= 1.0)) return 1.0;
  return std::min(*v, 10.0);
}

// Asked of every card whenever due cards are counted: the keys are made once.
const Json* stored_state(const Fiche& fiche) {
  // Both keys must be present for the state to count. If one is missing, the card is read from its
  // SM-2 fields as if it had no state; a present but unreadable value is clamped later instead.
  const Json* st = card::FSRS.find(fiche);
  if (st && st->is_object() && card::fsrs::STABILITY.find(*st) && card::fsrs::DIFFICULTY.find(*st)) return st;
  return nullptr;
}

bool never_learned(const Fiche& fiche) {
  const Json* ivl = card::INTERVAL.find(fiche);
  // Both signs are needed: a card with repetition 0 but a non-zero interval has been reviewed
  // before and gets an estimated memory.
  return lenient_int(card::REPETITION.find(fiche)) == 0 && (!ivl || text::is_falsy(*ivl));
}

// The SM-2 difficulty mapping: ease 2.5 gives 5, 1.5 and lower 10, 3.5 and higher 1.
double difficulty_of_ease(double ease) {
  return std::min(10.0, std::max(1.0, 11 - (ease - 1.3) * 5));
}

// The stored FSRS state comes first. Without one, the memory is estimated from the SM-2 fields,
// with the interval as stability and the ease mapped to a difficulty. A card that was never
// learned has no memory, which callers treat as a first review.
std::optional<Memory> read_memory(const Fiche& fiche, int64_t today) {
  if (const Json* st = stored_state(fiche)) {
    Memory m;
    m.s = clamp_s(text::real_or_none(*card::fsrs::STABILITY.find(*st)));
    m.d = clamp_d(text::real_or_none(*card::fsrs::DIFFICULTY.find(*st)));
    m.last = day_of(card::fsrs::LAST.find(*st));
    const Json* reps = card::fsrs::REPS.find(*st);
    m.reps = reps ? to_int(*reps).value_or(0) : 0;
    return m;
  }
  if (never_learned(fiche)) return std::nullopt;
  Memory m;
  const Json* ivl = card::INTERVAL.find(fiche);
  // At least 1, because the interval becomes the stability and also the distance from the due day
  // back to the last review.
  const int64_t interval =
      std::max<int64_t>(1, (ivl && !text::is_falsy(*ivl)) ? to_int(*ivl).value_or(1) : 1);
  m.s = static_cast<double>(interval);
  m.d = difficulty_of_ease(lenient_real(card::EASE.find(fiche), 2.5));
  const int64_t due = day_of(card::DUE_DATE.find(fiche)).value_or(today);
  // The last review is taken as one interval before the due day: due on the 20th with interval 10
  // gives the 10th. If the due day was moved far ahead, the result could lie in the future, so it
  // stops at today.
  const int64_t last = std::min(due - interval, today);
  // A huge interval leads back before year 1, which has no day text; the last review is then left
  // unknown.
  if (last >= first_day()) m.last = last;
  m.reps = lenient_int(card::REPETITION.find(fiche));
  // An interval without a repetition count still implies a past review. _fsrs_plan needs a count
  // above 0 to use the same-day formula.
  if (m.reps == 0) m.reps = 1;
  return m;
}

void crc_text(uLong& crc, std::string_view s) {
  // The running CRC takes the pieces one after another, which equals the CRC of the joined text
  // without building that text.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
}

// A value as it is written into the fuzz seed text: absent or null as None, like the question
// and type of cards that lack them.
void crc_value(uLong& crc, const Json* v) {
  if (!v || v->is_null()) return crc_text(crc, "None");
  if (v->is_string()) return crc_text(crc, v->get_ref<const std::string&>());
  if (v->is_boolean()) return crc_text(crc, v->get<bool>() ? "True" : "False");
  crc_text(crc, v->dump());
}

// CRC-32 of "question|type|YYYY-MM-DD".
uint32_t rng_seed(const Fiche& fiche, int64_t today) {
  // The seed depends on the card's question and type and on the day, so a preview and the grading
  // that follows it on the same day draw the same fuzz. Editing the question changes the draw.
  uLong crc = crc32(0L, Z_NULL, 0);
  const Json* q = card::QUESTION.find(fiche);
  // For a styled question only its text enters the seed, so a change to its other keys leaves the
  // draws alone.
  if (q && q->is_object()) {
    if (const Json* text = card::styled::TEXT.find(*q))
      crc_value(crc, text);  // an absent text is the empty text
  } else {
    crc_value(crc, q);
  }
  crc_text(crc, "|");
  crc_value(crc, card::TYPE.find(fiche));
  crc_text(crc, "|");
  crc_text(crc, day_text(today));
  return static_cast<uint32_t>(crc);
}

// Seeding runs over the whole generator state, which costs more than everything else a preview
// does; the four previews of a card and its grading share one seed, so the last seeded state is
// kept and copied.
Mt19937 seeded(uint32_t seed) {
  struct Last {
    uint32_t seed;
    Mt19937 generator;
  };
  // One per thread, so no lock is needed.
  thread_local std::optional<Last> last;
  if (!last || last->seed != seed) last.emplace(Last{seed, Mt19937(seed)});
  // Returned as a copy: drawing from it leaves the kept generator at its starting point, and the
  // next caller with this seed gets the same sequence.
  return last->generator;
}

// The load of each day of [jd + lowest, jd + highest]: the keys of the load map are day texts in
// date order, so only the few keys within the range are read, instead of writing out every day.
std::vector<int64_t> loads_over(const DueLoad& load, int64_t jd, const DayRange& r) {
  // Index 0 stands for jd + lowest. Days without a key keep the load 0, including those past the
  // last valid day. The range must not be reversed, or the size would be wrong.
  std::vector<int64_t> out(static_cast<size_t>(r.highest - r.lowest + 1), 0);
  const int64_t first = jd + r.lowest;
  const int64_t last = std::min(jd + r.highest, last_day());  // no later key can be a valid day
  if (first > last) return out;
  const auto end = load.upper_bound(std::string_view(day_text(last)));
  // A key can sort between the two texts without being a day, such as "2024-05-01x", so each is
  // parsed before its load is taken.
  for (auto it = load.lower_bound(std::string_view(day_text(first))); it != end; ++it)
    if (const auto day = parse_day(it->first); day && *day >= first && *day <= last)
      out[static_cast<size_t>(*day - first)] = it->second;
  return out;
}

int64_t day_number(const QDate& today) {
  // Qt gives an invalid date a huge negative Julian day, which would overflow the day arithmetic
  // that follows.
  if (!today.isValid()) throw Error("Date invalide");
  return today.toJulianDay();
}

bool sm2_selected(const Json& config) {
  const Json* v = field(config, "srs_algo");
  // Just the exact text "sm2" selects SM-2; a missing key, another type or another text leaves
  // FSRS.
  return v && v->is_string() && v->get_ref<const std::string&>() == "sm2";
}

// Gives the learning step a card is on, or none once it has left learning. A new card is on step 0
// under both algorithms, but under SM-2 that is the single step there is, so a stored step is
// ignored.
std::optional<int> step_of(const Fiche& fiche, bool sm2) {
  const bool fresh = is_new(fiche);
  if (sm2) return fresh ? std::optional<int>(0) : std::nullopt;
  if (fresh) return 0;
  const std::optional<long long> learn = card::LEARN.read(fiche);
  // A stored step out of range counts as no step, which keeps the step arithmetic in `apply`
  // within LEARN_STEPS.
  if (learn && *learn >= 0 && *learn < LEARN_STEPS) return static_cast<int>(*learn);
  return std::nullopt;
}

// The newest log entry decides. The memory state is the fallback when the log is empty or that
// entry has no readable day.
std::optional<int64_t> last_review_day(const Fiche& fiche, int64_t today) {
  const ReviewLog log = card::REVLOG.read(fiche);
  if (log.is_list() && !log.empty()) {
    Json scratch;
    const Json& entry = log.item(log.size() - 1, scratch);
    if (entry.is_array() && !entry.empty())
      if (auto d = day_of(&entry[0])) return d;
  }
  auto st = read_memory(fiche, today);
  if (!st) return std::nullopt;
  return st->last;
}

Json log_entry(const Fiche& fiche, int g, int64_t today) {
  const auto last = last_review_day(fiche, today);
  // -1 marks a card with no known earlier review, and walk_history relies on it to recognise the
  // start of a complete log. A last review dated after today counts as 0 days, not as a negative
  // number.
  const int64_t elapsed = last ? std::max<int64_t>(0, today - *last) : -1;
  return Json::array({day_text(today), g, elapsed});
}

void append_log(Fiche& fiche, Json entry) {
  append_review(card::REVLOG.slot(fiche), std::move(entry));
}

// {"s", "d", "last", "reps"}, built key by key: braced lists of pairs cost a dozen allocations.
Json state_json(double s, double d, Json last, int64_t reps) {
  Json out(Json::value_t::object);
  // Appending straight to the ordered map's list skips the search for an existing key, so the four
  // keys must differ. Their order here is the order they are written out in.
  auto& obj = out.get_ref<Json::object_t&>();
  obj.reserve(4);
  obj.emplace_back(card::fsrs::STABILITY.key, s);
  obj.emplace_back(card::fsrs::DIFFICULTY.key, d);
  obj.emplace_back(card::fsrs::LAST.key, std::move(last));
  obj.emplace_back(card::fsrs::REPS.key, reps);
  return out;
}

// The formulas that loops over many reviews evaluate: the terms that depend on the weights only
// (the reversion target of difficulty, exp(w8)) are computed once, with the same operations, so
// the results are the same to the last bit.
struct Model {
  // A reference, not a copy: the weights must outlive the model.
  const Weights& w;
  double d0_easy;
  double exp_w8;

  explicit Model(const Weights& weights)
      : w(weights), d0_easy(_d0(weights, 4)), exp_w8(std::exp(weights[8])) {}

  double next_d(double d, int g) const {
    // "Good" gives a delta of 0; with a positive w6, lower grades raise the difficulty and "easy"
    // lowers it. The factor (10 - d) / 9 shrinks the step near 10: with w6 = 1, "again" at d = 5
    // adds 2 * 5 / 9 and gives 6.11. The next line then pulls the result towards the first
    // difficulty of an "easy" card by the share w7.
    const double delta = -w[6] * (g - 3);
    const double d2 = d + (delta * (10 - d)) / 9;
    const double d3 = w[7] * d0_easy + (1 - w[7]) * d2;
    return std::min(10.0, std::max(1.0, d3));
  }

  double s_recall(double d, double s, double r, int g) const {
    const double hard = g == 2 ? w[15] : 1.0;
    const double easy = g == 4 ? w[16] : 1.0;
    // The growth is 0 when recall r is 1, so a review without any forgetting leaves the stability
    // as it was. A lower r or a lower difficulty gives more growth; a growth of 2 turns 10 days
    // into 30.
    const double growth =
        exp_w8 * (11 - d) * std::pow(s, -w[9]) * (std::exp(w[10] * (1 - r)) - 1) * hard * easy;
    return s * (1 + growth);
  }

  // The stability after a review `t` days after the last one: recalled, or forgotten on an "again".
  double s_review(double d, double s, int64_t t, int g) const {
    const double r = retrievability(static_cast<double>(t), s);
    return g == 1 ? _s_forget(w, d, s, r) : s_recall(d, s, r, g);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

const Json DEFAULTS = {{"srs_algo", "fsrs"},      {"fsrs_retention", 0.9},   {"fsrs_max_interval", 36500},
                       {"fsrs_weights", nullptr}, {"srs_fuzz", true},        {"leech_threshold", 8},
                       {"again_minutes", 10},     {"hard_new_minutes", 15},  {"good_new_minutes", 20},
                       {"easy_new_max", 7},       {"new_import_per_day", 30}};

Json SchedulerSettings::to_json() const {
  // The configured weight list is written, not the `weights` array the formulas use.
  return {{"srs_algo", srs_algo},
          {"fsrs_retention", fsrs_retention},
          {"fsrs_max_interval", fsrs_max_interval},
          {"fsrs_weights", fsrs_weights},
          {"srs_fuzz", srs_fuzz},
          {"leech_threshold", leech_threshold},
          {"again_minutes", again_minutes},
          {"hard_new_minutes", hard_new_minutes},
          {"good_new_minutes", good_new_minutes},
          {"easy_new_max", easy_new_max},
          {"new_import_per_day", new_import_per_day}};
}

// Each setting is handled on its own, so one bad value does not affect the others. A missing key
// keeps the initial value of the structure, a number out of range is moved to the nearest bound,
// and a value that cannot be read gives the default.
SchedulerSettings settings(const Json& config) {
  SchedulerSettings out;
  if (sm2_selected(config)) out.srs_algo = "sm2";

  if (const Json* v = field(config, "fsrs_retention")) {
    const auto r = text::real_or_none(*v);
    // 0.5 becomes 0.7 and 1.2 becomes 0.99. A retention of 1 would make the raw result of
    // _interval 0 for any stability.
    out.fsrs_retention = r ? std::min(0.99, std::max(0.7, *r)) : 0.9;
  }
  if (const Json* v = field(config, "fsrs_max_interval")) {
    const auto n = to_int(*v);
    out.fsrs_max_interval = n ? std::max<int64_t>(1, *n) : 36500;
  }
  if (const Json* v = field(config, "fsrs_weights")) {
    // Only a list of 19 finite numbers is used: a NaN or infinite weight from a hand-edited
    // file would otherwise reach every grading.
    bool usable = v->is_array() && v->size() == WEIGHT_COUNT;
    for (size_t i = 0; usable && i < WEIGHT_COUNT; ++i) {
      const Json& x = (*v)[i];
      usable = (x.is_number() || x.is_boolean()) && std::isfinite(*text::real_or_none(x));
      // Stored while the list is still being checked. A later unusable item ends the loop, and the
      // branch below puts all the defaults back, so a half-read list does not survive.
      if (usable) out.weights[i] = *text::real_or_none(x);
    }
    if (usable)
      out.fsrs_weights = *v;
    else
      out.weights = DEFAULT_WEIGHTS;
  }
  if (const Json* v = field(config, "leech_threshold")) {
    const auto n = to_int(*v);
    out.leech_threshold = n ? std::max<int64_t>(2, *n) : 8;
  }
  if (const Json* v = field(config, "srs_fuzz")) out.srs_fuzz = !text::is_falsy(*v);

  // Must follow the order of INT_BOUNDS, since the loop pairs the two by position.
  int64_t* targets[] = {&out.again_minutes, &out.hard_new_minutes, &out.good_new_minutes, &out.easy_new_max,
                        &out.new_import_per_day};
  for (size_t i = 0; i < INT_BOUNDS.size(); ++i) {
    const IntBound& b = INT_BOUNDS[i];
    if (const Json* v = field(config, b.key)) {
      // When the value is no whole number, the default is looked up in DEFAULTS without a null
      // check, so every key of INT_BOUNDS needs an entry there.
      const auto n = to_int(*v);
      *targets[i] = n ? std::min(b.highest, std::max(b.lowest, *n)) : field(DEFAULTS, b.key)->get<int64_t>();
    }
  }
  return out;
}

// Commas, semicolons and line breaks all separate values, and empty pieces are skipped, so a
// trailing comma or a blank line does no harm. A decimal comma is a separator too: "0,4" counts as
// two values.
Weights parse_weights(std::string_view text) {
  std::string joined(text);
  std::replace(joined.begin(), joined.end(), ';', ',');
  std::replace(joined.begin(), joined.end(), '\n', ',');
  std::vector<double> values;
  std::string_view rest(joined);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view piece = text::strip_ascii_blanks(rest.substr(0, comma));
    if (!piece.empty()) {
      const auto v = text::read_real(piece);
      // A weight that is not a finite number would poison every later grading.
      if (!v || !std::isfinite(*v)) throw Error("Valeur invalide\u00a0: « " + std::string(piece) + " »");
      values.push_back(*v);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (values.size() != WEIGHT_COUNT)
    throw Error("Il faut exactement " + std::to_string(WEIGHT_COUNT) + " valeurs (vous en avez donné " +
                std::to_string(values.size()) + ").");
  Weights out;
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// ---------------------------------------------------------------------------------------------
// Days

QDate _today(const Day& today) {
  // A date or a text given by the caller is checked and throws when invalid; the clock is read
  // only when neither was given.
  if (const auto* date = std::get_if<QDate>(&today.value_)) {
    if (!date->isValid()) throw Error("Date invalide");
    return *date;
  }
  if (const auto* text = std::get_if<std::string>(&today.value_)) {
    const auto jd = parse_day(*text);
    if (!jd) throw Error("Date invalide\u00a0: " + *text);
    return QDate::fromJulianDay(*jd);
  }
  return default_clock().today();
}

// ---------------------------------------------------------------------------------------------
// FSRS-5 memory model

double _d0(const Weights& w, int g) {
  // For "again" the exponential is 1, so the first difficulty is w4 itself, within 1 to 10. With
  // w4 = 7 and w5 = 0.5, "good" gives 7 - e + 1 = 5.28.
  return std::min(10.0, std::max(1.0, w[4] - std::exp(w[5] * (g - 1)) + 1));
}

double _next_d(const Weights& w, double d, int g) {
  // Builds a model for one call; loops over many reviews keep a Model instead, which saves
  // recomputing its constant terms.
  return Model(w).next_d(d, g);
}

double retrievability(double t, double s) {
  // Recall is 1 on the day of the review and falls as t grows, more slowly for a larger s. The
  // floor on s prevents a division by zero.
  return std::pow(1 + FACTOR * t / std::max(s, S_MIN), DECAY);
}

double _s_recall(const Weights& w, double d, double s, double r, int g) {
  return Model(w).s_recall(d, s, r, g);
}

double _s_forget(const Weights& w, double d, double s, double r) {
  const double sf = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp(w[14] * (1 - r));
  // Forgetting must not raise the stability: for a small s the formula can exceed it, so s = 0.5
  // with a result of 0.8 stays 0.5.
  return std::min(sf, s);
}

double _s_short(const Weights& w, double s, int g) {
  // Reviews on the same day use no recall term, just the grade. With w17 = 0.5 and w18 = 0.6, a
  // stability of 10 becomes 13.5 on "good" and 4.97 on "again".
  return s * std::exp(w[17] * ((g - 3) + w[18]));
}

int64_t _interval(double s, double retention, int64_t max_ivl) {
  // Inverts `retrievability`: the time after which recall has dropped to the wanted retention. On
  // the FSRS-5 curve a retention of 0.9 gives the stability itself, so 12.4 becomes 12 days after
  // rounding. Results under a day become 1.
  const double raw = (s / FACTOR) * (std::pow(retention, 1 / DECAY) - 1);
  return cap_days(std::max(1.0, std::nearbyint(raw)), max_ivl);
}

Json FsrsState::to_json() const {
  return state_json(s, d, last, reps);
}

std::optional<Json> _fsrs_state(const Fiche& fiche, const QDate& today) {
  // A stored state is returned exactly as it stands, neither clamped nor rounded, where
  // read_memory would clamp it.
  if (const Json* st = stored_state(fiche)) return *st;
  const int64_t jd = day_number(today);
  const auto m = read_memory(fiche, jd);
  if (!m) return std::nullopt;
  return state_json(m->s, m->d, m->last ? day_text(*m->last) : "", m->reps);
}

// ---------------------------------------------------------------------------------------------
// Card status, learning steps and session order

bool is_new(const Fiche& fiche) {
  return !stored_state(fiche) && never_learned(fiche);
}

std::optional<int> learning_step(const Fiche& fiche) {
  // Without a configuration the FSRS rules apply, so a stored step counts.
  return step_of(fiche, false);
}
std::optional<int> learning_step(const Fiche& fiche, const Json& config) {
  return step_of(fiche, sm2_selected(config));
}
std::optional<int> learning_step(const Fiche& fiche, const SchedulerSettings& cfg) {
  return step_of(fiche, cfg.sm2());
}

int return_minutes(Grade grade, const SchedulerSettings& cfg) {
  if (grade == Grade::again) return static_cast<int>(cfg.again_minutes);
  if (grade == Grade::good) return static_cast<int>(cfg.good_new_minutes);
  return static_cast<int>(cfg.hard_new_minutes);
}
int return_minutes(std::string_view grade, const SchedulerSettings& cfg) {
  // Any other text gets the minutes of "hard", as "easy" does.
  return return_minutes(grade_named(grade).value_or(Grade::hard), cfg);
}
int return_minutes(std::string_view grade, const Json& config) {
  return return_minutes(grade, settings(config));
}

SessionKey session_key(const Fiche& fiche, const Day& today) {
  // The first number of the key is a group: 0 for a card reviewed today or whose last review is
  // unknown, 1 for other learned cards, 2 for cards never learned. In group 1 the second number is
  // the recall expected today, so a smaller one means a card closer to being forgotten.
  const int64_t jd = _today(today).toJulianDay();
  const auto m = read_memory(fiche, jd);
  if (!m) return {2, 0.0};
  if (!m->last || jd - *m->last <= 0) return {0, 0.0};
  return {1, retrievability(static_cast<double>(jd - *m->last), m->s)};
}

// ---------------------------------------------------------------------------------------------
// Grade plans

std::optional<size_t> grade_index(std::string_view grade) {
  for (size_t i = 0; i < GRADES.size(); ++i)
    if (GRADES[i].name == grade) return i;
  return std::nullopt;
}

std::optional<Grade> grade_named(std::string_view text) {
  const auto i = grade_index(text);
  if (!i) return std::nullopt;
  return GRADES[*i].grade;
}

Grade require_grade(std::string_view grade) {
  const auto g = grade_named(grade);
  if (!g) throw Error("Note inconnue\u00a0: " + std::string(grade));
  return *g;
}

FsrsPlan _fsrs_plan(const Fiche& fiche, const SchedulerSettings& cfg, const QDate& today) {
  const Weights& w = cfg.weights;
  const Model model(w);
  const int64_t jd = day_number(today);
  const auto st = read_memory(fiche, jd);
  const std::string last = day_text(jd);
  // Stays 0 when the last review is unknown or lies after today. With a review count above 0, such
  // a card is then handled as reviewed earlier the same day.
  const int64_t t = (st && st->last) ? std::max<int64_t>(0, jd - *st->last) : 0;
  const int64_t reps = st ? st->reps : 0;
  FsrsPlan plan;
  // Works out all four outcomes from the same memory and leaves the card alone; `apply` later
  // stores the state of the grade chosen.
  for (int g = 1; g <= 4; ++g) {
    double s0 = 0, d0 = 0;
    if (!st) {
      s0 = w[g - 1];
      d0 = _d0(w, g);
    } else {
      const double s = std::max(S_MIN, st->s);
      const double d = st->d;
      // With a count of 0 the general formula runs at t = 0, where recall is 1 and a passing grade
      // leaves the stability unchanged.
      if (t == 0 && reps > 0) {
        s0 = _s_short(w, s, g);
      } else {
        s0 = model.s_review(d, s, t, g);
      }
      // Uses the difficulty from before the review, as the stability above does; feeding the new
      // one into either formula would change the model.
      d0 = model.next_d(d, g);
    }
    s0 = std::max(S_MIN, s0);
    FsrsPlanEntry& e = plan[g - 1];
    // Just the stored state is rounded. The interval below comes from the full stability, so
    // rounding cannot move it by a day.
    e.state = {round4(s0), round4(d0), last, reps + 1};
    e.interval = g == 1 ? 0 : _interval(s0, cfg.fsrs_retention, cfg.fsrs_max_interval);
  }
  return plan;
}

Sm2Plan _sm2_plan(const Fiche& fiche, const SchedulerSettings& cfg) {
  const double ease = lenient_real(card::EASE.find(fiche), 2.5);
  const int64_t rep = lenient_int(card::REPETITION.find(fiche));
  const double ivl = static_cast<double>(lenient_int(card::INTERVAL.find(fiche)));
  const int64_t cap = cfg.fsrs_max_interval;
  // Capped at INT_LIMIT first, because a product with a large stored interval could be too big to
  // convert. The student's own maximum is applied to all four at the end.
  auto days = [&](double v) { return cap_days(std::max(1.0, std::nearbyint(v)), INT_LIMIT); };
  const int64_t good = rep == 0 ? 1 : rep == 1 ? 6 : days(ivl * ease);
  // In grade order from "again" to "easy". With interval 10, ease 2.5 and repetition 3, the days
  // are 0, 12, 25 and 32 (32.5 rounds to the even number), and the eases 2.3, 2.35, 2.5 and 2.65.
  Sm2Plan plan = {{{std::max(1.3, ease - 0.2), 0, 0},
                   {std::max(1.3, ease - 0.15), rep >= 2 ? days(ivl * 1.2) : 1, std::max<int64_t>(1, rep)},
                   {ease, good, rep + 1},
                   {ease + 0.15, rep == 0 ? 4 : days(ivl * ease * 1.3), rep + 1}}};
  for (auto& e : plan) e.interval = std::min(e.interval, cap);
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Interval fuzz and load balancing

DayRange fuzz_range(int64_t ivl) {
  if (ivl < 2) return {ivl, ivl};
  const double x = static_cast<double>(ivl);
  // Each band adds its factor times the part of the interval lying inside it. A band from 7 to 20
  // with factor 0.1 adds nothing for 5 days, 0.8 for 15 and 1.3 for 30. The starting 1 gives even
  // short intervals a day of play.
  double spread = 1.0;
  for (const FuzzBand& band : FUZZ_RANGES)
    spread += band.factor * std::max(0.0, std::min(x, band.end) - band.start);
  // Not below 2, so fuzz does not turn an interval of 2 or more into tomorrow.
  const int64_t lowest = std::max<int64_t>(2, static_cast<int64_t>(std::nearbyint(x - spread)));
  return {lowest, static_cast<int64_t>(std::nearbyint(x + spread))};
}

Mt19937 _rng(const Fiche& fiche, const QDate& today) {
  return seeded(rng_seed(fiche, day_number(today)));
}

IntervalMap& _fuzz(IntervalMap& ivls, const Fiche& fiche, const QDate& today, bool on, const DueLoad* load,
                   const ForcedRanges* ranges) {
  // Changes the map it is given and returns it. "Again" at index 0 is left alone, and the ordering
  // at the end applies even when fuzz is off.
  int64_t& hard = ivls[1];
  int64_t& good = ivls[2];
  int64_t& easy = ivls[3];
  if (on) {
    const int64_t jd = day_number(today);
    // An empty load map gives no reason to prefer a day, so the draw is then uniform.
    const bool balance = load && !load->empty();
    // Seeding is the costly part; a call whose ranges are all empty draws nothing.
    std::optional<Mt19937> rng;
    // The three grades draw from one generator in this order, so each result depends on the draws
    // before it. Changing the order or skipping a grade would change the days of the others.
    for (size_t gi = 1; gi <= 3; ++gi) {
      const int64_t ivl = ivls[gi];
      const DayRange r = (ranges && (*ranges)[gi]) ? *(*ranges)[gi] : fuzz_range(ivl);
      if (r.highest <= r.lowest) continue;
      if (!rng) rng.emplace(seeded(rng_seed(fiche, jd)));
      if (balance) {
        const std::vector<int64_t> loads = loads_over(*load, jd, r);
        int64_t best = r.lowest, best_load = 0, best_dist = 0;
        double best_tie = 0;
        for (int64_t d = r.lowest; d <= r.highest; ++d) {
          // Drawn for each day, even when the load or distance already decides, so the number of
          // draws depends on the ranges and not on the loads.
          const double tie = rng->real();
          const int64_t n = loads[static_cast<size_t>(d - r.lowest)];
          const int64_t dist = d > ivl ? d - ivl : ivl - d;
          // The lightest day wins, then the one nearest the planned interval, then the smaller
          // random number. For an interval of 10 with loads 2, 1, 1 on days 9, 10, 11, day 10 is
          // chosen.
          if (d == r.lowest || n < best_load ||
              (n == best_load && (dist < best_dist || (dist == best_dist && tie < best_tie)))) {
            best = d;
            best_load = n;
            best_dist = dist;
            best_tie = tie;
          }
        }
        ivls[gi] = best;
      } else {
        ivls[gi] = rng->integer(r.lowest, r.highest);
      }
    }
  }
  // Fuzz can leave the grades equal or reversed. "Hard" is first lowered to "good", then each
  // following grade is pushed at least a day above the one before: 12, 10, 11 becomes 10, 11, 12.
  hard = std::max<int64_t>(1, std::min(hard, good));
  good = std::max(good, hard + 1);
  easy = std::max(easy, good + 1);
  return ivls;
}

// ---------------------------------------------------------------------------------------------
// Grading and previewing

GradeIntervals _intervals(const Fiche& fiche, const SchedulerSettings& cfg, const QDate& today,
                          const DueLoad* load) {
  // Previews and gradings both come through here, which is why a button shows the days that
  // grading then gives, as long as card, settings, day and load are the same. The order matters:
  // plan, cap, fuzz, then the rules for cards still in learning.
  const int64_t jd = day_number(today);
  const bool sm2 = cfg.sm2();
  GradeIntervals out;
  IntervalMap raw{};
  if (sm2) {
    const Sm2Plan plan = _sm2_plan(fiche, cfg);
    for (size_t i = 0; i < 4; ++i) raw[i] = plan[i].interval;
    // The plan is kept beside the intervals, because `apply` takes the new ease or memory state
    // from it.
    out.plans = plan;
  } else {
    FsrsPlan plan = _fsrs_plan(fiche, cfg, today);
    for (size_t i = 0; i < 4; ++i) raw[i] = plan[i].interval;
    out.plans = std::move(plan);
  }
  // However large the maximum interval, a due date must stay a valid day (up to 9999-12-31);
  // capping before the fuzz also keeps its ranges small.
  const int64_t limit = std::max<int64_t>(0, last_day() - jd);
  for (size_t i = 1; i < 4; ++i) raw[i] = std::min(raw[i], limit);

  const auto step = learning_step(fiche, cfg);
  ForcedRanges ranges;
  if (step) {
    // A card in learning sees "hard" again today, but that 0 is set after the fuzz. Until then 1
    // stands in: it draws nothing and keeps a long "hard" from pushing "good" up in the ordering.
    raw[1] = 1;
    const int64_t cap = cfg.easy_new_max;
    // "Easy" on a card in learning is held near the cap: with a cap of 7, a plan of 12 days
    // becomes 7 and is drawn from 6 to 8. A shorter plan keeps its own range, cut at 8.
    if (raw[3] >= cap) {
      raw[3] = cap;
      ranges[3] = DayRange{std::max<int64_t>(1, cap - 1), cap + 1};
    } else {
      const DayRange r = fuzz_range(raw[3]);
      ranges[3] = DayRange{r.lowest, std::min(r.highest, cap + 1)};
    }
  }
  _fuzz(raw, fiche, today, cfg.srs_fuzz, load, &ranges);
  // Fuzz and ordering can both pass the maximum set by the student, so it is applied again.
  for (size_t i = 1; i < 4; ++i) raw[i] = std::min(raw[i], cfg.fsrs_max_interval);
  raw[0] = 0;
  // These zeros must come after the fuzz, whose ordering would raise them to 1 or more.
  if (step) {
    raw[1] = 0;
    // Under FSRS "good" also stays today until the last step is reached; under SM-2 it leaves
    // learning at once.
    if (!sm2 && *step < LEARN_STEPS - 1) raw[2] = 0;
    // The cap above may have made "easy" equal to "good"; this puts it a day ahead again.
    raw[3] = std::max(raw[3], raw[2] + 1);
  }
  // The added day may pass the last valid date, so the limit is applied once more.
  for (size_t i = 1; i < 4; ++i) raw[i] = std::min(raw[i], limit);
  out.ivls = raw;
  return out;
}

int64_t preview_days(const Fiche& fiche, Grade grade, const SchedulerSettings& cfg, const Day& today,
                     const DueLoad* load) {
  // All four grades are computed even for one, since the fuzz draws them in sequence and orders
  // them against each other.
  return _intervals(fiche, cfg, _today(today), load).ivls[grade_position(grade)];
}

int64_t preview_days(const Fiche& fiche, std::string_view grade, const SchedulerSettings& cfg,
                     const Day& today, const DueLoad* load) {
  return preview_days(fiche, require_grade(grade), cfg, today, load);
}

int64_t preview_days(const Fiche& fiche, std::string_view grade, const Json& config, const Day& today,
                     const DueLoad* load) {
  return preview_days(fiche, grade, settings(config), today, load);
}

bool apply(Fiche& fiche, std::string_view grade, const Json& config, const Day& today, const DueLoad* load) {
  require_grade(grade);
  return apply(fiche, grade, settings(config), today, load);
}

bool apply(Fiche& fiche, std::string_view grade, const SchedulerSettings& cfg, const Day& today,
           const DueLoad* load) {
  return apply(fiche, require_grade(grade), cfg, today, load);
}

bool apply(Fiche& fiche, Grade grade, const SchedulerSettings& cfg, const Day& today_arg,
           const DueLoad* load) {
  const size_t gi = grade_position(grade);
  const int g = GRADES[gi].number;
  if (!fiche.is_object()) throw Error("Fiche invalide");
  const QDate today = _today(today_arg);
  const int64_t jd = today.toJulianDay();

  // Everything is computed first and written last, so that a failure leaves the card as it was.
  const auto step = learning_step(fiche, cfg);
  const int64_t rep = lenient_int(card::REPETITION.find(fiche));
  const Json* fsrs = card::FSRS.find(fiche);
  // Separates a card that had left learning from one still in it: an "again" counts as a lapse in
  // the first case alone.
  const bool was_learned = !step && (rep > 0 || (fsrs && !text::is_falsy(*fsrs)));
  const bool new_card = is_new(fiche);
  // Must be built while the card still holds its old log and state, which give the days elapsed
  // since the last review.
  Json entry = log_entry(fiche, g, jd);
  GradeIntervals gr = _intervals(fiche, cfg, today, load);
  const int64_t ivl = gr.ivls[gi];

  double ease = 0;
  int64_t new_rep = 0;
  Json state;
  // `keep` leaves the stored step alone, `set` stores nxt and `erase` ends learning.
  enum class Learn { keep, set, erase } learn = Learn::keep;
  int nxt = 0;
  if (cfg.sm2()) {
    const Sm2PlanEntry& e = std::get<Sm2Plan>(gr.plans)[gi];
    ease = e.ease;
    new_rep = e.repetition;
    // A new SM-2 card graded "hard" stays new: its ease is kept and repetition is 0, matching the
    // interval of 0 that _intervals gives it.
    if (new_card && gi == 1) {
      ease = lenient_real(card::EASE.find(fiche), 2.5);
      new_rep = 0;
    }
  } else {
    state = std::get<FsrsPlan>(gr.plans)[gi].state.to_json();
    // "Again" keeps the count and the other grades add one. The minimum of 1 records that the card
    // has been seen, even when its first grade is "again".
    new_rep = std::max<int64_t>(1, rep + (gi == 0 ? 0 : 1));
    if (step) {
      // "Again" restarts the steps, "hard" repeats the current one, "good" moves to the next and
      // "easy" leaves learning at once.
      const int steps[] = {0, *step, *step + 1, LEARN_STEPS};
      nxt = steps[gi];
      // The step is kept only while the card comes back today; once it has an interval in days,
      // learning is over.
      learn = (nxt < LEARN_STEPS && ivl == 0) ? Learn::set : Learn::erase;
    }
  }
  std::string due = day_text(jd + ivl);

  int64_t lapses = 0;
  bool became_leech = false;
  const bool lapse = gi == 0 && was_learned;
  if (lapse) {
    lapses = lenient_int(card::LAPSES.find(fiche)) + 1;
    const int64_t th = cfg.leech_threshold;
    // Flags the card at the threshold, then again each half threshold: with 8, at 8, 12, 16 lapses
    // and so on. The minimum of 1 avoids a remainder by zero.
    became_leech = lapses >= th && (lapses - th) % std::max<int64_t>(1, th / 2) == 0;
  }

  append_log(fiche, std::move(entry));
  if (cfg.sm2()) {
    card::EASE.write(fiche, round_decimals(ease, 3));
    card::REPETITION.write(fiche, new_rep);
  } else {
    card::FSRS.write(fiche, std::move(state));
    card::REPETITION.write(fiche, new_rep);
    if (learn == Learn::set) card::LEARN.write(fiche, nxt);
    if (learn == Learn::erase) card::LEARN.erase(fiche);
  }
  card::INTERVAL.write(fiche, ivl);
  card::DUE_DATE.write(fiche, std::move(due));
  // The lapse count was read before the writes and is stored only for a real lapse; the leech flag
  // below is set here but not cleared by later good grades.
  if (lapse) card::LAPSES.write(fiche, lapses);
  if (became_leech) card::LEECH.write(fiche, true);
  return became_leech;
}

DueLoad due_load(const FicheList& fiches, const Day& today) {
  const std::string day = day_text(_today(today).toJulianDay());
  DueLoad load;
  for (const FicheRef& f : fiches) {
    if (!is_card(f)) continue;
    // Starts from an empty map and adds 1 per card, so each entry is the number of cards due on
    // that day.
    if (const Json* due = card::DUE_DATE.find(*f)) count_due(load, *due, day, 1);
  }
  return load;
}

void count_due(DueLoad& load, const Json& due, std::string_view day, int64_t delta) {
  if (!due.is_string()) return;
  const std::string& text = due.get_ref<const std::string&>();
  // ISO day texts sort like dates, so comparing text is enough. Cards due today or overdue are
  // left out, since fuzz chooses among later days.
  if (text <= day) return;
  auto it = load.find(text);
  if (it == load.end()) it = load.emplace(text, 0).first;
  it->second += delta;
  // A negative delta takes a card out again. Dropping a day at 0 keeps an emptied map truly empty,
  // which _fuzz tests to decide whether to balance.
  if (it->second == 0) load.erase(it);
}

std::optional<QDate> _last_review(const Fiche& fiche, const QDate& today) {
  const auto jd = last_review_day(fiche, day_number(today));
  if (!jd) return std::nullopt;
  return QDate::fromJulianDay(*jd);
}

void _log_review(Fiche& fiche, int g, const QDate& today) {
  append_log(fiche, log_entry(fiche, g, day_number(today)));
}

// ---------------------------------------------------------------------------------------------
// Review log replay, undo and memory summary

namespace {

// Walks a complete review log, handing each (elapsed days, grade) to `visit` in order; false
// when the log is missing or does not describe the card's whole history.
template <class Visit>
bool walk_history(const Fiche& fiche, Visit&& visit) {
  const ReviewLog log = card::REVLOG.read(fiche);
  if (!log.is_list() || log.empty()) return false;
  bool first = true;
  // Entries before a bad one have already been handed to `visit`, so a caller must discard what it
  // collected when the result is false.
  return log.each([&](const Json& entry) {
    if (!entry.is_array() || entry.size() < 3) return false;
    const auto elapsed = to_int(entry[2]);
    const auto grade = to_int(entry[1]);
    if (!elapsed || !grade) return false;
    // The first entry must carry -1 and no later one may: a log whose beginning was cut off, or
    // that starts over midway, is refused.
    if (first ? *elapsed != -1 : *elapsed < 0) return false;
    if (*grade < 1 || *grade > 4) return false;
    visit(*elapsed, static_cast<int>(*grade));
    first = false;
    return true;
  });
}

}  // namespace

std::optional<ReviewSequence> full_history(const Fiche& fiche) {
  ReviewSequence seq;
  if (!walk_history(fiche, [&](int64_t t, int g) { seq.emplace_back(t, g); })) return std::nullopt;
  return seq;
}

// Applies the log with the same three cases as _fsrs_plan: first review, same day, later day. The
// values stay unrounded between reviews and are rounded once at the end, so the result can differ
// slightly from a state that was rounded at each grading.
std::optional<Json> replay(const Fiche& fiche, const Weights& weights) {
  const Model model(weights);
  const Weights& w = weights;
  double s = 0, d = 0;
  int64_t reps = 0;
  const bool complete = walk_history(fiche, [&](int64_t t, int g) {
    if (reps == 0) {
      s = w[g - 1];
      d = _d0(w, g);
    } else if (t == 0) {
      s = _s_short(w, s, g);
      d = model.next_d(d, g);
    } else {
      s = model.s_review(d, s, t, g);
      d = model.next_d(d, g);
    }
    s = std::max(S_MIN, s);
    ++reps;
  });
  if (!complete) return std::nullopt;
  const ReviewLog log = card::REVLOG.read(fiche);
  Json scratch;
  // The log cannot be empty here and its last entry has at least three items, since walk_history
  // accepted it. Its day is passed on as stored, without being parsed.
  return state_json(round4(s), round4(d), log.item(log.size() - 1, scratch)[0], reps);
}

Fiche snapshot(const Fiche& fiche) {
  return fiche;
}

void restore(Fiche& fiche, const Fiche& snap) {
  if (&fiche == &snap) return;
  fiche = snap;
}

std::optional<std::pair<double, double>> memory_info(const Fiche& fiche, const Day& today) {
  const int64_t jd = _today(today).toJulianDay();
  const Json* st = card::FSRS.find(fiche);
  // Only a stored FSRS state is shown: unlike read_memory, nothing is estimated from SM-2 fields,
  // and a state without a readable last day gives none.
  if (!st || !st->is_object()) return std::nullopt;
  const Json* s_value = card::fsrs::STABILITY.find(*st);
  const auto last = day_of(card::fsrs::LAST.find(*st));
  if (!s_value || !last) return std::nullopt;
  const double s = clamp_s(text::real_or_none(*s_value));
  const int64_t t = std::max<int64_t>(0, jd - *last);
  return std::make_pair(s, retrievability(static_cast<double>(t), s));
}

std::optional<int64_t> day_number(std::string_view text) {
  return parse_day(text);
}

// ---------------------------------------------------------------------------------------------
// Rounding

double round_decimals(double x, int digits) {
  if (!std::isfinite(x)) return x;
  static constexpr double SCALE[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (digits >= 0 && digits <= 8) {
    // Away from a half, the scaled product decides like the exact decimal expansion does (its
    // error is far below the margin), and r / 10^digits is the double nearest that decimal.
    const double scale = SCALE[digits];
    const double y = x * scale;
    // Below 1e9 neighbouring doubles are about 1e-7 apart, fine enough to trust the distance from
    // a half tested below. Larger products take the text path.
    if (std::fabs(y) < 1e9) {
      const double floor_y = std::floor(y);
      const double frac = y - floor_y;
      // 2.34567 to 4 decimals scales to 23456.7, well away from a half, so it gives 23457 / 10000
      // = 2.3457.
      if (std::fabs(frac - 0.5) > 1e-6) {
        const double r = frac < 0.5 ? floor_y : floor_y + 1;
        // Keeps the sign of a small negative number: -0.00001 to 4 decimals gives -0.0, as the
        // text path would.
        return r == 0 ? std::copysign(0.0, x) : r / scale;
      }
    }
  }
  // Near a half: write the exact decimal expansion correctly rounded (ties to even) and read it
  // back.
  char buf[400];
  // The largest double has 309 digits before the point, so the buffer holds any finite value with
  // a moderate number of decimals. 0.125 to 2 decimals is an exact tie and gives 0.12.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
  double out = x;
  std::from_chars(buf, res.ptr, out);
  return out;
}

}  // namespace korvane::srs
