/*
 * Works out the numbers and French texts of a home page: due cards, forecast, dates, list heights,
 * exam lines and menu suffixes. figures() walks the whole collection, and due_modules() and
 * forecast() each ask it for one half of the result. Most of the text functions only format
 * numbers already counted. MenuSuffixes tallies its card totals once, when it is built, then asks
 * the due rules at each call.
 */
#include "core/home/home.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "core/threads/in_parallel.h"

namespace korvane::home {

// Monday comes first to match QDate::dayOfWeek(), which runs from 1 to 7.
const char* const DAYS[7] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
const char* const MONTHS[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

namespace {

// The date must be valid: QDate gives 0 for the parts of an invalid one, which would index before
// the start of both arrays.
QString day_month(const QDate& d) {
  return QString::fromUtf8(DAYS[d.dayOfWeek() - 1]) + ' ' + QString::number(d.day()) + ' ' +
         QString::fromUtf8(MONTHS[d.month() - 1]);
}

}  // namespace

Figures figures(const AppState& st, const std::string& today, const QDate& today_date,
                const NameSet& excluded, bool dues, bool ahead) {
  // ISO dates sort as text in the order of the calendar, so the string comparisons below compare
  // days.
  const std::string day = today_date.toString(Qt::ISODate).toStdString();
  const std::string tomorrow = today_date.addDays(1).toString(Qt::ISODate).toStdString();
  const std::string week = today_date.addDays(7).toString(Qt::ISODate).toStdString();
  const ModuleCollection& data = st.data;
  std::vector<const ModuleCollection::Entry*> entries;
  entries.reserve(data.size());
  size_t cards = 0;
  for (const auto& entry : data) {
    entries.push_back(&entry);
    if (entry.second) cards += entry.second->size();
  }
  struct Tally {
    int due = 0;
    Forecast ahead;
  };
  // Each index writes to its own slot alone, so the parallel bodies share no counter; the sums are
  // made after they have all ended.
  std::vector<Tally> tallies(entries.size());
  in_parallel(entries.size(), cards, [&](size_t i) {
    const auto& [name, list] = *entries[i];
    if (!list || excluded.contains(name)) return;
    Tally& t = tallies[i];
    const std::function<void(std::string_view)> count_ahead = [&](std::string_view due) {
      // Tomorrow counts in the week as well. With today the 1st, tomorrow is the 2nd and the week
      // runs up to and including the 8th.
      if (due == tomorrow) ++t.ahead.tomorrow;
      if (due <= week) ++t.ahead.week;
    };
    // A name met twice counts its first list only, as every look-up by name does. The cards due
    // later, which the forecast counts, are met on the same walk when both are counted on one day.
    const bool counted = dues && data.find(name) == data.begin() + static_cast<std::ptrdiff_t>(i);
    const bool together = counted && ahead && today == day;
    if (counted) t.due = st.due_rules().due_count_of(*list, name, today, together ? count_ahead : nullptr);
    // The forecast needs a walk of its own when `today` is not the day of today_date, or when no
    // due cards were counted for this list. The returned count is not used, only the calls to
    // count_ahead.
    if (ahead && !together) st.due_rules().due_count_of(*list, name, day, count_ahead);
  });
  Figures out;
  for (const Tally& t : tallies) {
    out.ahead.tomorrow += t.ahead.tomorrow;
    out.ahead.week += t.ahead.week;
  }
  if (dues) {
    for (const std::string& name : st.module_names()) {
      const auto it = data.find(name);
      // entries was filled in the order of the collection, so a position there is also the index
      // of the tally. An excluded module kept its 0 and drops out on the next line.
      const int n = it == data.end() ? 0 : tallies[static_cast<size_t>(it - data.begin())].due;
      if (n != 0) out.dues.emplace_back(name, n);
    }
  }
  return out;
}

QString french_date(const QDate& d) {
  return day_month(d) + ' ' + QString::number(d.year());
}

QString greeting(int hour, const QString& name) {
  // Evening wraps past midnight: 18 to 23 and 0 to 4 say "Bonsoir", 5 to 17 "Bonjour".
  const bool evening = hour >= 18 || hour < 5;
  return (evening ? QStringLiteral("Bonsoir ") : QStringLiteral("Bonjour ")) + name + QStringLiteral(" 👋");
}

QString date_line(const QDate& d, int done) {
  QString day = day_month(d).toLower();
  // Only the first letter is raised, as in "Lundi 3 mars".
  day[0] = day[0].toUpper();
  if (done == 0) return day;
  return day + QStringLiteral("  ·  ") + fr::count(done, u"fiche révisée", u"fiches révisées") +
         QStringLiteral(" aujourd'hui");
}

QString streak_text(int streak) {
  return fr::count(streak, u"jour d'affilée", u"jours d'affilée");
}

QString gel_text(int gels) {
  return QStringLiteral("❄️ ") + QString::number(gels);
}

QString freeze_toast(int used) {
  return QStringLiteral("❄️  ") + fr::count(used, u"gel de série utilisé", u"gels de série utilisés") +
         QStringLiteral("\u00a0: votre série continue\u00a0!");
}

Forecast forecast(const AppState& st, const QDate& today_date, const NameSet& excluded) {
  return figures(st, today_date.toString(Qt::ISODate).toStdString(), today_date, excluded, false).ahead;
}

QString forecast_text(const Forecast& f) {
  return QStringLiteral("Demain\u00a0: ") + fr::number(f.tomorrow) +
         QStringLiteral("  ·  Cette semaine\u00a0: ") + fr::number(f.week);
}

Dues due_modules(const AppState& st, const std::string& today, const NameSet& excluded) {
  // The forecast is off, so the date parsed here has no effect on the result.
  return figures(st, today, QDate::fromString(QString::fromStdString(today), Qt::ISODate), excluded, true,
                 false)
      .dues;
}

Dues ordered_dues(Dues dues) {
  // A stable sort keeps modules with equal counts in the order they came in.
  std::stable_sort(dues.begin(), dues.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return dues;
}

QString today_title(long long total_due) {
  if (total_due == 0) return QStringLiteral("Aujourd'hui");
  return QStringLiteral("Aujourd'hui  ·  ") + fr::count(total_due, u"fiche") + QStringLiteral(" à réviser");
}

bool has_own_cards(const AppState& st) {
  for (const auto& [name, list] : st.data)
    if (list && !list->empty() && !st.is_pack_module(name)) return true;
  return false;
}

RowsMetrics rows_metrics(int n, int row_h, int sp) {
  // An empty list still takes the height of one row. There is one gap fewer than rows: 3 rows of
  // 40 with gaps of 8 make 3 * 40 + 2 * 8 = 136.
  n = std::max(1, n);
  return {n * row_h + (n - 1) * sp, row_h, sp};
}

int rows_max(int n, const RowsMetrics& m) {
  if (n <= MAX_ROWS) return m.total;
  return MAX_ROWS * m.row_h + (MAX_ROWS - 1) * m.sp;
}

int rows_min(const RowsMetrics& m, bool compact) {
  const int keep = compact ? 1 : 2;
  // The smaller value wins, so a short list is not stretched: with rows of 40 and gaps of 8, two
  // rows ask for 88, but a single row stays at 40.
  return std::min(m.total, keep * m.row_h + (keep - 1) * m.sp);
}

QString more_hint(bool cut, int n_modules) {
  if (!cut) return {};
  return QStringLiteral("↓  Faites défiler pour voir les ") + fr::number(n_modules) +
         QStringLiteral(" modules");
}

QString path_tip(const std::string& module) {
  return QString::fromStdString(module).replace(QStringLiteral(" > "), QStringLiteral(" › "));
}

// ---------------------------------------------------------------- the continue card

int continue_due(const AppState& st, const std::string& module) {
  if (module.empty()) return 0;
  return static_cast<int>(st.due_rules().review_due_count(module, st.today()));
}

QString review_label(int n) {
  if (n <= 0) return QStringLiteral("🧠  Réviser");
  return QStringLiteral("🧠  Réviser (") + fr::number(n) + ')';
}

QString module_label(const std::optional<std::string>& current) {
  if (!current || current->empty()) return QStringLiteral("Aucun module");
  if (*current == FAV_KEY) return QStringLiteral("⭐  Favoris");
  return QString::fromStdString(leaf_of(*current));
}

// ---------------------------------------------------------------- the exam card

const Exam* shown_exam(const std::vector<Exam>& exams) {
  // The order of the list decides, not the date. The pointer leads into the caller's vector and is
  // good only while that vector stays unchanged.
  for (const Exam& e : exams)
    if (!e.modules.empty()) return &e;
  return nullptr;
}

QString exam_title(const Exam& exam, int jours) {
  QString when = jours == 0   ? QStringLiteral("aujourd'hui")
                 : jours == 1 ? QStringLiteral("demain")
                              : QStringLiteral("dans ") + fr::count(jours, u"jour");
  return QString::fromStdString(exam.nom) + QStringLiteral("  ·  ") + when;
}

QString exam_hint(int par_jour) {
  if (par_jour == 0) return QStringLiteral("Tout est retenu\u00a0: continuez vos révisions du jour");
  return QStringLiteral("≈ ") + fr::count(par_jour, u"fiche") +
         QStringLiteral(" par jour pour être prêt le jour J");
}

std::optional<std::string> exam_module(const AppState& st, const Exam& exam, const std::string& today,
                                       const NameSet& excluded) {
  std::optional<std::string> best;
  // Starting below zero lets a candidate with nothing due be chosen, so the result is empty only
  // when no module matches. On a tie the first one met stays.
  int best_n = -1;
  for (const auto& [name, list] : st.data) {
    const bool candidate =
        std::any_of(exam.modules.begin(), exam.modules.end(), [&name = name](const std::string& m) {
          // The separator must follow the prefix, so "Os" covers "Os > Main" but not "Osmose >
          // Main". The length test asks for at least one character after it.
          return name == m || (name.size() > m.size() + 3 && name.compare(0, m.size(), m) == 0 &&
                               name.compare(m.size(), 3, " > ") == 0);
        });
    if (!candidate) continue;
    const int n = st.due_rules().due_count(name, today, &excluded);
    if (n > best_n) {
      best_n = n;
      best = name;
    }
  }
  return best;
}

// ---------------------------------------------------------------- the module menu

MenuSuffixes::MenuSuffixes(const AppState& st, std::string today, NameSet excluded)
    : st_(st), today_(std::move(today)), excluded_(std::move(excluded)) {
  // Each card counts once for its module and once for every module above it.
  std::map<std::string, std::unordered_set<const Fiche*>, std::less<>> seen;
  for (const auto& [name, list] : st.data) {
    if (!list) continue;
    std::vector<std::string> owners{name};
    // "A > B > C" yields itself, then "A" and "A > B"; adding 3 steps over the separator just
    // found.
    for (size_t at = name.find(" > "); at != std::string::npos; at = name.find(" > ", at + 3))
      owners.push_back(name.substr(0, at));
    for (const std::string& owner : owners) {
      // The set holds card addresses, so one card object met through several lists adds 1 to this
      // owner's total.
      auto& cards = seen[owner];
      for (const FicheRef& card : *list)
        if (is_card(card)) cards.insert(card.get());
    }
  }
  for (auto& [name, cards] : seen) totals_[name] = cards.size();
}

std::string MenuSuffixes::operator()(const std::string& module) const {
  // An excluded module shows the pause mark alone, with neither total nor due count.
  if (excluded_.contains(module)) return "  ⏸️";
  auto it = totals_.find(module);
  const size_t total = it == totals_.end() ? 0 : it->second;
  const int due = st_.due_rules().due_count(module, today_, &excluded_);
  std::string out = "  (" + fr::number(static_cast<long long>(total)).toStdString();
  // The due part appears only above zero: "  (40 · 3 à réviser)" against "  (40)".
  if (due > 0) out += " · " + fr::number(due).toStdString() + " à réviser";
  return out + ")";
}

std::vector<std::pair<std::string, std::string>> menu_head(const AppState& st) {
  if (!st.has_favorites()) return {};
  return {{"⭐  Favoris", FAV_KEY}};
}

}  // namespace korvane::home
