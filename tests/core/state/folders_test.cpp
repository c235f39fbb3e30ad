/*
 * Exercises the folder records kept under config["folders"], as seen through state->folders().
 * Each test starts from a fresh state, fills the list as raw JSON or with store_folders, then
 * reads it back through list() and the queries or from config_app.json. Reading repairs what is
 * stored, so raw JSON shows the repairs, while records built by root() and inside() give the
 * expected result. The last test adds folders supplied by packs, which all_folders() merges in
 * after the stored ones.
 */
#include <gtest/gtest.h>

#include "core/state/folder_keys.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

using FoldersTest = StateTest;

// FolderRecord is filled by position: name, modules, parent, section. A root has no parent and may
// carry a section.
FolderRecord root(std::string name, Names modules = {}, std::optional<std::string> section = {}) {
  return {std::move(name), std::move(modules), std::nullopt, std::move(section)};
}
// A nested record carries no section of its own here; folder_section finds it through the root.
FolderRecord inside(std::string name, std::string parent, Names modules = {}) {
  return {std::move(name), std::move(modules), std::move(parent), std::nullopt};
}
Names names_of(const std::vector<FolderRecord>& list) {
  Names out;
  for (const auto& r : list) out.push_back(r.name);
  return out;
}

TEST_F(FoldersTest, StoredListIsCleaned) {
  auto state = make();
  EXPECT_TRUE(state->folders().list().empty());
  EXPECT_FALSE(state->folders().folder_of("A"));
  EXPECT_FALSE(state->folders().folder_section("X"));
  // "Cours" is trimmed, loses the non-text modules 3 and null but keeps "", and its blank parent
  // counts as none. Its section "Modules" is dropped because only the exact "modules" is kept.
  // "Soi" names itself as parent and "Orphelin" names no existing folder, so both become roots.
  // Entries that are no object, or whose name is blank or absent, vanish.
  state->config["folders"] = Json::parse(R"([
    {"name":"  Cours  ","modules":["A",3,null,""],"parent":"   ","section":"Modules"},
    "texte", 12, {"name":"   "}, {"modules":["B"]},
    {"name":"Soi","parent":"Soi","section":"modules","extra":1},
    {"name":"Orphelin","parent":"Personne"}
  ])");
  EXPECT_EQ(
      state->folders().list(),
      (std::vector<FolderRecord>{root("Cours", {"A", ""}), root("Soi", {}, "modules"), root("Orphelin")}));
}

TEST_F(FoldersTest, CyclesBreakAtTheirFirstFolder) {
  auto state = make();
  // A loop is cut by dropping the parent of its earliest record: A becomes a root, and B can then
  // stay inside A.
  state->config["folders"] = Json::parse(R"([{"name":"A","parent":"B"},{"name":"B","parent":"A"}])");
  EXPECT_EQ(state->folders().list(), (std::vector<FolderRecord>{root("A"), inside("B", "A")}));
  // C is not on the loop but its chain runs into it (C, A, B, A), so C, read first, loses its
  // parent too. A is cut next, which leaves B a sound chain.
  state->config["folders"] =
      Json::parse(R"([{"name":"C","parent":"A"},{"name":"A","parent":"B"},{"name":"B","parent":"A"}])");
  EXPECT_EQ(state->folders().list(), (std::vector<FolderRecord>{root("C"), root("A"), inside("B", "A")}));
}

TEST_F(FoldersTest, NestingQueries) {
  auto state = make();
  store_folders(*state, {root("A", {}, "modules"), inside("B", "A"), inside("C", "A", {"Cardio"}),
                         inside("D", "B"), inside("E", "C"), root("A2"), root("A2", {}, "modules")});
  // Direct children come first, then the children of the last one: B and C, then E from C, then D
  // from B. This is neither plain breadth-first nor depth-first order.
  EXPECT_EQ(state->folders().folder_descendants("A"), (Names{"B", "C", "E", "D"}));
  EXPECT_TRUE(state->folders().folder_descendants("E").empty());
  EXPECT_EQ(state->folders().folder_section("E"), "modules");  // from its root folder
  EXPECT_EQ(state->folders().folder_of("Cardio"), "C");
  EXPECT_EQ(state->folders().folder_parent("D"), "B");
  // Two records of one name: the parent of the first, the section of the later.
  EXPECT_EQ(state->folders().folder_section("A2"), "modules");
  // Records sharing a name are not merged on reading: both "A2" entries count.
  EXPECT_EQ(state->folders().list().size(), 7u);
}

