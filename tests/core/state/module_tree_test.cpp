#include "core/state/module_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/error.h"

namespace korvane {
namespace {

using Names = std::vector<std::string>;

// Each module gets one card holding its own name, so a test can tell which list went where.
ModuleCollection collection(const Names& keys) {
  ModuleCollection data;
  for (const auto& k : keys) data.set(k, make_fiche_list({make_fiche({{"question", k}})}));
  return data;
}

std::string refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(ModuleNames, PartsOfAName) {
  struct Case {
    std::string name, parent, leaf;
    int depth;
  };
  for (const Case& c : std::vector<Case>{{"Anatomie", "", "Anatomie", 0},
                                         {"Anatomie > Cœur > Valves", "Anatomie > Cœur", "Valves", 2},
                                         {"P > > b", "P >", "b", 1},
                                         {"a>b", "", "a>b", 0}}) {
    EXPECT_EQ(parent_of(c.name), c.parent) << c.name;
    EXPECT_EQ(leaf_of(c.name), c.leaf) << c.name;
    EXPECT_EQ(depth_of(c.name), c.depth) << c.name;
  }
}

TEST(ModuleNames, Inside) {
  EXPECT_TRUE(is_inside("Anatomie", "Anatomie"));
  EXPECT_TRUE(is_inside("Anatomie > Cœur", "Anatomie"));
  EXPECT_TRUE(is_inside("Anatomie > Cœur > Valves", "Anatomie"));
  EXPECT_FALSE(is_inside("Anatomie2", "Anatomie"));
  EXPECT_FALSE(is_inside("Anatomie", "Anatomie > Cœur"));
  EXPECT_FALSE(is_inside("Anatomie", ""));
  EXPECT_FALSE(is_inside("Anatomie >", "Anatomie"));
}

TEST(ModuleNames, RefusedWhenASegmentIsEmpty) {
  for (const char* bad : {"", " > x", "x > ", "a >  > b", " > "})
    EXPECT_EQ(refusal([&] { check_module_name(bad); }), "Nom invalide (le séparateur ' > ' est réservé).")
        << '"' << bad << '"';
  for (const char* good : {"Anatomie", "Anatomie > Cœur", "a>b", "a >b", "P > > b"})
    EXPECT_EQ(refusal([&] { check_module_name(good); }), "") << good;
}

TEST(ModuleTree, ParentTakesThePlaceOfItsFirstSubModule) {
  ModuleCollection data = collection({"Physio", "Anatomie > Cœur", "Anatomie"});
  ChildrenMap children = _children_map(data);
  EXPECT_EQ(children.size(), 2u);
  EXPECT_EQ(children[""], (Names{"Physio", "Anatomie"}));
  EXPECT_EQ(children["Anatomie"], (Names{"Anatomie > Cœur"}));
  EXPECT_EQ(display_order(data), (Names{"Physio", "Anatomie", "Anatomie > Cœur"}));
}

TEST(ModuleTree, ImplicitParentHoldsAPlaceButGetsNoEntry) {
  ModuleCollection data = collection({"Anatomie > Cœur", "Physio"});
  EXPECT_EQ(_children_map(data)[""], (Names{"Anatomie", "Physio"}));
  ModuleCollection normal = normalize(data);
  EXPECT_EQ(normal.keys(), (Names{"Anatomie > Cœur", "Physio"}));
  EXPECT_EQ(subtree_keys(data, "Anatomie"), (Names{"Anatomie > Cœur"}));
}

TEST(ModuleTree, DeepTreeInDisplayOrder) {
  ModuleCollection data = collection({"B > y", "A", "B", "A > z > 1", "C", "A > w", "B > x", "A > z"});
  EXPECT_EQ(display_order(data), (Names{"B", "B > y", "B > x", "A", "A > z", "A > z > 1", "A > w", "C"}));
  // Already in display order: nothing moves.
  ModuleCollection normal = normalize(data);
  EXPECT_EQ(normalize(normal).keys(), normal.keys());
  EXPECT_EQ(subtree_keys(data, "A"), (Names{"A", "A > z > 1", "A > w", "A > z"}));
}

TEST(ModuleTree, EmptyCollection) {
  ModuleCollection data;
  EXPECT_TRUE(_children_map(data).empty());
  EXPECT_TRUE(display_order(data).empty());
  EXPECT_TRUE(normalize(data).empty());
}

TEST(ModuleTree, NormalizeSharesTheCardRecords) {
  ModuleCollection data = collection({"B", "A > x", "A"});
  ModuleCollection normal = normalize(data);
  (*data.get("A"))[0]->operator[]("answer") = "changée";
  EXPECT_EQ(normal.get("A"), data.get("A"));
  EXPECT_EQ((*normal.get("A"))[0]->value("answer", ""), "changée");
}

TEST(ModuleTree, OverlappingSeparatorsFileUnderTheFirstSegment) {
  ModuleCollection data = collection({"P > > b", "P"});
  EXPECT_EQ(_children_map(data)["P"], (Names{"P > > b"}));
  EXPECT_EQ(display_order(data), (Names{"P", "P > > b"}));
}

TEST(ModuleTree, WalkEndsOnNamesThatAreTheirOwnParent) {
  ModuleCollection data = collection({"A", "", " > x", " > ", "B > "});
  Names order = display_order(data);
  ASSERT_EQ(order.size(), data.size());
  Names sorted = order, keys = data.keys();
  std::sort(sorted.begin(), sorted.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(sorted, keys);
}

TEST(ModuleRename, RefusesBadLeaves) {
  ModuleCollection data = collection({"Anatomie", "Anatomie > Cœur", "Anatomie > Poumon"});
  for (const char* leaf : {"", "   ", "a > b", "  x >  > y "})
    EXPECT_EQ(refusal([&] { rename_module(data, "Anatomie > Cœur", leaf); }),
              "Nom invalide (le séparateur ' > ' est réservé).")
        << '"' << leaf << '"';
  EXPECT_EQ(refusal([&] { rename_module(data, "Anatomie > Cœur", "Poumon"); }),
            "Un module portant ce nom existe déjà.");
  for (const char* leaf : {"a>b", "a >b"})
    EXPECT_EQ(rename_module(data, "Anatomie > Cœur", leaf).second, std::string("Anatomie > ") + leaf);
}

TEST(ModuleRename, TrimsTheLeafAndKeepsPlaces) {
  ModuleCollection data =
      collection({"Anatomie", "Anatomie > Cœur", "Anatomie2", "Anatomie > Cœur > Valves"});
  auto [renamed, name] = rename_module(data, "Anatomie > Cœur", "  Valves\t");
  EXPECT_EQ(name, "Anatomie > Valves");
  EXPECT_EQ(renamed.keys(),
            (Names{"Anatomie", "Anatomie > Valves", "Anatomie2", "Anatomie > Valves > Valves"}));
  EXPECT_EQ(renamed.get("Anatomie > Valves"), data.get("Anatomie > Cœur"));

  auto [top, top_name] = rename_module(data, "Anatomie", "Anat");
  EXPECT_EQ(top_name, "Anat");
  EXPECT_EQ(top.keys(), (Names{"Anat", "Anat > Cœur", "Anatomie2", "Anat > Cœur > Valves"}));
  EXPECT_EQ(data.keys()[0], "Anatomie");  // the given collection is left alone
}

TEST(ModuleRename, SameLeafIsNoErrorAndOtherParentsDoNotClash) {
  ModuleCollection data = collection({"Anatomie > Cœur", "Cardio", "Cardio > Cœur", "Physio"});
  auto [same, name] = rename_module(data, "Cardio > Cœur", "Cœur");
  EXPECT_EQ(name, "Cardio > Cœur");
  EXPECT_EQ(same.keys(), data.keys());
  EXPECT_EQ(rename_module(data, "Physio", "Cœur").second, "Cœur");
}

TEST(ModuleRename, OntoAnImplicitParent) {
  ModuleCollection data =
      collection({"Anatomie", "Anatomie > Cardio", "Anatomie > Cœur > Valves", "Cardio > Cœur"});
  auto [renamed, name] = rename_module(data, "Anatomie > Cardio", "Cœur");
  EXPECT_EQ(name, "Anatomie > Cœur");
  EXPECT_EQ(_children_map(renamed)["Anatomie > Cœur"], (Names{"Anatomie > Cœur > Valves"}));
  // A move is no rename: its new name may not be an implicit parent whose sub-modules exist.
  EXPECT_EQ(refusal([&] { move_module(data, "Cardio > Cœur", "Anatomie"); }),
            "« Cœur » existe déjà à cet endroit.");
}

TEST(ModuleRename, RefusedWhenASubModuleWouldLandOnAnExistingOne) {
  // "Anat" is only an implicit parent, but "Anat > Cœur" exists: renaming "Anatomie" would put two
  // modules on one key and lose the cards of one of them.
  ModuleCollection data = collection({"Anatomie", "Anatomie > Cœur", "Anat > Cœur"});
  EXPECT_EQ(refusal([&] { rename_module(data, "Anatomie", "Anat"); }),
            "Un module portant ce nom existe déjà.");
  // An implicit old name renames its sub-modules all the same.
  ModuleCollection implicit = collection({"Anatomie > Cœur", "Physio"});
  EXPECT_EQ(rename_module(implicit, "Anatomie", "Anat").first.keys(), (Names{"Anat > Cœur", "Physio"}));
}

TEST(ModuleMove, Refusals) {
  ModuleCollection data = collection({"Anatomie", "Anatomie > Cœur", "Cardio > Cœur", "Cœur", "A > "});
  struct Case {
    std::string name, parent, message;
  };
  for (const Case& c : std::vector<Case>{
           {"Nephro", "", "Module introuvable."},
           {"Cardio", "", "Module introuvable."},
           {"Anatomie", "Anatomie",
            "Impossible de déplacer un module dans lui-même ou dans l'un de ses sous-modules."},
           {"Anatomie", "Anatomie > Cœur",
            "Impossible de déplacer un module dans lui-même ou dans l'un de ses sous-modules."},
           {"Cœur", "Cardio", "Le module de destination n'existe pas."},
           {"Cardio > Cœur", "", "« Cœur » existe déjà à cet endroit."},
           {"Cardio > Cœur", "Anatomie", "« Cœur » existe déjà à cet endroit."},
           {"A > ", "", "Nom invalide (le séparateur ' > ' est réservé)."},
       }) {
    EXPECT_EQ(refusal([&] { move_module(data, c.name, c.parent); }), c.message)
        << c.name << " -> " << c.parent;
  }
}

TEST(ModuleMove, ToTheTopLevelGoesLastWithItsSubModules) {
  ModuleCollection data = collection({"Cardio", "Cardio > Cœur", "Cardio > Cœur > Valves", "Physio"});
  auto [moved, name] = move_module(data, "Cardio > Cœur", "");
  EXPECT_EQ(name, "Cœur");
  EXPECT_EQ(moved.keys(), (Names{"Cardio", "Physio", "Cœur", "Cœur > Valves"}));
  EXPECT_EQ(moved.get("Cœur > Valves"), data.get("Cardio > Cœur > Valves"));
}

TEST(ModuleMove, UnderTheCurrentParentChangesNothing) {
  ModuleCollection data = collection({"Cardio", "Cardio > Cœur", "Cardio > Aorte", "Physio"});
  auto [same, name] = move_module(data, "Cardio > Cœur", "Cardio");
  EXPECT_EQ(name, "Cardio > Cœur");
  EXPECT_EQ(same.keys(), data.keys());
  auto [under, under_name] = move_module(data, "Physio", "Cardio");
  EXPECT_EQ(under_name, "Cardio > Physio");
  EXPECT_EQ(under.keys(), (Names{"Cardio", "Cardio > Cœur", "Cardio > Aorte", "Cardio > Physio"}));
}

TEST(ModuleSiblings, Positions) {
  ModuleCollection data = collection({"Anatomie", "Anatomie > Cœur", "Physio", "Bio > x"});
  EXPECT_EQ(sibling_position(data, "Physio"), std::make_pair(1, 3));
  EXPECT_EQ(sibling_position(data, "Nephro"), std::make_pair(0, 3));
  EXPECT_EQ(valid_parents(collection({"Anatomie", "Anatomie > Cœur", "Physio"}), "Anatomie"),
            (Names{"Physio"}));
  EXPECT_EQ(valid_parents(collection({"Anatomie", "Anatomie > Cœur", "Physio"}), "Physio"),
            (Names{"Anatomie", "Anatomie > Cœur"}));
}

TEST(ModuleSiblings, MoveUpAndDown) {
  ModuleCollection data = collection({"A", "A > 1", "Bio > x", "Bio > y", "C", "D"});
  auto [first, moved_first] = move_sibling(data, "A", -1);
  EXPECT_FALSE(moved_first);
  EXPECT_EQ(first.keys(), data.keys());
  EXPECT_FALSE(move_sibling(data, "D", +1).second);
  EXPECT_FALSE(move_sibling(data, "Nephro", +1).second);

  // Past an implicit parent: its whole sub-tree changes places.
  auto [down, moved] = move_sibling(data, "A", +1);
  EXPECT_TRUE(moved);
  EXPECT_EQ(down.keys(), (Names{"Bio > x", "Bio > y", "A", "A > 1", "C", "D"}));
  // Two places: the sibling in between stays.
  EXPECT_EQ(move_sibling(data, "A", +2).first.keys(), (Names{"C", "Bio > x", "Bio > y", "A", "A > 1", "D"}));
  // The new order survives a later normalize.
  EXPECT_EQ(normalize(down).keys(), down.keys());
  EXPECT_EQ(move_sibling(data, "Bio > y", -1).first.keys(),
            (Names{"A", "A > 1", "Bio > y", "Bio > x", "C", "D"}));
}

}  // namespace
}  // namespace korvane
