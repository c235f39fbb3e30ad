/*
 * Decides whether the cat keeps the student company, at what scale, and which single sentence
 * greets them. Both rest on the configuration and review history held by AppState, and stored
 * values are checked for type before use, since a damaged record must read as absent. Grades flow
 * through note_rating into a weekly record, which favorite_module later reads back for the
 * greeting. message_for is the entry point for that sentence: it settles the moment, the birthday
 * and the cat's name, then leaves the choice to _message.
 */
#include "core/companion/companion.h"

#include <algorithm>

#include "core/config/settings.h"
#include "core/play/badges.h"
#include "core/server/messages.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/values.h"

namespace korvane::companion {
namespace {

// Day of year 1's 1 January counted as day 1: the Julian day less this.
constexpr long long ORDINAL_OFFSET = 1721425;

bool is_size(const std::string& key) {
  return std::any_of(SIZES.begin(), SIZES.end(), [&](const auto& s) { return key == s.first; });
}

QDate today_of(const AppState& state) {
  return QDate::fromString(QString::fromStdString(state.today()), Qt::ISODate);
}

// A day whose entry is falsy, such as a count of 0, is a day without review, just like a missing
// one.
bool reviewed(const Json& history, const QDate& day) {
  if (!history.is_object()) return false;
  auto it = history.find(day.toString(Qt::ISODate).toStdString());
  return it != history.end() && !text::is_falsy(*it);
}

long long count_of(const Json& v) {
  return text::whole_from_any(v).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------- gate and settings

bool active(const AppState& state) {
  return pet::released(state) && pet::adopted(state);
}

bool study_enabled(const AppState& state) {
  return active(state) && settings::STUDY_CAT.read(state.config);
}

void set_study(AppState& state, bool on, QObject* parent) {
  settings::STUDY_CAT.write(state.config, on);
  state.save_config(parent);
}

std::string study_size(const AppState& state) {
  const Json* v = text::find_member(state.config, settings::STUDY_CAT_SIZE.key);
  // A value that is not a string, or is no key of SIZES, falls through to "auto", so study_scale
  // can treat its last branch as "auto".
  if (v && v->is_string() && is_size(v->get<std::string>())) return v->get<std::string>();
  return "auto";
}

void set_study_size(AppState& state, const std::string& size, QObject* parent) {
  settings::STUDY_CAT_SIZE.write(state.config, is_size(size) ? size : "auto");
  state.save_config(parent);
}

double study_scale(const AppState& state, int win_h, int card_w) {
  const std::string size = study_size(state);
  double k;
  if (size == "petit")
    k = 1.0;
  else if (size == "moyen")
    k = 1.5;
  else if (size == "grand")
    k = 2.0;
  else
    k = win_h < 600 ? 1.0 : win_h < 900 ? 1.5 : 2.0;
  // The cap never goes below 1.0, so on a narrow card the minimum scale wins over the 40 % rule.
  // With "grand", a card 450 wide gives 0.4 * 450 / 150 = 1.2, while one 300 wide gives 0.8,
  // raised to 1.0.
  if (card_w != 0) k = std::min(k, std::max(1.0, 0.4 * card_w / 150));
  return k;
}

std::optional<pet::PetLook> study_look(const AppState& state) {
  std::optional<pet::PetLook> lk = pet::look(state, true);
  if (lk) lk->mood = "content";
  return lk;
}

// ---------------------------------------------------------------- weekly tally and days away

std::string _week(const QDate& day) {
  // The year must come from weekNumber, not from day.year(), because the two differ around New
  // Year: 1 January 2027 belongs to "2026-W53".
  int year = 0;
  const int week = day.weekNumber(&year);
  return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0')).toStdString();
}

void note_rating(AppState& state, const std::string& module) {
  if (module.empty()) return;
  // Without a separator, find gives npos and substr keeps the whole name, so a top-level module
  // counts for itself.
  const std::string root = module.substr(0, module.find(SEP));
  const Json* old = text::find_member(state.config, settings::COMPANION.key);
  // Works on a copy, written back whole at the end; a stored value that is not an object is
  // replaced by a fresh one.
  Json c = old && old->is_object() ? *old : Json::object();
  const std::string week = _week(today_of(state));
  const Json* stored = text::find_member(c, "week");
  // The first grade of a new week empties the tally, so counts from two weeks never mix; other
  // members of the record are kept.
  if (!stored || *stored != week) {
    c["week"] = week;
    c["mods"] = Json::object();
  }
  const Json* had = text::find_member(c, "mods");
  Json mods = had && had->is_object() ? *had : Json::object();
  const Json* n = text::find_member(mods, root);
  mods[root] = (n ? count_of(*n) : 0) + 1;
  c["mods"] = std::move(mods);
  settings::COMPANION.write(state.config, std::move(c));
}

std::optional<std::string> favorite_module(const AppState& state) {
  const Json* c = text::find_member(state.config, settings::COMPANION.key);
  if (!c || !c->is_object()) return std::nullopt;
  const Json* week = text::find_member(*c, "week");
  // A tally left from an earlier week is ignored here, since only note_rating resets it.
  if (!week || *week != _week(today_of(state))) return std::nullopt;
  const Json* mods = text::find_member(*c, "mods");
  if (!mods || !mods->is_object()) return std::nullopt;
  std::optional<std::string> best;
  long long most = 0;
  for (const auto& [name, n] : mods->items()) {
    if (!state.data.contains(name)) continue;
    const long long count = count_of(n);
    // The strict comparison keeps the first module met when counts tie. Deleted modules were
    // skipped above, so they cannot hide a living one with fewer grades.
    if (!best || count > most) {
      best = name;
      most = count;
    }
  }
  if (best && most >= MIN_FAVORITE) return best;
  return std::nullopt;
}

int days_away(const AppState& state, QDate today) {
  if (!today.isValid()) today = today_of(state);
  if (reviewed(state.history().days(), today)) return 0;
  // A last review 4 days ago stops at k = 4 and gives 3 full days between. With nothing found in
  // 399 days the result is 0, so a student with no history is not greeted as returning.
  for (int k = 1; k <= 399; ++k)
    if (reviewed(state.history().days(), today.addDays(-k))) return k - 1;
  return 0;
}

// ---------------------------------------------------------------- the kind sentence

QString _short(const QString& text, int n) {
  std::u32string t = text.trimmed().toStdU32String();
  if (static_cast<int>(t.size()) <= n) return QString::fromStdU32String(t);
  // Leaves room for the ellipsis: with n = 16, a text of 17 code points keeps 15, and the result
  // stays within 16. Working in UTF-32 keeps an emoji's surrogate pair from being split.
  t.resize(std::max(0, n - 1));
  while (!t.empty() && QChar::isSpace(t.back())) t.pop_back();
  return QString::fromStdU32String(t) + QStringLiteral("…");
}

// The first case that matches wins, so the order is the priority: late night, a near exam, a
// return after days away, a finished day, the favourite module, then the hour.
QString _message(const AppState& state, const QDateTime& now, const QDate& today, const QString& name,
                 std::optional<long long> due_left) {
  const int h = now.time().hour();
  if (h < 5)
    return QStringLiteral("😴 Il est %1 h %2… %3 baille\u00a0: au lit, Docteur\u00a0?")
        .arg(h)
        .arg(now.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(name);
  const Json exams = badges::exams(state);
  if (exams.is_array() && !exams.empty()) {
    const Json& first = exams.front();
    const QDate date = QDate::fromString(text::text_or(first, "date"), Qt::ISODate);
    const QString exam = _short(text::text_or(first, "nom"), 16);
    // An unreadable date gives -1, which matches neither exam case, as a past exam does. Only the
    // first exam of the list is looked at.
    const long long left = date.isValid() ? today.daysTo(date) : -1;
    if (left == 0) return QStringLiteral("🍀 %1 aujourd'hui\u00a0: %2 y croit\u00a0!").arg(exam, name);
    if (left >= 1 && left <= 7)
      return QStringLiteral("🤞 J-%1 avant %2\u00a0: %3 croit en vous").arg(left).arg(exam, name);
  }
  const bool done_some = state.history().reviewed_today() != 0;
  if (days_away(state, today) >= 3 && !done_some)
    return QStringLiteral("🐾 %1 vous attendait, si content de vous revoir\u00a0!").arg(name);
  // due_left must be known: an absent count is not taken for 0, and an empty queue is praised only
  // if something was reviewed today.
  if (due_left && *due_left == 0 && done_some)
    return QStringLiteral("😺 Journée bouclée\u00a0: %1 ronronne de fierté").arg(name);
  // Shown on even day numbers only, so that the favourite alternates with the sentences by hour:
  // 15 January 2026 is day 739631 and skips it, the 16th shows it.
  if (const std::optional<std::string> fav = favorite_module(state);
      fav && (today.toJulianDay() - ORDINAL_OFFSET) % 2 == 0)
    return QStringLiteral("❤️ Votre module préféré cette semaine\u00a0: ") +
           _short(QString::fromStdString(*fav), 16);
  if (h < 12) return QStringLiteral("☀️ %1 s'étire et vous attend pour réviser ce matin").arg(name);
  if (h < 18) return QStringLiteral("🐾 %1 vous attendait sur son coussin pour réviser").arg(name);
  return QStringLiteral("🌙 %1 vous garde une place au chaud pour ce soir").arg(name);
}

QString message_for(const AppState& state, std::optional<QDateTime> now, std::optional<long long> due_left) {
  const QDateTime at = now ? *now : state.clock().now();
  const QDate today = at.date();
  // Tested before active(), so the birthday wish appears even for a student without a cat.
  if (messages::birthday_today(today.toString(Qt::ISODate).toStdString())) {
    const QString first = _short(QString::fromStdString(messages::first_name(state.config)), 16);
    return _short(QStringLiteral("🎂 Joyeux anniversaire, ") + first + QStringLiteral("\u00a0!"), MAX_LEN);
  }
  if (!active(state)) return {};
  QString name = text::text_or(pet::data(state), "name").trimmed();
  if (name.isEmpty()) name = QStringLiteral("Votre chat");
  // Shortened before it enters the sentence, so that a long name does not use up MAX_LEN and push
  // out the words after it.
  name = _short(name, 12);
  return _short(_message(state, at, today, name, due_left), MAX_LEN);
}

}  // namespace korvane::companion
