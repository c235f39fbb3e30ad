#include "core/state/module_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <set>

#include "core/error.h"

namespace korvane {
namespace {

using Names = std::vector<std::string>;

// Each module gets one card holding its own name, so a test can tell which list went where.
ModuleCollection collection_of(const Names& keys) {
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
  ModuleCollection data = collection_of({"Physio", "Anatomie > Cœur", "Anatomie"});
  ChildrenMap children = _children_map(data);
  EXPECT_EQ(children.size(), 2u);
  EXPECT_EQ(children[""], (Names{"Physio", "Anatomie"}));
  EXPECT_EQ(children["Anatomie"], (Names{"Anatomie > Cœur"}));
  EXPECT_EQ(display_order(data), (Names{"Physio", "Anatomie", "Anatomie > Cœur"}));
}

TEST(ModuleTree, ImplicitParentHoldsAPlaceButGetsNoEntry) {
  ModuleCollection data = collection_of({"Anatomie > Cœur", "Physio"});
  EXPECT_EQ(_children_map(data)[""], (Names{"Anatomie", "Physio"}));
  ModuleCollection normal = normalize(data);
  EXPECT_EQ(normal.keys(), (Names{"Anatomie > Cœur", "Physio"}));
  EXPECT_EQ(subtree_keys(data, "Anatomie"), (Names{"Anatomie > Cœur"}));
}

TEST(ModuleTree, DeepTreeInDisplayOrder) {
  ModuleCollection data = collection_of({"B > y", "A", "B", "A > z > 1", "C", "A > w", "B > x", "A > z"});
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
  ModuleCollection data = collection_of({"B", "A > x", "A"});
  ModuleCollection normal = normalize(data);
  (*data.get("A"))[0]->operator[]("answer") = "changée";
  EXPECT_EQ(normal.get("A"), data.get("A"));
  EXPECT_EQ((*normal.get("A"))[0]->value("answer", ""), "changée");
}

TEST(ModuleTree, OverlappingSeparatorsFileUnderTheFirstSegment) {
  ModuleCollection data = collection_of({"P > > b", "P"});
  EXPECT_EQ(_children_map(data)["P"], (Names{"P > > b"}));
  EXPECT_EQ(display_order(data), (Names{"P", "P > > b"}));
}

TEST(ModuleTree, WalkEndsOnNamesThatAreTheirOwnParent) {
  ModuleCollection data = collection_of({"A", "", " > x", " > ", "B > "});
  Names order = display_order(data);
  ASSERT_EQ(order.size(), data.size());
  Names sorted = order, keys = data.keys();
  std::sort(sorted.begin(), sorted.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(sorted, keys);
}

// The tree as a plain reading of the names gives it: every prefix of every key, each looked up
// among its parent's children, and a recursive walk. Slow, but plainly right on small collections.
ChildrenMap plain_children_map(const ModuleCollection& data) {
  ChildrenMap children;
  for (const auto& [key, list] : data) {
    std::string parent;
    size_t start = 0;
    for (;;) {
      size_t pos = key.find(SEP, start);
      std::string node = key.substr(0, pos == std::string::npos ? key.size() : pos);
      auto& siblings = children[parent];
      if (std::find(siblings.begin(), siblings.end(), node) == siblings.end()) siblings.push_back(node);
      if (pos == std::string::npos) break;
      parent = node;
      start = pos + SEP.size();
    }
  }
  return children;
}

Names plain_order(const ModuleCollection& data, const ChildrenMap& children) {
  Names order;
  std::set<std::string> emitted, walked{""};
  std::function<void(const std::string&)> walk = [&](const std::string& node) {
    auto it = children.find(node);
    if (it == children.end()) return;
    for (const auto& child : it->second) {
      if (data.contains(child) && emitted.insert(child).second) order.push_back(child);
      if (walked.insert(child).second) walk(child);
    }
  };
  walk("");
  for (const auto& [key, list] : data)
    if (emitted.insert(key).second) order.push_back(key);
  return order;
}

TEST(ModuleTree, SameTreeAsAPlainReadingOfTheNames) {
  // Few short segments, so that names share prefixes, come before or after their parents, repeat,
  // and hit the odd cases: empty segments, overlapping separators, a name that is its own parent.
  const std::vector<std::string> segments{"a", "b", "c", "", ">", " >", "> ", "Cœur"};
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 300; ++round) {
    ModuleCollection data;
    for (size_t i = 0, n = 1 + pick(12); i < n; ++i) {
      std::string name = segments[pick(segments.size())];
      for (size_t d = pick(4); d > 0; --d) name += std::string(SEP) + segments[pick(segments.size())];
      data.set(name, make_fiche_list());
    }
    // A repeated key, as a rebuilt order can hold one: the first entry is the module.
    if (round % 5 == 0) data.entries().emplace_back(data.begin()->first, make_fiche_list());
    // In name order, neighbours share long prefixes, as they do in a saved collection.
    if (round % 2 == 0) std::sort(data.entries().begin(), data.entries().end());
    const ChildrenMap expected = plain_children_map(data);
    ASSERT_EQ(_children_map(data), expected) << "round " << round;
    ASSERT_EQ(display_order(data), plain_order(data, expected)) << "round " << round;
    ASSERT_EQ(_flatten(data, expected), plain_order(data, expected)) << "round " << round;
    // A map of the caller's own, with a node that is missing and one that lists itself.
    ChildrenMap odd = expected;
    odd[""].push_back("absent");
    odd["absent"] = {"absent", data.begin()->first};
    ASSERT_EQ(_flatten(data, odd), plain_order(data, odd)) << "round " << round;
  }
}

TEST(ModuleTree, DeepAndWideTreesBuildInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  // One branch 10,000 levels deep, with a module every 100 levels and the rest implicit parents,
  // deepest first: a walk that recursed would need a frame per level, and one that rebuilt every
  // prefix of every name took minutes.
  constexpr int LEVELS = 10000;
  Names deep;
  std::string name = "n";
  for (int level = 1; level <= LEVELS; ++level) {
    if (level > 1) name += " > n";
    if (level % 100 == 0) deep.push_back(name);
  }
  ModuleCollection data;
  for (auto it = deep.rbegin(); it != deep.rend(); ++it) data.set(*it, make_fiche_list());
  data.set("Physio", make_fiche_list());
  Names expected = deep;
  expected.push_back("Physio");
  EXPECT_EQ(display_order(data), expected);
  EXPECT_EQ(normalize(data).keys(), expected);
  ChildrenMap children = _children_map(data);
  EXPECT_EQ(children.size(), size_t(LEVELS));
  EXPECT_EQ(children[""], (Names{"n", "Physio"}));

  // 100,000 modules side by side, in reverse order: each lookup by name once scanned them all.
  constexpr int WIDE = 100000;
  ModuleCollection wide;
  Names sorted;
  for (int i = WIDE - 1; i >= 0; --i) wide.set("Module " + std::to_string(i), make_fiche_list());
  for (const auto& [key, list] : wide) sorted.push_back(key);
  EXPECT_EQ(display_order(wide), sorted);
  EXPECT_EQ(_children_map(wide)[""], sorted);
  EXPECT_EQ(normalize(wide).keys(), sorted);

  // A caller's own map as deep, with short names: "" > "0" > "1" > ...
  ChildrenMap numbered_children{{"", {"0"}}};
  ModuleCollection numbered;
  Names chain;
  for (int level = 0; level < LEVELS; ++level) {
    chain.push_back(std::to_string(level));
    numbered.set(chain.back(), make_fiche_list());
    if (level + 1 < LEVELS) numbered_children[chain.back()] = {std::to_string(level + 1)};
  }
  EXPECT_EQ(_flatten(numbered, numbered_children), chain);
  // Seconds in a sanitised debug build; the walks this replaces took minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(ModuleRename, RefusesBadLeaves) {
  ModuleCollection data = collection_of({"Anatomie", "Anatomie > Cœur", "Anatomie > Poumon"});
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
      collection_of({"Anatomie", "Anatomie > Cœur", "Anatomie2", "Anatomie > Cœur > Valves"});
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
  ModuleCollection data = collection_of({"Anatomie > Cœur", "Cardio", "Cardio > Cœur", "Physio"});
  auto [same, name] = rename_module(data, "Cardio > Cœur", "Cœur");
  EXPECT_EQ(name, "Cardio > Cœur");
  EXPECT_EQ(same.keys(), data.keys());
  EXPECT_EQ(rename_module(data, "Physio", "Cœur").second, "Cœur");
}

TEST(ModuleRename, OntoAnImplicitParent) {
  ModuleCollection data =
      collection_of({"Anatomie", "Anatomie > Cardio", "Anatomie > Cœur > Valves", "Cardio > Cœur"});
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
  ModuleCollection data = collection_of({"Anatomie", "Anatomie > Cœur", "Anat > Cœur"});
  EXPECT_EQ(refusal([&] { rename_module(data, "Anatomie", "Anat"); }),
            "Un module portant ce nom existe déjà.");
  // An implicit old name renames its sub-modules all the same.
  ModuleCollection implicit = collection_of({"Anatomie > Cœur", "Physio"});
  EXPECT_EQ(rename_module(implicit, "Anatomie", "Anat").first.keys(), (Names{"Anat > Cœur", "Physio"}));
}

TEST(ModuleMove, Refusals) {
  ModuleCollection data = collection_of({"Anatomie", "Anatomie > Cœur", "Cardio > Cœur", "Cœur", "A > "});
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
  ModuleCollection data = collection_of({"Cardio", "Cardio > Cœur", "Cardio > Cœur > Valves", "Physio"});
  auto [moved, name] = move_module(data, "Cardio > Cœur", "");
  EXPECT_EQ(name, "Cœur");
  EXPECT_EQ(moved.keys(), (Names{"Cardio", "Physio", "Cœur", "Cœur > Valves"}));
  EXPECT_EQ(moved.get("Cœur > Valves"), data.get("Cardio > Cœur > Valves"));
}

TEST(ModuleMove, UnderTheCurrentParentChangesNothing) {
  ModuleCollection data = collection_of({"Cardio", "Cardio > Cœur", "Cardio > Aorte", "Physio"});
  auto [same, name] = move_module(data, "Cardio > Cœur", "Cardio");
  EXPECT_EQ(name, "Cardio > Cœur");
  EXPECT_EQ(same.keys(), data.keys());
  auto [under, under_name] = move_module(data, "Physio", "Cardio");
  EXPECT_EQ(under_name, "Cardio > Physio");
  EXPECT_EQ(under.keys(), (Names{"Cardio", "Cardio > Cœur", "Cardio > Aorte", "Cardio > Physio"}));
}

TEST(ModuleSiblings, Positions) {
  ModuleCollection data = collection_of({"Anatomie", "Anatomie > Cœur", "Physio", "Bio > x"});
  EXPECT_EQ(sibling_position(data, "Physio"), std::make_pair(1, 3));
  EXPECT_EQ(sibling_position(data, "Nephro"), std::make_pair(0, 3));
  EXPECT_EQ(valid_parents(collection_of({"Anatomie", "Anatomie > Cœur", "Physio"}), "Anatomie"),
            (Names{"Physio"}));
  EXPECT_EQ(valid_parents(collection_of({"Anatomie", "Anatomie > Cœur", "Physio"}), "Physio"),
            (Names{"Anatomie", "Anatomie > Cœur"}));
}

TEST(ModuleSiblings, MoveUpAndDown) {
  ModuleCollection data = collection_of({"A", "A > 1", "Bio > x", "Bio > y", "C", "D"});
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
