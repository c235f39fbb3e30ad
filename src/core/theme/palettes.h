#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane {

// The ten colour themes. A palette is a record of named colour roles ("bg_main", "bg_panel",
// "bg_sidebar", "fg_text", "fg_muted", "accent", "success", "warning", "danger", "border", each
// "#RRGGBB") plus the optional decoration keys "gradient" (three stops), "logo" (two stops),
// "prestige", "on_accent" and "medina". The tables are fixed and never written.

// Theme identifier -> palette, in the order of the theme menu.
const Json& PALETTES();
// Theme identifier -> label of the theme menu, same keys in the same order.
const Json& THEME_LABELS();
// The themes with dark backgrounds and light text.
const std::set<std::string>& DARK_THEMES();
// Former theme identifier -> the theme that replaces it.
const std::map<std::string, std::string>& REMOVED_THEMES();

inline constexpr const char* DEFAULT_THEME = "clair";

// The theme a configured identifier opens: itself when it exists, its replacement when it was
// removed, else the default theme.
std::string checked_theme_name(std::string_view configured);

// Mixes two "#RRGGBB" colours: the share t of the way from color_a to color_b, each channel
// truncated toward zero, written in upper case. Leading '#' are skipped and characters after the
// sixth digit ignored. Throws std::invalid_argument on a text that holds no three hex pairs.
std::string blend(std::string_view color_a, std::string_view color_b, double t);

}  // namespace korvane
