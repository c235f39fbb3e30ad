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
