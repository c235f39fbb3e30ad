#pragma once

// The flat portrait's look: the avatar settings and the earned badges turned once into colours and
// checked options, so that painting reads no settings and validates nothing. No window shows the
// flat style yet; the labels below are for a later list of options.

#include <QColor>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane {
class AppState;
}

namespace korvane::flat {

inline constexpr std::array<const char*, 5> SKINS{"#F7DCC6", "#F1C4A0", "#D9A276", "#B47650", "#7A4E33"};
inline constexpr std::array<const char*, 6> HAIR_COLORS{"#1C1410", "#3A2418", "#7A4A26",
                                                        "#C2955A", "#A1A1AA", "#A63A24"};
inline constexpr std::array<const char*, 5> HIJAB_COLORS{"#2B4C9B", "#D9C3A5", "#E8A0B4", "#2A2A2E",
                                                         "#2F6B5B"};

using Option = std::pair<const char*, const char*>;  // key, label
inline constexpr std::array<Option, 5> CUTS{
    {{"court", "Court"}, {"long", "Long"}, {"chignon", "Chignon"}, {"boucle", "Bouclé"}, {"rase", "Rasé"}}};
inline constexpr std::array<Option, 2> BEARDS{{{"aucune", "Sans barbe"}, {"bouc", "Bouc"}}};
inline constexpr std::array<Option, 3> OUTFITS{
    {{"blouse", "Blouse blanche"}, {"vert", "Bloc vert"}, {"bleu", "Bloc bleu"}}};

struct OutfitColours {
  const char* key;
  const char* main;    // the coat
  const char* second;  // what shows in the V-neck
};
inline constexpr std::array<OutfitColours, 3> OUTFIT_COLS{{
    {"blouse", "#FFFFFF", "#8DBFE6"},
    {"vert", "#5BA58B", "#3E8169"},
    {"bleu", "#4F8CCB", "#3A6FA6"},
}};
// The colours of an outfit key; the white coat's for an unknown one.
const OutfitColours& outfit_colours(std::string_view key);

struct Reward {
  const char* badge;  // streak badge id
  const char* key;
  const char* label;
  const char* how;
};
inline constexpr std::array<Reward, 3> REWARDS{{
    {"s7", "badge", "Badge doré sur la blouse", "badge 1 semaine"},
    {"s90", "stetho_or", "Stéthoscope en or", "badge 3 mois"},
    {"s365", "chef", "Tenue de chef de service", "badge 1 an"},
}};

// Every field is always there, so a drawing can never meet a missing one.
struct AvatarLook {
  QColor skin;
  QColor hair;
  std::string cut = "court";
  bool hijab = false;
  QColor hijab_col;
  std::string beard = "aucune";
  bool mustache = false;
  bool glasses = false;
  std::string outfit = "blouse";
  bool homme = false;
  std::set<std::string> rewards;
};

// One entry of a colour table by a stored index of any kind: a whole number (decimals cut toward
// zero, flags 0 or 1, whole-number texts) kept within the table; anything else the first entry.
template <std::size_t N>
QColor _clamp(const Json& i, const std::array<const char*, N>& seq);

AvatarLook look(const Json& av, const std::set<std::string>& unlocked = {});
// The reward keys whose streak badge the student has earned.
std::set<std::string> rewards(const AppState& state);

// The index _clamp picks in a table of `size` entries.
std::size_t clamp_index(const Json& i, std::size_t size);

template <std::size_t N>
QColor _clamp(const Json& i, const std::array<const char*, N>& seq) {
  return QColor(seq[clamp_index(i, N)]);
}

}  // namespace korvane::flat
