/*
 * Checks how each shortcut row's choice is read from the configuration and written back as a pair:
 * a display name under the "_name" key and the key sequence under the row's own key. Reading goes
 * through chosen_name, writing through store_choice, and the second test chains them over every
 * row on one shared config, so its later steps build on earlier ones.
 */
#include "core/tools/shortcuts.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// An unknown key throws, so a misspelt one fails the test. The returned reference needs rows that
// outlive the shortcut_rows() call.
const ShortcutRow& row(const std::string& key) {
  for (const auto& r : shortcut_rows())
    if (r.key == key) return r;
  throw std::logic_error(key);
}

TEST(ShortcutRows, SelectionComesFromTheStoredNameOnly) {
  struct Case {
    const char* key;
    Json config;
    const char* name;
  } cases[] = {
      {"shortcut", Json::object(), "Barre Espace (space)"},
      {"shortcut", {{"shortcut_name", "Touche 'r'"}, {"shortcut", "<space>"}}, "Touche 'r'"},
      {"shortcut",
       {{"shortcut_name", "Barre Espace (space)"}, {"shortcut", "<Return>"}},
       "Barre Espace (space)"},
      {"next_shortcut", {{"next_shortcut_name", "Ctrl + Z"}}, "Ctrl + N"},
      {"save_shortcut", {{"save_shortcut_name", 3}}, "Ctrl + Entrée"},
      {"srs_4", {{"srs_4_name", "Désactivé"}}, "Désactivé"},
      {"srs_2", Json::array(), "Touche '2'"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen_name(c.config, row(c.key)), c.name) << c.config.dump();
}

TEST(ShortcutRows, StoringWritesTheFourteenPairs) {
  // The pair disagrees on purpose: the name wins, so "<Return>" is rewritten to "<space>".
  Json config = {{"shortcut", "<Return>"}, {"shortcut_name", "Barre Espace (space)"}};
  for (const auto& r : shortcut_rows()) store_choice(config, r, chosen_name(config, r));
  EXPECT_EQ(config, Json::parse(R"j({"shortcut": "<space>", "shortcut_name": "Barre Espace (space)",
      "next_shortcut_name": "Ctrl + N", "next_shortcut": "<Control-n>",
      "save_shortcut_name": "Ctrl + Entrée", "save_shortcut": "<Control-Return>",
      "srs_1_name": "Touche '1'", "srs_1": "1", "srs_2_name": "Touche '2'", "srs_2": "2",
      "srs_3_name": "Touche '3'", "srs_3": "3", "srs_4_name": "Touche '4'", "srs_4": "4"})j"));
  for (const char* k : {"srs_1", "srs_2", "srs_3", "srs_4"}) store_choice(config, row(k), "Désactivé");
  store_choice(config, row("save_shortcut"), "Ctrl + S");
  // An unknown name ends as "Ctrl + N", both the default and the value already stored.
  store_choice(config, row("next_shortcut"), "n'existe pas");
  EXPECT_EQ(config["srs_3"], "None");
  EXPECT_EQ(config["save_shortcut"], "<Control-s>");
  EXPECT_EQ(config["next_shortcut_name"], "Ctrl + N");
  EXPECT_EQ(config["next_shortcut"], "<Control-n>");
}

}  // namespace
}  // namespace korvane
