#include "core/storage/card_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/storage/card_fields.h"

namespace korvane {
namespace {

// The walk reads ahead of where it is: whatever the list holds (no card, an entry that is no
// record, a member of any kind or none) and wherever the range starts and ends, it visits each
// index of the range once, in order, and nothing outside it.
TEST(CardWalk, VisitsEachCardOfTheRangeOnceInOrder) {
  FicheList list;
  for (int i = 0; i < 70; ++i) {
    switch (i % 6) {
      case 0:
        list.push_back(make_fiche({{"due_date", "2026-01-10"}, {"question", "Q"}}));
        break;
      case 1:
        list.push_back(make_fiche({{"due_date", {{"s", 1}}}}));
        break;
      case 2:
        list.push_back(make_fiche(Json(42)));
        break;
      case 3:
        list.push_back(nullptr);
        break;
      case 4:
        list.push_back(make_fiche(Json::object()));
        break;
      default:
        list.push_back(make_fiche({{"due_date", 3}, {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}));
    }
  }
  list.shrink_to_fit();  // a read past the end is then outside the buffer
  const struct { size_t from, to; } ranges[] = {{0, 70}, {0, 0}, {5, 6}, {3, 17}, {60, 70}, {69, 70}, {0, 3}};
  for (const text::MemberKey* reach :
       {static_cast<const text::MemberKey*>(nullptr), &card::DUE_DATE.member_key})
    for (const auto& r : ranges) {
      SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.to) + (reach ? " reach" : ""));
      std::vector<size_t> seen;
      for_each_ahead(
          list, r.from, r.to, [&](size_t i) { seen.push_back(i); }, reach);
      std::vector<size_t> want;
      for (size_t i = r.from; i < r.to; ++i) want.push_back(i);
      EXPECT_EQ(seen, want);
    }
}

}  // namespace
}  // namespace korvane