TEST_F(FoldersTest, CreatingNestingAndMoving) {
  auto state = make();
  // An unknown parent does not refuse the folder; it is created at the top level, as the null
  // parent in the saved file shows.
  EXPECT_TRUE(state->folders().add_folder("  Cardio ", nullptr, "Personne"));
  EXPECT_FALSE(state->folders().add_folder("Cardio"));
  EXPECT_FALSE(state->folders().add_folder("   "));
  // Names are compared with case, so "cardio" may exist beside, and even inside, "Cardio".
  EXPECT_TRUE(state->folders().add_folder("cardio", nullptr, "Cardio", "modules"));
  EXPECT_EQ(read_json("config_app.json")["folders"],
            Json::parse(R"([{"name":"Cardio","modules":[],"parent":null,"section":null},
                            {"name":"cardio","modules":[],"parent":"Cardio","section":"modules"}])"));

  EXPECT_FALSE(state->folders().set_folder_parent("Cardio", "Cardio"));
  EXPECT_FALSE(state->folders().set_folder_parent("Cardio", "cardio"));  // one of its sub-folders
  // An empty parent name means the top level.
  EXPECT_TRUE(state->folders().set_folder_parent("cardio", ""));
  EXPECT_FALSE(state->folders().folder_parent("cardio"));

  store_folders(*state, {root("R1", {}, "modules"), root("R2"), root("R3", {}, "modules")});
  // A step counts only siblings of the same section. R3 passes over R2, which has none, and trades
  // places with R1, while R2 keeps its index.
  EXPECT_TRUE(state->folders().move_folder_step("R3", -1));
  EXPECT_EQ(names_of(state->folders().list()), (Names{"R3", "R2", "R1"}));
  // R1 is now the last of its section, so there is nothing to trade with.
  EXPECT_FALSE(state->folders().move_folder_step("R1", +1));
  EXPECT_FALSE(state->folders().move_folder_step("Personne", +1));

  store_folders(*state, {root("F", {"A"}), root("G", {"X"}), inside("N", "F")});
  // Filing takes "A" out of F, since a module sits in one folder at a time; the empty name is
  // skipped.
  state->folders().set_modules_folder({"A", "", "B"}, "G");
  EXPECT_EQ(state->folders().list()[0].modules, Names{});
  EXPECT_EQ(state->folders().list()[1].modules, (Names{"X", "A", "B"}));
  // Filing a module again in its own folder moves it to the end: X, A, B becomes A, B, X.
  state->folders().set_folder("X", "G");
  EXPECT_EQ(state->folders().list()[1].modules, (Names{"A", "B", "X"}));
  state->folders().set_folder("A", std::nullopt);
  EXPECT_FALSE(state->folders().folder_of("A"));

  // Giving a nested folder a section also lifts it out of its parent, so N becomes a root.
  state->folders().set_folder_section("N", "modules");
  EXPECT_EQ(state->folders().list()[2], root("N", {}, "modules"));
}

