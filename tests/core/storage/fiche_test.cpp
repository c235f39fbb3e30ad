#include "core/storage/fiche.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ModuleCollection, KeepsInsertionOrderAndSharesLists) {
  ModuleCollection data;
  auto card = make_fiche({{"question", "Q"}});
  data["Physio"]->push_back(card);
  data["Anatomie"];
  EXPECT_EQ(data.keys(), (std::vector<std::string>{"Physio", "Anatomie"}));
  ModuleCollection copy = data;
  (*copy.get("Physio"))[0]->operator[]("question") = "changed";
  EXPECT_EQ((*data.get("Physio"))[0], card);
  EXPECT_EQ((*card)["question"], "changed");
  EXPECT_TRUE(data.erase("Physio"));
  EXPECT_FALSE(data.contains("Physio"));
  EXPECT_EQ(data.get("nope"), nullptr);
}

}  // namespace
}  // namespace korvane
