#pragma once

// The keys the student may choose for the seven everyday actions: for each, the configuration
// keys of the binding and of its display name, the offered choices and the default.

#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

struct ShortcutRow {
  std::string label;
  std::string key;       // configuration key of the binding text ("<space>", "a", "None")
  std::string name_key;  // configuration key of its display name
  std::vector<std::pair<std::string, std::string>> choices;  // display name -> binding, in order
  std::string default_name;
};

// The rows in window order; the grade rows come after the first three, under their own heading.
const std::vector<ShortcutRow>& shortcut_rows();
inline constexpr size_t FIRST_GRADE_ROW = 3;

// The display name the row shows: the stored one when it is among the choices, else the default.
std::string chosen_name(const Json& config, const ShortcutRow& row);
// Stores the display name and the binding it stands for (an unknown name stands for the default).
void store_choice(Json& config, const ShortcutRow& row, const std::string& name);

}  // namespace korvane
