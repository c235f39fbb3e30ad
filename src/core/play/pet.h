#pragma once

// The student's cat: its record under "pet" in the configuration, the day the feature opens, the
// croquettes it earns from reviews, its meals, mood and growth, and the look every drawing of it
// starts from. GUI thread only; nothing is kept between calls.

#include <QColor>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

class QObject;

namespace korvane {
class AppState;
}

namespace korvane::pet {

// ---- record and release date

inline constexpr int STARTER = 6;
inline constexpr const char* RELEASE = "2026-12-15";
inline constexpr std::array<const char*, 12> MONTHS{"janvier",   "février", "mars",     "avril",
                                                    "mai",       "juin",    "juillet",  "août",
                                                    "septembre", "octobre", "novembre", "décembre"};

std::string _today(const AppState& state);
// The stored record, or an empty one (not stored) when "pet" is no map.
const Json& data(const AppState& state);
// A non-empty name and one of the COATS.
bool adopted(const AppState& state);
bool adopted(const Json& config);
void _save(AppState& state, Json p, QObject* parent = nullptr);
// A new cat with STARTER croquettes plus those put aside before any adoption. A coat outside
// COATS writes nothing and gives false: such a cat would not count as adopted, and every retry
// would hand out the starter croquettes again.
bool adopt(AppState& state, const std::string& name, const std::string& coat, QObject* parent = nullptr);
void set_hidden(AppState& state, bool hidden, QObject* parent = nullptr);
// "pet_release" when it is a real "YYYY-MM-DD" day (the server sets it), else RELEASE.
std::string release_date(const AppState& state);
std::string release_date(const Json& config);
// "15 décembre", "1er janvier": the day and the French month of a "YYYY-MM-DD" day; the text
// itself when it names no day.
std::string day_label(const std::string& date);
std::string release_label(const AppState& state);
// From the release day on, compared as dates.
bool released(const AppState& state);
bool released(const Json& config, const std::string& today);

// ---- croquettes, meals, mood and growth

inline constexpr int PER_CROQ = 15;
inline constexpr int MEAL = 3;
inline constexpr int MEALS = 2;
inline constexpr int DAILY_BONUS = 3;
inline constexpr int CAP = 18;

struct Stage {
  int fed_days;
  const char* key;
};
inline constexpr std::array<Stage, 4> STAGES{{{0, "chaton"}, {30, "jeune"}, {90, "adulte"}, {180, "fauve"}}};
// The label of the first three stages ("fauve" takes its coat's wild label).
const char* stage_name(const std::string& stage);

struct Mood {
  const char* key;
  const char* label;
  const char* action;
  int belly;
};
inline constexpr std::array<Mood, 4> MOODS{{{"ravi", "Ravi", "ronronne", 95},
                                            {"content", "Content", "se lèche la patte", 65},
                                            {"faim", "A faim", "regarde sa gamelle", 30},
                                            {"boude", "Boude", "vous tourne le dos", 12}}};

int croquettes(const AppState& state);
bool full(const AppState& state);
// Adds up to n croquettes to the record in memory, never beyond CAP; how many were added.
int _gain(Json& p, int n);
// One rated card: 1 a croquette gained, -1 earned but lost (bowl full), else 0. Saves only on a gain.
int on_rating(AppState& state, QObject* parent = nullptr);
// All due cards done: the croquettes added, -1 when the bowl was full, 0 when no bonus is due.
int daily_bonus(AppState& state, QObject* parent = nullptr);
int add_croquettes(AppState& state, int n, QObject* parent = nullptr);
// "ok", "deja" (both meals served today) or "pas_assez".
std::string feed(AppState& state, QObject* parent = nullptr);
int meals_today(const AppState& state);
bool fed_today(const AppState& state);
int fiches_to_next(const AppState& state);
int days_since_meal(const AppState& state);
std::string mood(const AppState& state);
int belly(const AppState& state);
// The days with both meals; a negative stored count reads as 0.
int fed_days(const AppState& state);
std::string stage(const AppState& state);
std::string stage_label(const AppState& state);
// (fed days still needed, label of the next stage) up to "chat adulte"; none from then on.
std::optional<std::pair<int, std::string>> next_stage(const AppState& state);

// ---- look and accessories

struct Coat {
  const char* key;
  const char* label;
  const char* fur;
  const char* chest;
  const char* stripes;  // null: a plain coat
  const char* eyes;
};
inline constexpr std::array<Coat, 5> COATS{{
    {"roux", "Roux", "#D9822B", "#F6C995", "#A9581A", "#3F8F3A"},
    {"gris", "Gris", "#8E8E95", "#CDCDD2", nullptr, "#3F8F3A"},
    {"noir", "Noir", "#2E2E36", "#45454F", nullptr, "#D6B423"},
    {"blanc", "Blanc", "#F2EDE4", "#FFFFFF", nullptr, "#3B82C4"},
    {"tigre", "Tigré", "#B48249", "#E9CFA4", "#5A391B", "#3F8F3A"},
}};

struct Fauve {
  const char* key;
  const char* label;
  const char* fur;
  const char* chest;
  const char* pattern;
  const char* pattern_col;
  const char* eyes;
};
inline constexpr std::array<Fauve, 5> FAUVES{{
    {"roux", "bébé tigre", "#E8862A", "#FFF1DD", "rayures", "#2A1A0E", "#C7A21C"},
    {"blanc", "bébé tigre blanc", "#F5F2EB", "#FFFFFF", "rayures", "#34343C", "#3B82C4"},
    {"noir", "bébé panthère noire", "#1E1E25", "#2B2B34", "rosettes", "#2E2E38", "#C9B623"},
    {"gris", "bébé léopard des neiges", "#DAD7CF", "#F4F2EC", "taches", "#56554F", "#7FA7B5"},
    {"tigre", "bébé lion", "#D7A65C", "#F3DFB5", "criniere", "#9C6026", "#B9862A"},
}};

struct Accessory {
  const char* badge;
  const char* key;
  const char* label;
  const char* how;
};
inline constexpr std::array<Accessory, 8> ACCESSORIES{{
    {"s7", "collier", "Collier de bronze", "badge 1 semaine"},
    {"s30", "clochette", "Clochette d'argent", "badge 1 mois"},
    {"s90", "noeud", "Nœud d'or", "badge 3 mois"},
    {"s180", "coussin", "Coussin saphir", "badge 6 mois"},
    {"s365", "cape", "Cape rubis", "badge 1 an"},
    {"s730", "couronne", "Couronne de diamant", "badge 2 ans"},
    {"centurion", "pelote", "Pelote de laine", "badge Centurion"},
    {"sans_faute", "souris", "Souris en peluche", "badge Sans faute"},
}};

const Coat* find_coat(const std::string& key);

// The drawing record of the adopted cat.
struct PetLook {
  std::string name;
  std::string coat;
  std::string stage;
  std::string mood;
  QColor fur;
  QColor chest;
  std::optional<std::string> pattern;
  std::optional<QColor> pat;
  QColor eyes;
  std::set<std::string> acc;
  double scale = 1.0;
};

// Fills a look's colours, pattern and scale from its coat (one of COATS) and stage.
void colour_look(PetLook& look);

// The accessory keys the earned badges unlock, in table order.
std::vector<std::string> unlocked(const AppState& state);
// The look of a cat of that coat (a key of COATS) at that stage, for previews and visitors as for
// the student's own cat.
PetLook look_of(const std::string& coat, const std::string& stage, const std::string& mood = "content",
                std::set<std::string> acc = {}, const std::string& name = {});
// None without an adopted cat, or when it is hidden and `ignore_hidden` is false.
std::optional<PetLook> look(const AppState& state, bool ignore_hidden = false);

}  // namespace korvane::pet
