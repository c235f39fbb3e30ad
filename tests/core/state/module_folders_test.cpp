/*
 * Exercises the folders that group the direct sub-modules of one module, kept under
 * config["module_folders"] by parent name. Reading through module_folders() checks the stored
 * names against state->data, so a test can change either side and watch the other. For that reason
 * some checks look at the cleaned view and others at the raw stored JSON. Where a module is
 * renamed or moved, the collection is changed first and rename_module_folders then carries the
 * folders along.
 */
#include <gtest/gtest.h>

#include "state_fixture.h"

namespace korvane::testing {
namespace {

// The modules cover the cases that matter: children and a grandchild of "A", a "B" under another
// parent, and "Anatomie 2", which begins like "Anatomie" without being inside it.
class WithModules : public StateTest {
 protected:
  std::unique_ptr<AppState> state;
  void SetUp() override {
    state = make();
    for (const char* m :
         {"A", "A > B", "A > C", "A > D", "A > B > C", "X > B", "Anatomie", "Anatomie > Cœur", "Anatomie 2"})
      state->data.set(m, make_fiche_list());
  }
  // The raw value, before any filtering; null as long as nothing has been written under the key.
  Json stored() const { return state->config.value("module_folders", Json()); }
};

TEST_F(WithModules, NoFoldersYet) {
  EXPECT_TRUE(state->folders().module_folders("A").empty());
  EXPECT_FALSE(state->folders().module_folder_of("A > B"));
  // True means the new name is acceptable, not that a folder was found: "Rien" does not exist, yet
  // an empty object is stored and the file is written.
  EXPECT_TRUE(state->folders().rename_module_folder("A", "Rien", "Autre"));
  EXPECT_EQ(stored(), Json::object());
  EXPECT_TRUE(exists("config_app.json"));
}

TEST_F(WithModules, AddingAndRenamingCheckNames) {
  // The name is trimmed on reading, and only "A > B" stays: "X > B" belongs to another parent and
  // "A > Absent" is not in the collection.
  state->config["module_folders"] = {
      {"A", {{{"name", "  Cours 1 "}, {"modules", {"A > B", "X > B", "A > Absent"}}}}}};
  EXPECT_EQ(state->folders().module_folders("A"), (std::vector<ModuleFolder>{{"Cours 1", {"A > B"}}}));
  EXPECT_FALSE(state->folders().add_module_folder("A", " Cours 1"));
  EXPECT_FALSE(state->folders().add_module_folder("A", "  "));
  EXPECT_TRUE(state->folders().add_module_folder("A", "cours 1"));
  // Names need to be unique only within one parent, so "Anatomie" may have its own "Cours 1".
  EXPECT_TRUE(state->folders().add_module_folder("Anatomie", "Cours 1"));
  EXPECT_EQ(state->folders().module_folders("A").back(), (ModuleFolder{"cours 1", {}}));

  // The current name counts as taken, so renaming a folder to itself is refused.
  EXPECT_FALSE(state->folders().rename_module_folder("A", "cours 1", "cours 1"));
  EXPECT_FALSE(state->folders().rename_module_folder("A", "cours 1", " "));
  EXPECT_TRUE(state->folders().rename_module_folder("A", "cours 1", " Cours 2 "));
  // Saving writes the cleaned list: the padded name and the two stray modules are gone from the
  // stored JSON as well.
  EXPECT_EQ(stored()["A"],
            Json::parse(R"([{"name":"Cours 1","modules":["A > B"]},{"name":"Cours 2","modules":[]}])"));
}

TEST_F(WithModules, FilingMovingAndDeleting) {
  for (const char* f : {"F1", "F2", "F3"}) state->folders().add_module_folder("A", f);
  state->folders().set_module_folder({"A > B"}, "A", "F1");
  state->folders().set_module_folder({"A > C"}, "A", "F2");
  // The grandchild "A > B > C" and the foreign "X > B" are skipped, as only direct sub-modules of
  // A can be filed. The others leave F1 and F2 and keep the order given here.
  state->folders().set_module_folder({"A > C", "A > B", "A > B > C", "X > B"}, "A", "F3");
  auto list = state->folders().module_folders("A");
  EXPECT_TRUE(list[0].modules.empty());
  EXPECT_TRUE(list[1].modules.empty());
  EXPECT_EQ(list[2].modules, (Names{"A > C", "A > B"}));
  EXPECT_EQ(state->folders().module_folder_of("A > C"), "F3");
  EXPECT_FALSE(state->folders().module_folder_of("A"));

  // From C, B, adding D gives C, B, D; filing C again then moves it to the end, giving B, D, C.
  state->folders().set_module_folder({"A > D"}, "A", "F3");
  state->folders().set_module_folder({"A > C"}, "A", "F3");
  EXPECT_EQ(state->folders().module_folders("A")[2].modules, (Names{"A > B", "A > D", "A > C"}));
  state->folders().set_module_folder({"A > D"}, "A", std::nullopt);
  EXPECT_FALSE(state->folders().module_folder_of("A > D"));

  EXPECT_FALSE(state->folders().move_module_folder_step("A", "F1", -1));
  EXPECT_FALSE(state->folders().move_module_folder_step("A", "F3", +1));
  EXPECT_FALSE(state->folders().move_module_folder_step("A", "Rien", +1));
  EXPECT_TRUE(state->folders().move_module_folder_step("A", "F1", +1));
  auto names = [&] {
    Names out;
    for (const auto& f : state->folders().module_folders("A")) out.push_back(f.name);
    return out;
  };
  EXPECT_EQ(names(), (Names{"F2", "F1", "F3"}));

  // A deleted sub-module disappears from its folder.
  state->data.erase("A > B");
  EXPECT_EQ(state->folders().module_folders("A")[2].modules, (Names{"A > C"}));

  // Once its last folder is deleted, the parent's key is removed too. The modules that were filed
  // stay in the collection.
  for (const char* f : {"F1", "F2", "F3"}) state->folders().delete_module_folder("A", f);
  EXPECT_FALSE(stored().contains("A"));
  EXPECT_TRUE(state->data.contains("A > C"));
}

TEST_F(WithModules, FoldersFollowRenamesAndMoves) {
  state->folders().add_module_folder("Anatomie", "Cours 1");
  state->folders().set_module_folder({"Anatomie > Cœur"}, "Anatomie", "Cours 1");
  state->folders().add_module_folder("Anatomie > Cœur", "Valves");
  state->folders().add_module_folder("Anatomie 2", "Autre");
  // Only the configuration changes here, so the raw JSON is compared: the collection still has the
  // old names, and a filtered read would drop the renamed sub-module. Both the keys and the filed
  // names are rewritten, and "Anatomie 2" is spared because a match needs the whole name or the
  // separator after it.
  state->folders().rename_module_folders("Anatomie", "Anatomie générale");
  EXPECT_EQ(stored(), Json::parse(R"({
      "Anatomie générale":[{"name":"Cours 1","modules":["Anatomie générale > Cœur"]}],
      "Anatomie générale > Cœur":[{"name":"Valves","modules":[]}],
      "Anatomie 2":[{"name":"Autre","modules":[]}]})"));

  // A filed sub-module renamed without folders of its own stays in its folder.
  state->folders().add_module_folder("A", "Cours 1");
  state->folders().set_module_folder({"A > B"}, "A", "Cours 1");
  state->data.erase("A > B");
  state->data.set("A > Z", make_fiche_list());
  // The collection already holds "A > Z", so the filtered lookup below can find it under its new
  // name.
  state->folders().rename_module_folders("A > B", "A > Z");
  EXPECT_EQ(state->folders().module_folder_of("A > Z"), "Cours 1");

  // Moved under another parent, it leaves its former parent's folder.
  state->data.erase("A > Z");
  state->data.set("X > Z", make_fiche_list());
  state->folders().rename_module_folders("A > Z", "X > Z");
  // The stored list follows the new name even under the old parent; it is the reading that hides
  // it, since "X > Z" is no child of A.
  EXPECT_EQ(stored()["A"][0]["modules"], Json({"X > Z"}));
  EXPECT_TRUE(state->folders().module_folders("A")[0].modules.empty());

  // Nothing concerned: nothing saved.
  remove("config_app.json");
  state->folders().rename_module_folders("A > D", "A > E");
  EXPECT_FALSE(exists("config_app.json"));
}

}  // namespace
}  // namespace korvane::testing
