/*
 * Derives streaks, freezes, badges and exam forecasts from the review history, the cards and the
 * configuration in AppState. Streak work starts from covered_set, which joins reviewed days and
 * freeze days; runs_of turns that set into the runs behind the streak badges and best_streak.
 * Forecasts start from recall_of, whose result readiness and mastery compare with READY_R. The
 * helpers ending in _in_memory change the configuration without saving it, so on_rating can make
 * several changes and save once, whereas sync and award save for themselves.
 */
#include "core/play/badges.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/config/settings.h"
#include "core/play/counter.h"
#include "core/srs/srs.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/days.h"
#include "core/storage/values.h"

namespace korvane::badges {

using play::counter;

namespace {

days::DaySet covered_set(const AppState& state) {
  return days::covered_days(state.history().days(), text::member(state.config, settings::GEL_DAYS.key));
}

bool reviewed_on(const Json& history, const std::string& day) {
  // A count that yields no whole number is taken as 0, so such a day is not reviewed.
  return text::whole_from_any(text::member(history, day)).value_or(0) != 0;
}

std::vector<Run> runs_of(const days::DaySet& covered) {
  // Julian day numbers differ by 1 on neighbouring days: once sorted, 10, 11, 12 and 15 give a run
  // of 3 from 10 and a run of 1 at 15.
  std::vector<qint64> sorted(covered.begin(), covered.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<Run> out;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    out.push_back({QDate::fromJulianDay(sorted[i]), int(j - i + 1)});
    i = j + 1;
  }
  return out;
}

Json earned_copy(const AppState& state) {
  const Json& got = earned(state);
  return got.is_object() ? got : Json::object();
}

// What `sync` records, in memory only.
std::vector<std::string> sync_in_memory(AppState& state) {
  Json got = earned_copy(state);
  std::vector<std::string> added;
  for (const Run& run : runs_of(covered_set(state)))
    for (const StreakBadge& b : STREAK_BADGES) {
      const std::string id = sid(b.days);
      if (run.length >= b.days && !got.contains(id)) {
        // Dated on the day the run reached the badge, not today: a run from 1 March earns a 7-day
        // badge on 7 March. Runs come in date order, so the earliest one long enough sets the
        // date.
        got[id] = days::iso(run.first.addDays(b.days - 1));
        added.push_back(id);
      }
    }
  long long total = 0, most = -1;
  if (state.history().days().is_object())
    for (const auto& v : state.history().days()) {
      if (!v.is_number()) continue;
      const long long n = text::whole_or_none(v).value_or(0);
      total = text::add_saturated(total, n);
      most = std::max(most, n);
    }
  const std::string today = state.today();
  if (!got.contains("mille") && total >= 1000) {
    got["mille"] = today;
    added.push_back("mille");
  }
  if (!got.contains("centurion") && most >= 100) {
    got["centurion"] = today;
    added.push_back("centurion");
  }
  if (!added.empty()) settings::BADGES.write(state.config, std::move(got));
  return added;
}

bool award_in_memory(AppState& state, const std::string& badge_id) {
  Json got = earned_copy(state);
  // An earned badge keeps its first date, and the false result tells award that there is nothing
  // to save.
  if (got.contains(badge_id)) return false;
  got[badge_id] = state.today();
  settings::BADGES.write(state.config, std::move(got));
  return true;
}

bool module_taken(const std::string& name, const std::vector<std::string>& modules) {
  // The separator must follow the name, and something must follow the separator: "Cardio" takes
  // "Cardio > ECG" but not "Cardiologie".
  for (const auto& m : modules)
    if (name == m || (name.size() > m.size() + 3 && name.compare(0, m.size(), m) == 0 &&
                      name.compare(m.size(), 3, " > ") == 0))
      return true;
  return false;
}

std::vector<std::string> texts_in(const Json& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const auto& v : list)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

// ---------------------------------------------------------------- streak days and freezes

std::string sid(int days) {
  // Ids such as "s7" are the keys under which streak badges are stored, so another form would no
  // longer match those already earned.
  std::string id = "s";
  id += std::to_string(days);
  return id;
}

QDate _today(const AppState& state) {
  return state.clock().today();
}

bool _is_date(const Json& s) {
  return days::parse(s).isValid();
}

bool covered(const AppState& state, const QDate& day) {
  if (reviewed_on(state.history().days(), days::iso(day))) return true;
  const Json& freezes = text::member(state.config, settings::GEL_DAYS.key);
  if (freezes.is_array())
    for (const auto& f : freezes)
      if (days::parse(f) == day) return true;
  return false;
}

bool covered(const AppState& state, std::string_view day) {
  if (reviewed_on(state.history().days(), std::string(day))) return true;
  const QDate d = days::parse(day);
  // The validity check comes first because an invalid date would compare equal to a freeze entry
  // that names no day.
  return d.isValid() && covered(state, d);
}

int gels(const AppState& state) {
  // Whatever is stored, the result lies between 0 and GEL_MAX; update_gels relies on this to bound
  // its walk.
  return int(std::clamp<long long>(counter(text::member(state.config, settings::GELS.key)), 0, GEL_MAX));
}

int update_gels(AppState& state, QObject* parent) {
  int have = gels(state);
  int used = 0;
  bool changed = false;
  const QDate today = _today(state);
  days::DaySet covered = covered_set(state);

  std::vector<QDate> gap;
  // Starts at yesterday, since today can still be reviewed. The size test ends the walk one day
  // past what the freezes can pay, even when no day is covered: with 2 freezes it stops at 3 days.
  for (QDate day = today.addDays(-1); !covered.contains(day.toJulianDay()) && int(gap.size()) <= have;
       day = day.addDays(-1))
    gap.push_back(day);
  // All or nothing, as a gap filled in part would leave the streak broken. With 2 freezes, a gap
  // of 2 days is filled and leaves 0, while a gap of 3 days costs nothing.
  if (!gap.empty() && int(gap.size()) <= have) {
    // The union, each day once and in date order; entries that name no day cover nothing and go.
    std::vector<std::pair<qint64, Json>> list;
    const Json& stored = text::member(state.config, settings::GEL_DAYS.key);
    if (stored.is_array())
      for (const auto& f : stored)
        if (const QDate d = days::parse(f); d.isValid()) list.emplace_back(d.toJulianDay(), f);
    for (const QDate& d : gap) {
      list.emplace_back(d.toJulianDay(), days::iso(d));
      // Without this, the streak counted below would still stop at the days just paid for.
      covered.insert(d.toJulianDay());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::array();
    for (size_t i = 0; i < list.size(); ++i)
      if (i == 0 || list[i].first != list[i - 1].first) out.push_back(std::move(list[i].second));
    settings::GEL_DAYS.write(state.config, std::move(out));
    have -= int(gap.size());
    used = int(gap.size());
    changed = true;
  }

  // Computed after the gap is filled, so the repaired streak counts, and a freeze earned below
  // cannot pay for a gap in the same call.
  const int weeks =
      days::streak_in(covered, today, reviewed_on(state.history().days(), days::iso(today))) / 7;
  long long done = counter(text::member(state.config, settings::GEL_WEEKS.key));
  // A shorter streak lowers the mark of weeks already rewarded, so the weeks of a new streak can
  // earn freezes again.
  if (weeks < done) {
    done = weeks;
    changed = true;
  }
  if (weeks > done) {
    // A streak of 15 days has 2 full weeks; with 1 already rewarded, it adds one freeze. Weeks
    // that exceed GEL_MAX are marked as rewarded too and are not paid later.
    have = int(std::min<long long>(GEL_MAX, have + weeks - done));
    done = weeks;
    changed = true;
  }
  const Json& stored_gels = text::member(state.config, settings::GELS.key);
  // A stored count that is missing, out of range or not an integer is rewritten; when nothing
  // differs, repeated calls cause no save.
  const bool same = stored_gels.is_number_integer() && stored_gels.get<long long>() == have;
  if (changed || !same) {
    settings::GELS.write(state.config, have);
    settings::GEL_WEEKS.write(state.config, done);
    state.save_config(parent);
  }
  return used;
}

const Json& earned(const AppState& state) {
  static const Json empty = Json::object();
  const Json& got = text::member(state.config, settings::BADGES.key);
  return got.is_object() ? got : empty;
}

std::vector<Run> _runs(const AppState& state) {
  return runs_of(covered_set(state));
}

int best_streak(const AppState& state) {
  int best = 0;
  for (const Run& r : _runs(state)) best = std::max(best, r.length);
  return best;
}

// ---------------------------------------------------------------- recall forecast and exams

namespace {

// The fields the forecast reads, found in one walk over the card's keys: readiness runs over whole
// collections, and a lookup per field would walk the keys once each.
struct ForecastFields {
  // Null where the card has no such key. The pointers lead into the card and hold while it is
  // neither changed nor destroyed.
  const Json* fsrs = nullptr;
  const Json* repetition = nullptr;
  const Json* due_date = nullptr;
  const Json* hors_srs = nullptr;
};

ForecastFields forecast_fields(const Json& fiche) {
  ForecastFields f;
  if (!fiche.is_object()) return f;
  for (auto it = fiche.begin(); it != fiche.end(); ++it) {
    const std::string& k = it.key();
    // By length first: most keys of a card are none of these and are passed over without a compare.
    switch (k.size()) {
      case 4:
        if (k == card::FSRS.key) f.fsrs = &it.value();
        break;
      case 8:
        if (k == card::DUE_DATE.key)
          f.due_date = &it.value();
        else if (k == card::HORS_SRS.key)
          f.hors_srs = &it.value();
        break;
      case 10:
        if (k == card::REPETITION.key) f.repetition = &it.value();
        break;
      default:
        break;
    }
  }
  return f;
}

double recall_of(const ForecastFields& f, const QDate& day) {
  if (f.fsrs && f.fsrs->is_object()) {
    const Json* s = nullptr;
    const Json* last = nullptr;
    for (auto it = f.fsrs->begin(); it != f.fsrs->end(); ++it) {
      if (it.key() == "s") s = &it.value();
      if (it.key() == "last") last = &it.value();
    }
    // An FSRS record with "s" settles the answer by itself: an unreadable stability or date gives
    // 0 and does not fall back on the due date.
    if (s) {
      std::optional<double> stability;
      if (s->is_number() || s->is_string()) stability = text::real_or_none(*s);
      const QDate from = last ? days::parse(*last) : QDate();
      if (!stability || !std::isfinite(*stability) || !from.isValid()) return 0.0;
      const double r = srs::retrievability(double(std::max<qint64>(0, from.daysTo(day))), *stability);
      return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
    }
  }
  // Without a stability, a card repeated at least once counts as known if it is due after the day.
  // Due on 10 June, it gives 1 for 9 June and 0 for 10 June.
  if (!f.repetition || counter(*f.repetition) <= 0) return 0.0;
  const QDate due = f.due_date ? days::parse(*f.due_date) : QDate();
  return due.isValid() && due > day ? 1.0 : 0.0;
}

}  // namespace

double recall_on(const Json& fiche, const QDate& day) {
  return recall_of(forecast_fields(fiche), day);
}

std::vector<const Fiche*> _module_fiches(const AppState& state, const std::vector<std::string>& modules) {
  std::vector<const Fiche*> out;
  if (modules.empty()) return out;
  for (const auto& [name, list] : state.data) {
    // Each list is tested once against all the names, so naming a module together with its parent
    // does not add its cards twice. The cards stay owned by state.data.
    if (!list || !module_taken(name, modules)) continue;
    for (const auto& card : *list)
      if (card && card->is_object()) out.push_back(card.get());
  }
  return out;
}

Json exams(const AppState& state) {
  const QDate today = _today(state);
  std::vector<std::pair<qint64, Json>> kept;
  const Json& stored = text::member(state.config, settings::EXAMS.key);
  if (stored.is_array())
    for (const auto& e : stored) {
      if (!e.is_object()) continue;
      const QDate day = days::parse(text::member(e, "date"));
      const Json& nom = text::member(e, "nom");
      // An exam of today is kept and one of yesterday is passed over; the stored list itself does
      // not change.
      if (!day.isValid() || day < today || !nom.is_string()) continue;
      const QString name = QString::fromStdString(nom.get<std::string>()).trimmed();
      if (name.isEmpty()) continue;
      Json mods = Json::array();
      for (auto& m : texts_in(text::member(e, "modules"))) mods.push_back(std::move(m));
      Json exam = Json::object();
      exam["nom"] = name.toStdString();
      exam["date"] = e["date"];
      exam["modules"] = std::move(mods);
      kept.emplace_back(day.toJulianDay(), std::move(exam));
    }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json out = Json::array();
  for (auto& k : kept) out.push_back(std::move(k.second));
  return out;
}

void set_exams(AppState& state, Json items, QObject* parent) {
  // Stored as given; exams filters and sorts at each reading.
  settings::EXAMS.write(state.config, std::move(items));
  state.save_config(parent);
}

Readiness readiness(const AppState& state, const Json& exam) {
  Readiness r;
  const QDate today = _today(state);
  const QDate day = days::parse(text::member(exam, "date"));
  r.jours = day.isValid() ? int(today.daysTo(day)) : 0;
  int ok = 0, n = 0;
  const QDate on = day.isValid() ? day : today;
  for (const Fiche* card : _module_fiches(state, texts_in(text::member(exam, "modules")))) {
    const ForecastFields f = forecast_fields(*card);
    // Skipped before the count, so these cards weigh neither on the percentage nor on the daily
    // load.
    if (f.hors_srs && !text::is_falsy(*f.hors_srs)) continue;
    ++n;
    if (recall_of(f, on) >= READY_R) ++ok;
  }
  r.fiches = n;
  r.pret = n == 0 ? 0 : int(std::nearbyint(100.0 * ok / n));
  // Rounds up: with 20 cards, 6 of them ready, and 5 days left, (14 + 5 - 1) / 5 gives 3 a day. An
  // exam today or in the past counts as one day, which also avoids a division by zero.
  r.par_jour = ok >= n ? 0 : (n - ok + std::max(1, r.jours) - 1) / std::max(1, r.jours);
  return r;
}

// ---------------------------------------------------------------- awarding

std::vector<std::string> sync(AppState& state, QObject* parent) {
  std::vector<std::string> added = sync_in_memory(state);
  if (!added.empty()) state.save_config(parent);
  return added;
}

bool award(AppState& state, const std::string& badge_id, QObject* parent) {
  if (!award_in_memory(state, badge_id)) return false;
  state.save_config(parent);
  return true;
}

std::vector<std::string> on_rating(AppState& state, srs::Grade grade, QObject* parent) {
  std::vector<std::string> added;
  try {
    const long long run =
        grade == srs::Grade::again ? 0 : counter(text::member(state.config, settings::GOOD_RUN.key)) + 1;
    settings::GOOD_RUN.write(state.config, run);
    if (run >= GOOD_RUN && award_in_memory(state, "sans_faute")) added.push_back("sans_faute");
    if (state.now().time().hour() < 7 && award_in_memory(state, "leve_tot")) added.push_back("leve_tot");
    for (auto& id : sync_in_memory(state)) added.push_back(std::move(id));
  } catch (...) {
    // Saves what was already changed in memory, such as the run count, before passing the error
    // on.
    state.save_config(parent);
    throw;
  }
  state.save_config(parent);
  return added;
}

std::pair<int, int> mastery(const AppState& state, const std::string& module, std::optional<QDate> day) {
  const QDate on = day.value_or(_today(state));
  int retained = 0;
  // Unlike readiness, this also counts cards whose HORS_SRS field is set.
  const auto cards = _module_fiches(state, {module});
  for (const Fiche* f : cards)
    if (recall_on(*f, on) >= READY_R) ++retained;
  return {retained, int(cards.size())};
}

std::vector<std::string> check_mastery(AppState& state, const std::string& module, QObject* parent) {
  if (module.empty() || earned(state).contains("maitrise")) return {};
  const auto [retained, total] = mastery(state, module);
  // The minimum size matters because, with no cards, the ratio test alone would hold as 0 >= 0.
  if (total >= MASTERY_MIN && retained >= MASTERY_RATE * total && award(state, "maitrise", parent))
    return {"maitrise"};
  return {};
}

Description describe(const std::string& badge_id) {
  for (const StreakBadge& b : STREAK_BADGES)
    if (badge_id == sid(b.days))
      return {"🔥", std::string("Badge ") + b.metal + " · " + b.name,
              std::to_string(b.days) + " jours de révision d'affilée"};
  for (const Surprise& s : SURPRISES)
    if (badge_id == s.id) return {s.icon, s.name, s.text};
  // An id found in neither table is shown as its own name, so a stored badge unknown here still
  // has a title.
  return {"🏅", badge_id, ""};
}

}  // namespace korvane::badges
