/*
 * Builds the short French lines the companion shows, and reads and rounds her saved position.
 * Greetings, spontaneous lines and praise start as templates, which may hold a {p} marker, and go
 * through `fmt`, which fills the marker with the name it is given or cuts it out. `fmt` advances
 * one process-wide counter on each call, so it should run once per line really shown. Choices take
 * their numbers from a `Draw`, so a caller that supplies them gets repeatable lines.
 */
#include "core/play/chibi_talk.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <random>

#include "core/config/settings.h"
#include "core/play/avatar.h"
#include "core/random/mt19937.h"
#include "core/state/state.h"
#include "core/text/french.h"

namespace korvane::chibi {

namespace {

int g_said = 0;

const QString PLACEHOLDER = QStringLiteral("{p}");

// The hour is a night hour: from 23:00 to 04:59.
bool night(int h) {
  // The range wraps past midnight, hence the "or": 23 and 4 are night, 22 and 5 are not.
  return h >= 23 || h < 5;
}

}  // namespace

Draw default_draw() {
  // Held by a shared pointer because std::function copies its callable: copies of the returned
  // draw continue one sequence instead of replaying it.
  auto rnd = std::make_shared<Mt19937>(static_cast<uint32_t>(std::random_device{}()));
  return [rnd] { return rnd->real(); };
}

int below(const Draw& draw, int n) {
  int i = static_cast<int>(std::floor(draw() * n));
  // Needs n of at least 1, or the clamp has no valid range. With n = 12, a draw of 0.99 gives 11,
  // and a draw of exactly 1.0 is brought back from 12 to 11.
  return std::clamp(i, 0, n - 1);
}

int said() {
  return g_said;
}

void set_said(int value) {
  g_said = value;
}

QString first_name(const Json& config) {
  if (!avatar::is_set(config)) return QStringLiteral("Docteur");
  const QString name = QString::fromStdString(avatar::display_name(config));
  QStringList words =
      name.split(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                 Qt::SkipEmptyParts);
  static const QStringList titles{"dr", "dr.", "pr", "docteur"};
  // Only one title is dropped: "dr marie" gives "Marie", while "Dr" alone leaves no word and ends
  // as "Docteur".
  if (!words.isEmpty() && titles.contains(words.front().toLower())) words.pop_front();
  // A cut name ends in "…", which is no part of the name.
  if (!words.isEmpty() && words.size() == 1 && words.front().endsWith(QChar(0x2026))) words.front().chop(1);
  if (words.isEmpty() || words.front().isEmpty()) return QStringLiteral("Docteur");
  const QString w = words.front();
  return w.left(1).toUpper() + w.mid(1).toLower();
}

QString fmt(const QString& tpl, const QString& first) {
  ++g_said;
  // A line without the marker leaves the counter high, so the name goes into the next line that
  // has one.
  if (tpl.contains(PLACEHOLDER) && g_said >= NAME_EVERY) {
    g_said = 0;
    QString out = tpl;
    return out.replace(PLACEHOLDER, first);
  }
  // Takes the blanks before the marker too: "Je crois en toi, {p} 🌸" becomes "Je crois en toi 🌸".
  static const QRegularExpression name_out(QStringLiteral(",?\\s*\\{p\\}"),
                                           QRegularExpression::UseUnicodePropertiesOption);
  // A question or exclamation mark keeps its no-break space; an ellipsis or a comma sticks to the word.
  static const QRegularExpression before_mark(QStringLiteral("\\s+([?!])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression before_stop(QStringLiteral("\\s+([…,])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression spaces(QStringLiteral(" {2,}"));
  QString out = tpl;
  out.remove(name_out);
  out.replace(before_mark, QStringLiteral("\u00a0\\1"));
  out.replace(before_stop, QStringLiteral("\\1"));
  out.replace(spaces, QStringLiteral(" "));
  return out.trimmed();
}

std::pair<std::optional<long long>, int> _due_and_streak(const AppState& state) {
  std::optional<long long> due;
  int streak = 0;
  // Two separate tries, so a failure in the statistics still leaves the streak usable. An unset
  // due differs from 0: the greeting then asks a question instead of announcing that everything is
  // reviewed.
  try {
    due = state.stats().due;
  } catch (...) {
    due.reset();
  }
  try {
    streak = state.history().streak();
  } catch (...) {
    streak = 0;
  }
  return {due, streak};
}

QString greeting_for(int h, std::optional<long long> due, int streak, const QString& first, const Draw& draw,
                     bool no_card) {
  // Filled beforehand so that `fmt` raises it to 11, puts the name in and restarts from 0. Both
  // templates below hold the marker, so a greeting always carries the name.
  g_said = NAME_EVERY;
  if (night(h)) return fmt(QString::fromUtf8(NIGHT_GREETING), first);
  const QString hello = h < 12   ? QStringLiteral("Bonjour")
                        : h < 18 ? QStringLiteral("Coucou")
                                 : QStringLiteral("Bonsoir");
  QString tail;
  // Nothing is "all reviewed" before the first card: a newcomer is welcomed, nothing more.
  if (no_card)
    tail = QStringLiteral("Bienvenue 🌸");
  else if (!due)
    tail = QStringLiteral("Prête pour réviser\u00a0? 🌸");
  else if (*due > 0)
    tail = fr::count(*due, u"fiche") + QStringLiteral(" aujourd'hui\u00a0: on y va ensemble\u00a0? 🌸");
  else
    tail = QStringLiteral("Tout est révisé, bravo\u00a0! 🎉");
  // The draw is tested last, so no random number is used up for a newcomer or a streak under 3. On
  // success the streak text replaces the due-card text.
  if (!no_card && streak >= 3 && draw() < 0.5)
    tail = fr::count(streak, u"jour d'affilée", u"jours d'affilée") +
           QStringLiteral(", quelle régularité\u00a0! 🔥");
  return fmt(hello + QStringLiteral(" {p}\u00a0! ") + tail, first);
}

QString greeting(const AppState& state, const QDateTime& now, const Draw& draw) {
  const auto [due, streak] = _due_and_streak(state);
  bool no_card = false;
  // A failure counts as having cards, so an existing student is not welcomed as a newcomer.
  try {
    no_card = state.stats().total == 0;
  } catch (...) {
    no_card = false;
  }
  return greeting_for(now.time().hour(), due, streak, first_name(state.config), draw, no_card);
}

QString random_line(const AppState& state, const QDateTime& now, const Draw& draw) {
  const QString first = first_name(state.config);
  if (night(now.time().hour())) return fmt(QString::fromUtf8(NIGHT_LINE), first);
  return fmt(Pool(CHEERS).at(below(draw, static_cast<int>(CHEERS.size()))), first);
}

bool enabled(const AppState& state) {
  return settings::CHIBI_ON.read(state.config);
}

bool review_enabled(const AppState& state) {
  return settings::CHIBI_REVIEW.read(state.config);
}

std::optional<std::pair<double, double>> saved_position(const Json& config, const char* key) {
  if (!config.is_object()) return std::nullopt;
  const auto it = config.find(key);
  if (it == config.end() || !it->is_array() || it->size() != 2) return std::nullopt;
  const Json& x = (*it)[0];
  const Json& y = (*it)[1];
  // Only numbers are written here; anything else is a damaged value, read as no position.
  if (!x.is_number() || x.is_boolean() || !y.is_number() || y.is_boolean()) return std::nullopt;
  const double fx = x.get<double>(), fy = y.get<double>();
  if (!std::isfinite(fx) || !std::isfinite(fy)) return std::nullopt;
  return std::pair{fx, fy};
}

double position_fraction(int pos, int free_travel) {
  // The minimum of 1 avoids a division by zero when there is no room to move. The result is not
  // clamped: 150 over 100 gives 1.5.
  const double v = static_cast<double>(pos) / std::max(1, free_travel);
  // Rounded on the exact binary value, ties to even, as the decimal printer does.
  char buf[64];
  // For example 1 over 32 is 0.03125, a tie, and comes out as 0.0312.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  double out = v;
  std::from_chars(buf, res.ptr, out);
  return out;
}

QString praise(int n, const QString& first, const Draw& draw) {
  const QString cards = fr::count(n, u"fiche");
  QString text;
  switch (below(draw, 3)) {
    case 0:
      text = QStringLiteral("Bravo {p}\u00a0! ") + cards + QStringLiteral(" 💪");
      break;
    case 1:
      text = cards + QStringLiteral(" de plus dans ta mémoire 🧠✨");
      break;
    default:
      text = QStringLiteral("Trop fière de toi\u00a0! ") + cards + QStringLiteral(" 💕");
      break;
  }
  return fmt(text, first);
}

}  // namespace korvane::chibi
