#pragma once

// Stand-in for the pet cat unit, until it lands: the calls the review windows make, with the
// results they rely on. The record lives in the configuration under "pet".

#include <string>

#include "core/storage/fiche.h"

class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::pet {

inline constexpr int CAP = 18;
inline constexpr int DAILY_BONUS = 3;
// Graded cards of one day that earn one croquette (the real unit decides the figure).
inline constexpr int PER_CROQ = 10;
inline constexpr const char* RELEASE = "2026-12-15";

// The configured release day ("pet_release" when it is a valid day, else RELEASE).
std::string release_date(const Json& config);
bool released(const Json& config, const std::string& today);
bool released(const AppState& state);
// Adopted once the pet has a name and one of the known coats.
bool adopted(const Json& config);
bool adopted(const AppState& state);
// The pet record (an empty object when there is none).
Json data(const AppState& state);
int croquettes(const AppState& state);
// One graded card: 1 when it earned a croquette, -1 when the earned croquette found the reserve
// full, else 0.
int on_rating(AppState& state, QWidget* parent);
// The bonus for a day without due cards: the croquettes added, -1 when the reserve was full, 0
// when already given today or when cards are still due.
int daily_bonus(AppState& state, QWidget* parent);

}  // namespace korvane::pet
