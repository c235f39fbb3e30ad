/*
 * Checks that a collection of modules keeps names in order of first use, shares its lists between
 * copies, and finds by name what a scan of its entries finds. The second test runs a table of
 * steps on one collection; their order matters, since each starts from the state the one before
 * left.
 */
#include "core/storage/fiche.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace korvane {
namespace {

TEST(ModuleCollection, KeepsInsertionOrderAndSharesLists) {
  ModuleCollection data;
  auto card = make_fiche({{"question", "Q"}});
  data["Physio"]->push_back(card);
  data["Anatomie"];
  EXPECT_EQ(data.keys(), (std::vector<std::string>{"Physio", "Anatomie"}));
  // The copy holds the same list and card objects, so the change made through it shows in card.
  ModuleCollection copy = data;
  (*copy.get("Physio"))[0]->operator[]("question") = "changed";
  EXPECT_EQ((*data.get("Physio"))[0], card);
  EXPECT_EQ((*card)["question"], "changed");
  EXPECT_TRUE(data.erase("Physio"));
  EXPECT_FALSE(data.contains("Physio"));
  EXPECT_EQ(data.get("nope"), nullptr);
}

// Every lookup must find what a search from the front of the entries finds, whatever was done to
// the collection before.
void expect_lookups_match(const ModuleCollection& data, const std::set<std::string>& names,
                          const std::string& step) {
  const auto& entries = data.entries();
  for (const auto& name : names) {
    auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
    EXPECT_EQ(data.find(name), first) << step << ": " << name;
    EXPECT_EQ(data.contains(name), first != entries.end()) << step << ": " << name;
    EXPECT_EQ(data.get(name), first == entries.end() ? nullptr : first->second) << step << ": " << name;
  }
}

TEST(ModuleCollection, LookupsFollowEveryChange) {
  ModuleCollection data;
  // Neither name is added later, so the case where find gives end() and get gives null is checked
  // after each step.
  std::set<std::string> names{"", "absent"};
  auto add = [&](const std::string& name) {
    names.insert(name);
    data[name];
  };
  // Short names live inside the entries and move when the buffer grows; long ones do not.
  for (int i = 0; i < 40; ++i)
    add((i % 2 ? "M" : "Un module au nom bien trop long pour tenir en place ") + std::to_string(i));
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  ModuleCollection kept;
  const std::vector<Step> steps{
      {"set on an existing name", [&] { data.set("M1", make_fiche_list()); }},
      {"erase in the middle", [&] { data.erase("M21"); }},
      {"erase the first", [&] { data.erase(data.begin()->first); }},
      {"append after erasing", [&] { add("M21"); }},
      {"a repeated name pushed through entries()",
       [&] { data.entries().emplace_back("M3", make_fiche_list()); }},
      {"a new name pushed through entries()",
       [&] {
         // entries() bypasses add, so the name has to be noted here or no lookup would try it.
         names.insert("Nouveau");
         data.entries().emplace_back("Nouveau", make_fiche_list());
       }},
      {"entries reversed", [&] { std::reverse(data.entries().begin(), data.entries().end()); }},
      {"a name changed through entries()",
       [&] {
         names.insert("Renommé");
         // After two erasures, three appends and the reversal, slot 5 holds M37. That name stays
         // in names, so the check also demands that it is no longer found.
         data.entries()[5].first = "Renommé";
       }},
      {"copied, then the original changed",
       [&] {
         kept = data;
         // kept still has M5 and lacks the name added next; both are in names, so lookup state
         // shared by the two collections would show.
         data.erase("M5");
         add("Après la copie");
         expect_lookups_match(kept, names, "the copy");
       }},
      {"moved", [&] { data = ModuleCollection(std::move(data)); }},
      {"swapped with the copy",
       [&] {
         data.swap(kept);
         expect_lookups_match(kept, names, "swapped away");
       }},
      {"cleared and filled again",
       [&] {
         data.clear();
         add("M7");
         add("Seul");
       }},
  };
  for (const Step& step : steps) {
    step.run();
    expect_lookups_match(data, names, step.what);
  }
}

}  // namespace
}  // namespace korvane
