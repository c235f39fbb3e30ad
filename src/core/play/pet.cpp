/*
 * Manages the cat's record in the configuration and derives the rest from it. Reads go through
 * data(); changes edit a copy and write it back, mostly through _save(), which also saves the
 * configuration. Earned croquettes enter through _gain(), which holds the cap, and feed() spends
 * them. Meals drive the fed days and so the stage, while the date of the last meal drives the
 * mood. look() joins coat, stage, mood and unlocked accessories into what gets drawn.
 */
#include "core/play/pet.h"

#include <QString>
#include <algorithm>

#include "core/config/settings.h"
#include "core/play/badges.h"
#include "core/play/counter.h"
#include "core/state/state.h"
#include "core/storage/days.h"
#include "core/storage/values.h"

namespace korvane::pet {

using play::counter;

namespace {

Json record_copy(const AppState& state) {
  return data(state);
}

bool same_day(const Json& record, const char* key, const std::string& today) {
  const Json& v = text::member(record, key);
  return v.is_string() && v.get_ref<const std::string&>() == today;
}

// Counts code points rather than UTF-16 units, so the cut cannot split a surrogate pair such as an
// emoji's.
std::string first_code_points(const QString& text, int n) {
  const QList<uint> points = text.toUcs4();
  if (points.size() <= n) return text.toStdString();
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n).toStdString();
}

}  // namespace

// ---------------------------------------------------------------- record and release date

std::string _today(const AppState& state) {
  return state.today();
}

const Json& data(const AppState& state) {
  static const Json empty = Json::object();
  const Json& p = text::member(state.config, settings::PET.key);
  return p.is_object() ? p : empty;
}

const Coat* find_coat(const std::string& key) {
  for (const Coat& c : COATS)
    if (key == c.key) return &c;
  return nullptr;
}

bool adopted(const AppState& state) {
  return adopted(state.config);
}

bool adopted(const Json& config) {
  const Json& p = text::member(config, settings::PET.key);
  return p.is_object() && !text::string_or(p, "name").empty() &&
         find_coat(text::string_or(p, "coat")) != nullptr;
}

void _save(AppState& state, Json p, QObject* parent) {
  settings::PET.write(state.config, std::move(p));
  state.save_config(parent);
}

bool adopt(AppState& state, const std::string& name, const std::string& coat, QObject* parent) {
  if (!find_coat(coat)) return false;
  // Croquettes put aside before a first adoption carry over: 4 saved give 6 + 4 = 10. Replacing an
  // adopted cat carries nothing over.
  const long long saved = adopted(state) ? 0 : std::max(0LL, counter(data(state), "croq"));
  const std::string today = _today(state);
  // Built from an empty object, so fields not set here, such as meals_day and meals, go away with
  // the old record.
  Json p = Json::object();
  p["name"] = first_code_points(QString::fromStdString(name).trimmed(), 20);
  p["coat"] = coat;
  p["adopted"] = today;
  p["croq"] = STARTER + saved;
  p["fed"] = 0;
  p["last_fed"] = nullptr;
  p["count_day"] = today;
  p["count"] = 0;
  p["bonus_day"] = nullptr;
  p["fauve_seen"] = false;
  p["hidden"] = false;
  _save(state, std::move(p), parent);
  return true;
}

void set_hidden(AppState& state, bool hidden, QObject* parent) {
  Json p = record_copy(state);
  p["hidden"] = hidden;
  _save(state, std::move(p), parent);
}

std::string release_date(const AppState& state) {
  return release_date(state.config);
}

std::string release_date(const Json& config) {
  const std::string s = settings::PET_RELEASE.read(config);
  // The result is a parsable day either way, which lets released() compare it without a check.
  return days::parse_strict(s).isValid() ? s : RELEASE;
}

std::string day_label(const std::string& date) {
  const QDate d = days::parse_strict(date);
  if (!d.isValid()) return date;
  return (d.day() == 1 ? std::string("1er") : std::to_string(d.day())) + " " + MONTHS[size_t(d.month() - 1)];
}

std::string release_label(const AppState& state) {
  return day_label(release_date(state));
}

bool released(const AppState& state) {
  return state.clock().today() >= days::parse_strict(release_date(state));
}

bool released(const Json& config, const std::string& today) {
  const QDate day = days::parse_strict(today);
  return day.isValid() && day >= days::parse_strict(release_date(config));
}