TEST_F(FoldersTest, RenameCarriesTheNameEverywhere) {
  auto state = make();
  store_folders(*state, {root("F", {"A"}), inside("S", "F"), inside("T", "S"), root("Autre")});
  // The key of F appears twice on purpose: the rename replaces the first occurrence and leaves the
  // second.
  state->config["expanded_modules"] = {folder_key("F"), "A", folder_key("F")};
  state->config["srs_off"] = {{"folders", {"F", "F2"}}};

  // With the file gone, its return would reveal a save, so the check below proves that refusals
  // write nothing.
  remove("config_app.json");
  for (const char* refused : {"F", "  ", "Autre"})
    EXPECT_FALSE(state->folders().rename_folder("F", refused)) << refused;
  EXPECT_FALSE(exists("config_app.json"));

  EXPECT_TRUE(state->folders().rename_folder("F", "  G "));
  auto list = state->folders().list();
  EXPECT_EQ(list[0], root("G", {"A"}));
  EXPECT_EQ(list[1], inside("S", "G"));
  // T names S as its parent, not F, so the rename leaves it alone.
  EXPECT_EQ(list[2], inside("T", "S"));
  EXPECT_EQ(state->config["expanded_modules"], Json({folder_key("G"), "A", folder_key("F")}));
  EXPECT_EQ(read_json("config_app.json")["srs_off"]["folders"], Json({"G", "F2"}));
}

TEST_F(FoldersTest, DeletingMovesContentUpOneLevel) {
  auto state = make();
  store_folders(*state, {root("R", {"A", "B"}, "modules"), inside("X", "R", {"C"}), root("P", {"P1"}),
                         inside("N", "P", {"D", "E"}), inside("NN", "N")});
  state->config["srs_off"] = {{"folders", {"R"}}};
  // R is a root, so its modules A and B end up in no folder, and X becomes a root that takes over
  // the section "modules".
  state->folders().delete_folder("R");
  // N has a parent, so D and E are appended to P after P1, and NN now hangs from P.
  state->folders().delete_folder("N");
  state->folders().delete_folder("Personne");
  EXPECT_EQ(state->folders().list(),
            (std::vector<FolderRecord>{root("X", {"C"}, "modules"), root("P", {"P1", "D", "E"}),
                                       inside("NN", "P")}));
  // Deleting does not touch srs_off, unlike a rename, which rewrites the name there.
  EXPECT_EQ(state->config["srs_off"]["folders"], Json({"R"}));
}

TEST_F(FoldersTest, PackFoldersFollowTheStudentsOwn) {
  auto state = make();
  store_folders(*state, {root("Cardio", {"A"})});
  // Only packs whose etat is "installe" contribute, so "Conflit" is absent. The student's "Cardio"
  // hides that of p1, and the first "Atlas" wins over the one in p2. The text entry ends the
  // reading of its list: "Neuro" comes before it and shows, "Après" comes after it and does not.
  state->pack_status = [] {
    return Json::parse(R"({
      "p0": {"etat": "conflit", "manifest": {"dossiers": [{"name": "Conflit", "modules": ["Z"]}]}},
      "p1": {"etat": "installe", "manifest": {"dossiers": [
         {"name": "Cardio", "modules": ["X"]}, {"name": ""}, {"name": "Atlas", "modules": ["Atlas > Os"], "parent": "Nulle part"}]}},
      "p2": {"etat": "installe", "manifest": {"dossiers": [{"name": "Atlas"}, {"name": "Neuro"}, "pas un dossier", {"name": "Après"}]}}
    })");
  };
  auto all = state->folders().all_folders();
  ASSERT_EQ(names_of(all), (Names{"Cardio", "Atlas", "Neuro"}));
  EXPECT_EQ(all[0].modules, Names{"A"});
  // A parent that names no folder is dropped, as it is for the student's own folders.
  EXPECT_EQ(all[1], (FolderRecord{"Atlas", {"Atlas > Os"}, std::nullopt, std::nullopt}));
  EXPECT_EQ(state->folders().list().size(), 1u);  // pack folders are never stored

  // Only the student's own folders can block a rename; a name used by a pack is free to take.
  EXPECT_TRUE(state->folders().rename_folder("Cardio", "Neuro"));
  // The student's folder took the pack's name: that pack folder is left out, and the pack's
  // "Cardio" is free to show.
  EXPECT_EQ(names_of(state->folders().all_folders()), (Names{"Neuro", "Cardio", "Atlas"}));
}

}  // namespace
}  // namespace korvane::testing
