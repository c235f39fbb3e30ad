#include "ui/play/badges.h"

namespace korvane::badges {

BadgeDescription describe(const std::string& badge_id) {
  return {"🏅", badge_id, ""};
}

std::vector<std::string> check_mastery(AppState&, const std::string&, QWidget*) {
  return {};
}

std::vector<std::string> on_rating(AppState&, const std::string&, QWidget*) {
  return {};
}

}  // namespace korvane::badges
