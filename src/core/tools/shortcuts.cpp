/*
 * Holds the fixed table of choosable keys and carries a choice between it and the configuration
 * object. Reading takes the stored display name, looks it up in the row's choices and falls back
 * to the row's default. Writing runs the same lookup, then stores the name and its binding
 * together so that the two stay in step. The table is built on first use and shared read-only
 * afterwards.
 */
#include "core/tools/shortcuts.h"

#include <algorithm>

namespace korvane {

namespace {

using Choices = std::vector<std::pair<std::string, std::string>>;

const Choices& grade_choices() {
  static const Choices c = {{"Touche '1'", "1"},
                            {"Touche '2'", "2"},
                            {"Touche '3'", "3"},
                            {"Touche '4'", "4"},
                            {"Désactivé", "None"}};
  return c;
}

// The match is exact, letter case and accents included. The pointer aims into row.choices, so it
// holds only while that row lives unchanged.
const std::string* find_binding(const ShortcutRow& row, const std::string& name) {
  auto it =
      std::find_if(row.choices.begin(), row.choices.end(), [&](const auto& c) { return c.first == name; });
  return it == row.choices.end() ? nullptr : &it->second;
}

}  // namespace

// Each default_name must equal one of its row's choices letter for letter: store_choice looks the
// default up and dereferences the result without a further test.
const std::vector<ShortcutRow>& shortcut_rows() {
  static const std::vector<ShortcutRow> rows = {
      {"Touche pour afficher la réponse\u00a0:",
       "shortcut",
       "shortcut_name",
       {{"Barre Espace (space)", "<space>"},
        {"Touche Entrée (Return)", "<Return>"},
        {"Touche Entrée pavé num (KP_Enter)", "<KP_Enter>"},
        {"Touche 'a'", "a"},
        {"Touche 'r'", "r"}},
       "Barre Espace (space)"},
      {"Raccourci pour Carte suivante\u00a0:",
       "next_shortcut",
       "next_shortcut_name",
       {{"Ctrl + N", "<Control-n>"}, {"Ctrl + Flèche Droite", "<Control-Right>"}},
       "Ctrl + N"},
      {"Raccourci pour Enregistrer une fiche\u00a0:",
       "save_shortcut",
       "save_shortcut_name",
       {{"Ctrl + Entrée", "<Control-Return>"}, {"Ctrl + S", "<Control-s>"}},
       "Ctrl + Entrée"},
      {"Raccourci [1] À revoir\u00a0:", "srs_1", "srs_1_name", grade_choices(), "Touche '1'"},
      {"Raccourci [2] Assez bien\u00a0:", "srs_2", "srs_2_name", grade_choices(), "Touche '2'"},
      {"Raccourci [3] Bien\u00a0:", "srs_3", "srs_3_name", grade_choices(), "Touche '3'"},
      {"Raccourci [4] Facile\u00a0:", "srs_4", "srs_4_name", grade_choices(), "Touche '4'"},
  };
  return rows;
}

std::string chosen_name(const Json& config, const ShortcutRow& row) {
  if (config.is_object()) {
    auto it = config.find(row.name_key);
    // The type is tested before get, which throws on a value that is not text.
    if (it != config.end() && it->is_string() && find_binding(row, it->get<std::string>()))
      return it->get<std::string>();
  }
  return row.default_name;
}

void store_choice(Json& config, const ShortcutRow& row, const std::string& name) {
  const std::string* binding = find_binding(row, name);
  const std::string& chosen = binding ? name : row.default_name;
  if (!binding) binding = find_binding(row, chosen);
  // A config of another type, such as null or a list, is replaced whole; a list cannot be indexed
  // by a text key.
  if (!config.is_object()) config = Json::object();
  config[row.name_key] = chosen;
  config[row.key] = *binding;
}

}  // namespace korvane
