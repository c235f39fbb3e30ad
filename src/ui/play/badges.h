#pragma once

// Stand-in for the badges unit, until it lands: the two calls of a review session. It awards
// nothing yet; the real unit keeps its earned badges in the configuration.

#include <string>
#include <vector>

class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::badges {

struct BadgeDescription {
  std::string icon;
  std::string name;
  std::string how;
};
// The icon, name and how-to of a badge id; until the badge tables land, every id is unknown and
// reads as a medal named by its id.
BadgeDescription describe(const std::string& badge_id);

// The badges this call awards for a mastered module (["maitrise"]), else none.
std::vector<std::string> check_mastery(AppState& state, const std::string& module, QWidget* parent);
// The badges newly earned by one grading.
std::vector<std::string> on_rating(AppState& state, const std::string& grade, QWidget* parent);

}  // namespace korvane::badges
