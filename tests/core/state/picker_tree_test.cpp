/*
 * Checks the tree that a module picker shows and the rules for typing a new module name, against a
 * small in-memory state. Modules live in a flat map whose keys spell the path with " > ", and
 * picker::build turns that map into nested nodes. The outline helpers flatten the nodes into
 * indented text lines, so one vector comparison covers order, nesting, labels and keys together.
 * SetUp gives the tests the same starting modules, and a test that needs others makes its own
 * state. The last test feeds typed names to picker::check_new_name and compares the chosen key and
 * the title of the notice.
 */
#include "core/state/picker_tree.h"

#include <gtest/gtest.h>

#include "state_fixture.h"

namespace korvane::testing {
namespace {

using picker::Node;

// The tree as indented lines: "label" for an entry (with "-> key"), "[label]" for a submenu, "--".
void outline(const std::vector<Node>& nodes, std::vector<std::string>& out, const std::string& indent = "") {
  for (const Node& n : nodes) {
    if (n.kind == Node::Kind::Separator)
      out.push_back(indent + "--");
    else if (n.kind == Node::Kind::Menu) {
      // A submenu's key is not printed, so these tests say nothing about it.
      out.push_back(indent + "[" + n.label + "]");
      // Two more spaces per level let the expected text show the depth: an entry two submenus down
      // starts with four spaces.
      outline(n.children, out, indent + "  ");
    } else {
      // The " +" tells an entry that creates a module from one that picks it, since both can carry
      // the same key. At the top level the creating entry has an empty key, so its line ends with
      // "-> " and a trailing space.
      out.push_back(indent + n.label + (n.action == Node::Action::NewModule ? " +" : "") + " -> " + n.key);
    }
  }
}
// Starts the recursion with an empty list and no indent. The call with two arguments selects the
// overload above, not this one.
std::vector<std::string> outline(const std::vector<Node>& nodes) {
  std::vector<std::string> out;
  outline(nodes, out);
  return out;
}

class PickerTreeTest : public StateTest {
 protected:
  void SetUp() override {
    // The order of these insertions matters, as the expected outlines list modules of one level in
    // the order they were stored. The counts are a module's own cards: "Anatomie" shows 12, not
    // the 18 of its whole branch.
    st = make();
    st->data["Anatomie"] = cards(12);
    st->data["Anatomie > Cœur"] = cards(2);
    st->data["Anatomie > Cœur > Valves"] = cards(1);
    st->data["Anatomie > Os"] = cards(3);
    st->data["Bio & Co"] = cards(1);
    st->data["Pack"] = cards(4);
    st->data["Pack > Sub"] = cards(1);
    st->pack_modules["Pack"] = "p1";
    st->pack_modules["Pack > Sub"] = "p1";
  }
  std::unique_ptr<AppState> st;
};

TEST_F(PickerTreeTest, ListsModulesLevelByLevelWithCountsAndMarks) {
  picker::Options opt;
  // Choosing a nested module marks the submenus on the way to it too, so "Anatomie" and "Cœur" get
  // the dot as well as "Valves".
  opt.current = "Anatomie > Cœur > Valves";
  // The pack modules are missing here because the default options leave them out. The separator
  // comes first even with no top entries above it.
  EXPECT_EQ(outline(picker::build(*st, opt)), (std::vector<std::string>{
                                                  "--",
                                                  "[●  Anatomie]",
                                                  "  📥  Ranger ici  (12) -> Anatomie",
                                                  "  --",
                                                  "  [●  Cœur]",
                                                  "    📥  Ranger ici  (2) -> Anatomie > Cœur",
                                                  "    --",
                                                  "    ●  Valves  (1) -> Anatomie > Cœur > Valves",
                                                  "  Os  (3) -> Anatomie > Os",
                                                  "Bio & Co  (1) -> Bio & Co",
                                              }));
}

TEST_F(PickerTreeTest, NewNamesPacksTopEntriesAndFolders) {
  // The fields are the folder's name, its modules, its parent folder and its kind.
  store_folders(*st, {{"Sciences", {"Bio & Co"}, std::nullopt, "modules"},
                      {"Vide", {"Pack"}, std::nullopt, "modules"},
                      {"Orphelin", {"Anatomie"}, std::string("Disparu"), "modules"}});
  // A folder inside a module groups sub-modules. "Os" therefore moves under "Durs", which comes
  // before "Cœur" although "Cœur" was stored first.
  store_module_folders(*st, "Anatomie", {{"Durs", {"Anatomie > Os"}}});
  picker::Options opt;
  // With creation allowed, even a module without sub-modules becomes a submenu, because it must
  // offer both filing here and adding a sub-module.
  opt.allow_new = true;
  opt.include_packs = false;
  opt.top = {{"⭐ Favoris", "⭐ Favoris"}};
  opt.current = "⭐ Favoris";
  // A suffix that is not empty takes the place of the count, giving "Ranger ici !" for "Bio & Co".
  // An empty one leaves the count, as in "(12)" for "Anatomie".
  opt.suffix = [](const std::string& m) { return m == "Bio & Co" ? std::string(" !") : std::string(); };
  EXPECT_EQ(outline(picker::build(*st, opt)),
            (std::vector<std::string>{
                "●  ⭐ Favoris -> ⭐ Favoris",
                "--",
                "➕  Nouveau module… + -> ",
                "--",
                "[📁 Sciences]",
                "  [Bio & Co]",
                "    📥  Ranger ici ! -> Bio & Co",
                "    ➕  Nouveau sous-module ici… + -> Bio & Co",
                "    --",
                // "Vide" holds only a pack module: not shown; a folder whose parent is gone is at the top
                "[📁 Orphelin]",
                "  [Anatomie]",
                "    📥  Ranger ici  (12) -> Anatomie",
                "    ➕  Nouveau sous-module ici… + -> Anatomie",
                "    --",
                "    [🗂️ Durs]",
                "      [Os]",
                "        📥  Ranger ici  (3) -> Anatomie > Os",
                "        ➕  Nouveau sous-module ici… + -> Anatomie > Os",
                "        --",
                "    [Cœur]",
                "      📥  Ranger ici  (2) -> Anatomie > Cœur",
                "      ➕  Nouveau sous-module ici… + -> Anatomie > Cœur",
                "      --",
                "      [Valves]",
                "        📥  Ranger ici  (1) -> Anatomie > Cœur > Valves",
                "        ➕  Nouveau sous-module ici… + -> Anatomie > Cœur > Valves",
                "        --",
                "--",
            }));
  // Resetting drops the top entry, the suffix and creation, so "Sub" is a plain entry with its
  // count again.
  opt = {};
  opt.include_packs = true;
  const std::vector<std::string> with_packs = outline(picker::build(*st, opt));
  // The two leading spaces show that "Pack" sits inside a folder: "Vide" appears once its only
  // module may be listed.
  EXPECT_NE(std::find(with_packs.begin(), with_packs.end(), "  [📦 Pack]"), with_packs.end());
  EXPECT_NE(std::find(with_packs.begin(), with_packs.end(), "    Sub  (1) -> Pack > Sub"), with_packs.end());
}

TEST_F(PickerTreeTest, LevelsWithoutCardsOfTheirOwnLeadToTheirSubModules) {
  // What an import by decks leaves: "Médecine" and "Médecine > Anatomie" exist only through the
  // modules below them, and sit where their first sub-module stands.
  st = make();
  st->data["Physio"] = cards(1);
  st->data["Médecine > Anatomie > Cœur"] = cards(8);
  st->data["Médecine > Pharmaco"] = cards(2);
  st->data["Pack > Sub"] = cards(1);
  // Only the sub-module is marked as a pack. The first outline must then show no "Pack" level
  // either, since nothing visible stands below it.
  st->pack_modules["Pack > Sub"] = "p1";
  picker::Options opt;
  opt.current = "Médecine > Anatomie > Cœur";
  EXPECT_EQ(outline(picker::build(*st, opt)), (std::vector<std::string>{
                                                  "--",
                                                  "Physio  (1) -> Physio",
                                                  "[●  Médecine]",
                                                  "  📥  Ranger ici  (0) -> Médecine",
                                                  "  --",
                                                  "  [●  Anatomie]",
                                                  "    📥  Ranger ici  (0) -> Médecine > Anatomie",
                                                  "    --",
                                                  "    ●  Cœur  (8) -> Médecine > Anatomie > Cœur",
                                                  "  Pharmaco  (2) -> Médecine > Pharmaco",
                                              }));
  opt = {};
  opt.include_packs = true;
  const std::vector<std::string> with_packs = outline(picker::build(*st, opt));
  // The indent shows that a level was made for "Pack", which has no entry of its own in the data.
  EXPECT_NE(std::find(with_packs.begin(), with_packs.end(), "  Sub  (1) -> Pack > Sub"), with_packs.end());
}

TEST_F(PickerTreeTest, NewNameChecks) {
  // An empty parent means the top level, and an empty notice_title means that no notice is
  // expected.
  struct Case {
    std::string parent, answer;
    bool packs;
    std::optional<std::string> chosen;
    std::string notice_title;
  };
  // Outer spaces are trimmed before the parent path is put in front. A blank answer chooses
  // nothing and gives no notice, while a name containing ">" is refused with one. An existing
  // visible module is both chosen and announced.
  const std::vector<Case> cases = {
      {"", "  Pharmaco ", false, "Pharmaco", ""},
      {"Anatomie", " Muscles  ", false, "Anatomie > Muscles", ""},
      {"", "   ", false, std::nullopt, ""},
      {"", "A > B", false, std::nullopt, "Nom invalide"},
      {"", "a>b", false, std::nullopt, "Nom invalide"},
      {"", "Anatomie", false, "Anatomie", "Déjà existant"},
      // the favourites are no module, and a hidden pack module is never chosen by name
      {"", "⭐ Favoris", false, std::nullopt, "Nom invalide"},
      {"", "Pack", false, std::nullopt, "Nom invalide"},
      {"Pack", "Sub", false, std::nullopt, "Nom invalide"},
      {"", "Pack", true, "Pack", "Déjà existant"},
  };
  for (const Case& c : cases) {
    const picker::NameOutcome out = picker::check_new_name(*st, c.parent, c.answer, c.packs);
    EXPECT_EQ(out.chosen, c.chosen) << c.answer;
    // A missing notice is read as an empty title, so one comparison covers both its absence and
    // its text.
    EXPECT_EQ(out.notice ? out.notice->first : "", c.notice_title) << c.answer;
  }
  EXPECT_EQ(picker::check_new_name(*st, "", "Anatomie", false).notice->second,
            "« Anatomie » existe déjà\u00a0: il est choisi.");
}

}  // namespace
}  // namespace korvane::testing