// ---------------------------------------------------------------- croquettes and meals

int croquettes(const AppState& state) {
  return int(counter(data(state), "croq"));
}

bool full(const AppState& state) {
  return croquettes(state) >= CAP;
}

int _gain(Json& p, int n) {
  const long long have = counter(p, "croq");
  // With 17 in the bowl and n = 3, one is added. The starter croquettes on top of savings can
  // exceed CAP; the room is then negative and the outer max turns it into 0, leaving the stock as
  // it is.
  const long long got = std::max(0LL, std::min<long long>(n, CAP - have));
  p["croq"] = have + got;
  return int(got);
}

int on_rating(AppState& state, QObject* parent) {
  Json p = record_copy(state);
  const std::string today = _today(state);
  // A new day starts the count over: 14 cards yesterday give no head start today.
  if (!same_day(p, "count_day", today)) {
    p["count_day"] = today;
    p["count"] = 0;
  }
  const long long count = counter(p, "count") + 1;
  p["count"] = count;
  const bool earned = count % PER_CROQ == 0;
  const int won = earned ? _gain(p, 1) : 0;
  settings::PET.write(state.config, std::move(p));
  if (won == 1) state.save_config(parent);
  return won == 1 ? 1 : earned ? -1 : 0;
}

int daily_bonus(AppState& state, QObject* parent) {
  const std::string today = _today(state);
  // bonus_day is also set when the bowl was full, so -1 comes at most once a day. While cards are
  // still due the day stays open for a later call.
  if (same_day(data(state), "bonus_day", today)) return 0;
  if (state.stats().due > 0) return 0;
  Json p = record_copy(state);
  const int got = _gain(p, DAILY_BONUS);
  p["bonus_day"] = today;
  _save(state, std::move(p), parent);
  return got > 0 ? got : -1;
}

int add_croquettes(AppState& state, int n, QObject* parent) {
  Json p = record_copy(state);
  const int got = _gain(p, n);
  // Saves even when nothing was added: minijeu::finish() counts on it to store its own record.
  _save(state, std::move(p), parent);
  return got;
}

int meals_today(const AppState& state) {
  const Json& p = data(state);
  const std::string today = _today(state);
  if (same_day(p, "meals_day", today)) return int(std::clamp<long long>(counter(p, "meals"), 0, MEALS));
  // Without a meals count for today, a last_fed of today stands for one meal.
  return same_day(p, "last_fed", today) ? 1 : 0;
}

bool fed_today(const AppState& state) {
  return meals_today(state) >= MEALS;
}

std::string feed(AppState& state, QObject* parent) {
  const int n = meals_today(state);
  // Checked before the stock, so a cat with both meals gets "deja" even when croquettes are short.
  if (n >= MEALS) return "deja";
  Json p = record_copy(state);
  const long long croq = counter(p, "croq");
  if (croq < MEAL) return "pas_assez";
  const std::string today = _today(state);
  p["croq"] = croq - MEAL;
  p["meals_day"] = today;
  p["meals"] = n + 1;
  // Only the second meal of a day adds a fed day, so growth costs 6 croquettes a day and a single
  // meal does nothing for it.
  if (n + 1 == MEALS) p["fed"] = std::max(0LL, counter(p, "fed")) + 1;
  p["last_fed"] = today;
  _save(state, std::move(p), parent);
  return "ok";
}

int fiches_to_next(const AppState& state) {
  const Json& p = data(state);
  // A count from another day is taken as 0, as on_rating() will reset it; 16 cards today leave 14
  // to go.
  const long long done = same_day(p, "count_day", _today(state)) ? counter(p, "count") : 0;
  return int(PER_CROQ - ((done % PER_CROQ) + PER_CROQ) % PER_CROQ);
}

int days_since_meal(const AppState& state) {
  const Json& p = data(state);
  const bool fed_once = !text::is_falsy(text::member(p, "last_fed"));
  const Json& ref = fed_once ? p["last_fed"] : text::member(p, "adopted");
  const QDate today = state.clock().today();
  const QDate from = text::is_falsy(ref) ? today : days::parse(ref);
  // An unreadable date gives 0, which mood() treats like a meal today.
  if (!from.isValid()) return 0;
  const int d = int(from.daysTo(today));
  // A cat never fed counts from its adoption with two days added, so mood() gives "faim" on the
  // adoption day and "boude" from the next.
  return fed_once ? d : d + 2;
}

