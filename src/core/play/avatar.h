#pragma once

// The student's profile record, kept in the configuration under "avatar", and the name by which
// the program addresses the student. Every reader goes through here; nothing is cached.

#include <QObject>
#include <array>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;

namespace avatar {

// One entry of the avatar's vocabulary: the stored value and its caption (or colour).
struct AvatarOption {
  std::string_view value;
  std::string_view text;
};

// Every character style per sex, in the order they are offered; only those with pictures are
// shown to the student.
inline constexpr std::array<AvatarOption, 5> ALL_STYLES_F{{{"long", "Cheveux longs"},
                                                           {"chignon", "Chignon"},
                                                           {"boucle", "Bouclés"},
                                                           {"hijab", "Hijab"},
                                                           {"lunettes", "Lunettes"}}};
inline constexpr std::array<AvatarOption, 5> ALL_STYLES_H{{{"boucle", "Bouclés"},
                                                           {"court", "Court"},
                                                           {"barbe", "Barbe"},
                                                           {"moustache", "Moustache"},
                                                           {"lunettes", "Lunettes"}}};
// The full style table of a sex code: the men's for "h", the women's for anything else.
inline constexpr const std::array<AvatarOption, 5>& all_styles(std::string_view sexe) {
  return sexe == "h" ? ALL_STYLES_H : ALL_STYLES_F;
}
// The skin tones, with their captions.
inline constexpr std::array<AvatarOption, 2> TEINTS{{{"clair", "Claire"}, {"brun", "Mate"}}};
// The scrub colours, with their "#RRGGBB" colours; "bleu" is the colour the pictures are drawn in.
inline constexpr std::array<AvatarOption, 6> BLOCS{{{"bleu", "#5B9BE0"},
                                                    {"vert", "#3E9C7A"},
                                                    {"bordeaux", "#8E3A4A"},
                                                    {"noir", "#3A3F4B"},
                                                    {"violet", "#7E6BC4"},
                                                    {"rose", "#E58FB0"}}};

// The longest display name, in characters (NAME_MAX of the system headers is another thing).
inline constexpr int DISPLAY_NAME_MAX = 16;

// The fourteen keys with their defaults; "coupe" is "long" for "f", else "court".
Json defaults(const Json& sexe = "f");
// The stored record completed over the defaults of its "sexe"; unknown keys are left out.
Json data(const Json& config);
// True when a record was ever stored (an empty one included).
bool is_set(const Json& config);
// Stores a copy of av and saves the configuration (its error box over parent).
void save(AppState& state, const Json& av, QObject* parent = nullptr);
// The stored name without blanks around it, cut to DISPLAY_NAME_MAX characters with "…"; "Docteur" when
// none.
std::string display_name(const Json& config);

}  // namespace avatar
}  // namespace korvane
