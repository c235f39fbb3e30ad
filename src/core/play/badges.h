#pragma once

// Regular study, rewarded: the streak of covered days with its freezes, the badge catalogue and the
// rules that award badges, the recall forecast of a card, and the exams with their readiness.
// Everything lives in the configuration and the review history of the state; nothing is cached
// between calls. GUI thread only.

#include <QDate>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/srs/srs.h"
#include "core/storage/fiche.h"

class QObject;

namespace korvane {
class AppState;
}

namespace korvane::badges {

// ---- streak days and freezes

inline constexpr int GEL_MAX = 2;

// "s7", "s365": the id of the streak badge of that many days.
std::string sid(int days);
QDate _today(const AppState& state);
// A text naming a real day in an ISO 8601 form (see core/storage/days.h).
bool _is_date(const Json& s);
// Reviewed that day (a non-zero count), or saved by a freeze.
bool covered(const AppState& state, const QDate& day);
bool covered(const AppState& state, std::string_view day);
// The freezes in reserve, 0 to GEL_MAX; writes nothing.
int gels(const AppState& state);
// Spends freezes on a recent hole, pays one per new complete week of streak, saves when something
// changed; the number of freezes spent.
int update_gels(AppState& state, QObject* parent = nullptr);
// The earned badges (id -> day earned), read only; an empty map when "badges" is no map.
const Json& earned(const AppState& state);

struct Run {
  QDate first;
  int length = 0;
  bool operator==(const Run&) const = default;
};
// Runs of consecutive covered days, ascending by first day.
std::vector<Run> _runs(const AppState& state);
int best_streak(const AppState& state);

// ---- recall forecast, exams and readiness

inline constexpr double READY_R = 0.9;

// The chance of remembering the card on `day`: the FSRS curve when it has a stability, else its
// SM-2 due day (retained when due strictly after `day`); 0 for a card never learned.
double recall_on(const Json& fiche, const QDate& day);
// The cards of the named modules and of all their sub-modules, each module once, in collection order.
std::vector<const Fiche*> _module_fiches(const AppState& state, const std::vector<std::string>& modules);
// The exams of today and later, cleaned ({"nom", "date", "modules"}) and nearest first.
Json exams(const AppState& state);
void set_exams(AppState& state, Json items, QObject* parent = nullptr);

struct Readiness {
  int jours = 0;     // days left, 0 on the day
  int pret = 0;      // percentage of the cards still retained on the day
  int fiches = 0;    // cards counted
  int par_jour = 0;  // cards to bring up per remaining day
  bool operator==(const Readiness&) const = default;
};
Readiness readiness(const AppState& state, const Json& exam);

// ---- badge catalogue and awarding

inline constexpr int GOOD_RUN = 100;
inline constexpr int MASTERY_MIN = 30;
inline constexpr double MASTERY_RATE = 0.9;

struct StreakBadge {
  int days;
  const char* name;
  const char* metal;
  const char* col;
  const char* short_label;
};
inline constexpr std::array<StreakBadge, 6> STREAK_BADGES{{
    {7, "1 semaine", "bronze", "#B87333", "7 j"},
    {30, "1 mois", "argent", "#9CA3AF", "1 m"},
    {90, "3 mois", "or", "#D4A72C", "3 m"},
    {180, "6 mois", "saphir", "#2563EB", "6 m"},
    {365, "1 an", "rubis", "#DC2626", "1 an"},
    {730, "2 ans", "diamant", "#22D3EE", "2 ans"},
}};

struct Surprise {
  const char* id;
  const char* icon;
  const char* name;
  const char* text;
  bool secret;
};
inline constexpr std::array<Surprise, 6> SURPRISES{{
    {"sans_faute", "🎯", "Sans faute", "100 bonnes réponses d'affilée", false},
    {"maitrise", "🧠", "Module maîtrisé", "Un module d'au moins 30 fiches retenu à 90\u00a0%", false},
    {"leve_tot", "🌅", "Lève-tôt", "Une révision avant 7 h du matin", false},
    {"mille", "📚", "Mille fiches", "1\u202f000 fiches révisées au total", true},
    {"centurion", "💯", "Centurion", "100 fiches révisées en une seule journée", true},
    {"patte_or", "🐾", "Patte d'or", "200 points au jeu du chat", true},
}};

// Streak badges and the history surprises the history allows and that are not recorded yet,
// recorded and saved; the new ids (streak badges in table order, then "mille", "centurion").
std::vector<std::string> sync(AppState& state, QObject* parent = nullptr);
// Records a one-off badge dated today; true when it was not held yet.
bool award(AppState& state, const std::string& badge_id, QObject* parent = nullptr);
// After each grade of a review session: the good-answer run, "sans_faute", "leve_tot", then `sync`.
// Ends with exactly one configuration save, also when something in between throws, so that what
// the other grading hooks changed in memory reaches the file.
std::vector<std::string> on_rating(AppState& state, srs::Grade grade, QObject* parent = nullptr);
// (retained, total) of the module and its sub-modules on `day` (today when none).
std::pair<int, int> mastery(const AppState& state, const std::string& module,
                            std::optional<QDate> day = std::nullopt);
std::vector<std::string> check_mastery(AppState& state, const std::string& module, QObject* parent = nullptr);

struct Description {
  std::string icon;
  std::string name;
  std::string text;
  bool operator==(const Description&) const = default;
};
Description describe(const std::string& badge_id);

}  // namespace korvane::badges
