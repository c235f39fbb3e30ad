#pragma once

// The home page's rules that need no widget: the French date and greeting, the texts of the
// streak, the forecast of the coming days, the today list (its order, title and heights), the
// compact layout's threshold, the exam card's texts and module, and the module menu's suffixes.

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/state/state.h"

namespace korvane::home {

// Weekday names from Monday, month names from January: the program's own, never the locale's.
extern const char* const DAYS[7];
extern const char* const MONTHS[12];

// "lundi 5 janvier 2026".
QString french_date(const QDate& d);
// "Bonjour Docteur 👋" from 05:00 to 17:59, "Bonsoir …" otherwise; the name is kept as given.
QString greeting(int hour, const QString& name = QStringLiteral("Docteur"));
// "Lundi 3 mars", then "  ·  12 fiches révisées aujourd'hui" when something was reviewed.
QString date_line(const QDate& d, int done);

QString streak_text(int streak);
QString gel_text(int gels);
QString freeze_toast(int used);

struct Forecast {
  int tomorrow = 0;
  int week = 0;  // from tomorrow to the seventh day ahead, tomorrow's included
};
// Cards of every module in review due after today: tomorrow's, and up to seven days ahead. A card
// without a due date counts as due today; cards kept out of review and excluded modules count not.
Forecast forecast(const AppState& st, const QDate& today, const NameSet& excluded);
QString forecast_text(const Forecast& f);

// Modules with cards due today, in the tree's display order, with their own counts.
using Dues = std::vector<std::pair<std::string, int>>;
Dues due_modules(const AppState& st, const std::string& today, const NameSet& excluded);

// Both of the above from one walk of the collection, shared out over threads: the today list
// counted on `today` and, unless `ahead` is false, the forecast from `today_date`.
struct Figures {
  Dues dues;
  Forecast ahead;
};
Figures figures(const AppState& st, const std::string& today, const QDate& today_date,
                const NameSet& excluded, bool dues = true, bool ahead = true);
// Most due first; equal counts keep the tree's order.
Dues ordered_dues(Dues dues);
QString today_title(long long total_due);

// At least one module of the student's own (not a pack's) holds a card.
bool has_own_cards(const AppState& st);

// Heights of the today list, in pixels.
inline constexpr int MAX_ROWS = 5;
struct RowsMetrics {
  int total = 32;
  int row_h = 32;
  int sp = 4;
};
// The list's metrics for n rows (at least one: the empty list has its message row) and the
// height it may take before it scrolls.
RowsMetrics rows_metrics(int n, int row_h, int sp);
int rows_max(int n, const RowsMetrics& m);
// Rows kept visible whatever the window: two, one in the compact layout; never past the list.
int rows_min(const RowsMetrics& m, bool compact);
QString more_hint(bool cut, int n_modules);

// A page lower than this takes the compact layout.
inline constexpr int COMPACT_H = 780;
inline bool is_compact(int height) {
  return height < COMPACT_H;
}

// "Anatomie > Cœur" -> "Anatomie › Cœur", for tooltips.
QString path_tip(const std::string& module);

// ---- the continue card

// How many of AppState::review_pool's cards are due today, after the daily quota.
int continue_due(const AppState& st, const std::string& module);
QString review_label(int n);
QString module_label(const std::optional<std::string>& current);

// ---- the exam card

struct Exam {
  std::string nom;
  std::string date;
  std::vector<std::string> modules;
};
struct Readiness {
  int jours = 0;
  int fiches = 0;
  int pret = 0;
  int par_jour = 0;
};
// The first exam that lists modules, nearest first as given; null when none.
const Exam* shown_exam(const std::vector<Exam>& exams);
QString exam_title(const Exam& exam, int jours);
QString exam_hint(int par_jour);
// The exam's module (or sub-module) with the most cards due today, the first in collection order
// among equals; none when none of its modules exists.
std::optional<std::string> exam_module(const AppState& st, const Exam& exam, const std::string& today,
                                       const NameSet& excluded);

// ---- the module menu

// The text after each module's name in the module menu: "  ⏸️" for a module out of review, else
// "  (total · due à réviser)" or "  (total)", the total counting its sub-modules' cards and the due
// count its own. Made once per opening of the menu: the totals of the whole tree come from one
// pass over the collection.
class MenuSuffixes {
 public:
  MenuSuffixes(const AppState& st, std::string today, NameSet excluded);
  std::string operator()(const std::string& module) const;

 private:
  const AppState& st_;
  std::string today_;
  NameSet excluded_;
  std::map<std::string, size_t, std::less<>> totals_;
};
// The favourites entry heading the menu when a card is starred.
std::vector<std::pair<std::string, std::string>> menu_head(const AppState& st);

}  // namespace korvane::home