std::string mood(const AppState& state) {
  const int d = days_since_meal(state);
  // One meal today gives "content", both give "ravi".
  if (d <= 0) return fed_today(state) ? "ravi" : "content";
  if (d == 1) return "content";
  if (d == 2) return "faim";
  return "boude";
}

int belly(const AppState& state) {
  const std::string m = mood(state);
  for (const Mood& row : MOODS)
    if (m == row.key) return row.belly;
  return 0;
}

int fed_days(const AppState& state) {
  return int(std::max(0LL, counter(data(state), "fed")));
}

std::string stage(const AppState& state) {
  const int n = fed_days(state);
  const char* out = STAGES[0].key;
  // STAGES must stay in ascending order: the last threshold reached wins, so 95 fed days pass 0,
  // 30 and 90 and give "adulte".
  for (const Stage& s : STAGES)
    if (n >= s.fed_days) out = s.key;
  return out;
}

const char* stage_name(const std::string& stage) {
  if (stage == "chaton") return "chaton";
  if (stage == "jeune") return "jeune chat";
  if (stage == "adulte") return "chat adulte";
  return "";
}

namespace {
const Fauve& fauve_of(const std::string& coat) {
  for (const Fauve& f : FAUVES)
    if (coat == f.key) return f;
  return FAUVES[0];
}
}  // namespace

std::string stage_label(const AppState& state) {
  const std::string st = stage(state);
  if (st == "fauve") return fauve_of(text::string_or(data(state), "coat", "roux")).label;
  return stage_name(st);
}

std::optional<std::pair<int, std::string>> next_stage(const AppState& state) {
  const int n = fed_days(state);
  // "fauve" is left out of this list, so there is no next goal from 90 fed days on; 29 days give
  // (1, "jeune chat").
  for (const Stage& s : {STAGES[1], STAGES[2]})
    if (s.fed_days > n) return std::pair<int, std::string>{s.fed_days - n, stage_name(s.key)};
  return std::nullopt;
}

// ---------------------------------------------------------------- look and accessories

std::vector<std::string> unlocked(const AppState& state) {
  const Json& got = badges::earned(state);
  std::vector<std::string> out;
  for (const Accessory& a : ACCESSORIES)
    if (got.contains(a.badge)) out.push_back(a.key);
  return out;
}

void colour_look(PetLook& lk) {
  if (lk.stage == "fauve") {
    const Fauve& f = fauve_of(lk.coat);
    lk.fur = QColor(f.fur);
    lk.chest = QColor(f.chest);
    lk.pattern = f.pattern;
    lk.pat = QColor(f.pattern_col);
    lk.eyes = QColor(f.eyes);
  } else {
    // Relies on a coat from COATS, since find_coat() gives null otherwise; look() ensures it
    // through adopted().
    const Coat& c = *find_coat(lk.coat);
    lk.fur = QColor(c.fur);
    lk.chest = QColor(c.chest);
    // A plain coat leaves pattern and pat untouched, so they end up empty only on a fresh look,
    // such as the one look_of() passes.
    if (c.stripes) {
      lk.pattern = "rayures";
      lk.pat = QColor(c.stripes);
    }
    lk.eyes = QColor(c.eyes);
  }
  static constexpr std::pair<const char*, double> SCALES[] = {
      {"chaton", 0.72}, {"jeune", 0.86}, {"adulte", 1.0}, {"fauve", 1.08}};
  for (const auto& [key, k] : SCALES)
    if (lk.stage == key) lk.scale = k;
}

PetLook look_of(const std::string& coat, const std::string& stage, const std::string& mood,
                std::set<std::string> acc, const std::string& name) {
  PetLook lk;
  lk.name = name;
  lk.coat = coat;
  lk.stage = stage;
  lk.mood = mood;
  lk.acc = std::move(acc);
  colour_look(lk);
  return lk;
}

std::optional<PetLook> look(const AppState& state, bool ignore_hidden) {
  if (!adopted(state)) return std::nullopt;
  const Json& p = data(state);
  if (!ignore_hidden && text::switch_by_truth(p, "hidden")) return std::nullopt;
  std::set<std::string> acc;
  for (auto& a : unlocked(state)) acc.insert(std::move(a));
  return look_of(text::string_or(p, "coat"), stage(state), mood(state), std::move(acc),
                 text::string_or(p, "name"));
}

}  // namespace korvane::pet
