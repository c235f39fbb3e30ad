#include "core/state/card_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

namespace korvane {
namespace {

std::vector<const Fiche*> seen(const CardChanges& changes, CardChanges::Mark since) {
  std::vector<const Fiche*> out;
  const std::optional<std::span<const FicheRef>> named = changes.since(since);
  for (const FicheRef& f : *named) out.push_back(f.get());
  return out;
}

// Each reader sees the cards named since its own mark; a change of every card, or more named
// cards than are kept, leaves none to see for those who looked before it.
TEST(CardChanges, EachReaderSeesWhatChangedSinceItLooked) {
  CardChanges changes;
  EXPECT_FALSE(changes.since(0)) << "a reader that never looked";
  const CardChanges::Mark start = changes.now();
  EXPECT_TRUE(changes.since(start)->empty());
  const FicheRef a = make_fiche(Json::object()), b = make_fiche(Json::object());
  changes.changed(a);
  const CardChanges::Mark after_a = changes.now();
  changes.changed(b);
  changes.changed(a);
  EXPECT_EQ(seen(changes, start), (std::vector<const Fiche*>{a.get(), b.get(), a.get()}));
  EXPECT_EQ(seen(changes, after_a), (std::vector<const Fiche*>{b.get(), a.get()}));

  changes.changed_all();
  EXPECT_FALSE(changes.since(after_a));
  const CardChanges::Mark after_all = changes.now();
  changes.changed(b);
  EXPECT_EQ(seen(changes, after_all), (std::vector<const Fiche*>{b.get()}));

  for (size_t i = 0; i <= CardChanges::KEEP; ++i) changes.changed(a);
  EXPECT_FALSE(changes.since(after_all)) << "more changes than are kept";
  EXPECT_TRUE(changes.since(changes.now())->empty());
}

}  // namespace
}  // namespace korvane
