#pragma once

#include <string>

namespace korvane {

// Facts every window and unit agrees on. The paths are fixed on first use, from the data folder
// chosen at start-up; the image folder exists once IMAGES_DIR() has returned.

inline constexpr const char* APP_VERSION = "1.0.27";

const std::string& BASE_DIR();
const std::string& DATA_FILE();
const std::string& CONFIG_FILE();
const std::string& TASKS_FILE();
// Throws std::filesystem::filesystem_error when the image folder cannot be created.
const std::string& IMAGES_DIR();

// Colours that carry a meaning of their own, whatever the theme.
inline constexpr const char* BLUE = "#0EA5E9";
inline constexpr const char* VIOLET = "#8B5CF6";
inline constexpr const char* AMBER = "#F59E0B";
inline constexpr const char* RED = "#EF4444";
inline constexpr const char* GREEN = "#10B981";
inline constexpr const char* SLATE = "#64748B";
inline constexpr const char* WHITE = "#FFFFFF";

// The favourites pseudo-module: U+2B50, one space, "Favoris" (no variation selector).
inline constexpr const char* FAV_KEY = "\u2B50 Favoris";

}  // namespace korvane
