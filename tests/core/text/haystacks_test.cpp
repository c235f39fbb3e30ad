#include "core/text/haystacks.h"

#include <gtest/gtest.h>

#include "../../support/qstring_print.h"

namespace korvane {
namespace {

std::vector<QString> texts_of(HaystackCache& cache, const FicheList& cards) {
  std::vector<QString> out;
  for (const QString* t : cache.texts(cards, [](const FicheRef& f) -> const FicheRef& { return f; }))
    out.push_back(*t);
  return out;
}

// Told when cards may have changed, the cache compares a card's fields once until the next time;
// a card that is another record is never taken for the one whose text was kept.
TEST(HaystackCache, ComparesFieldsOnceUntilToldCardsChanged) {
  const FicheRef heart = make_fiche({{"question", "Le cœur"}});
  const FicheRef liver = make_fiche({{"question", "Le foie"}});
  FicheList cards = {heart, liver, heart};
  HaystackCache every, until(HaystackCache::Checks::UNTIL_CHANGED);
  for (HaystackCache* c : {&every, &until}) {
    EXPECT_EQ(texts_of(*c, cards), (std::vector<QString>{"le cœur ", "le foie ", "le cœur "}));
    EXPECT_EQ(c->made(), 2u) << "a card listed twice is made once";
  }

  (*heart)["question"] = "L'aorte";
  EXPECT_EQ(texts_of(every, cards)[0], "l'aorte ");
  EXPECT_EQ(texts_of(until, cards)[0], "le cœur ") << "not told yet";
  EXPECT_EQ(until.made(), 0u);

  cards[1] = make_fiche({{"question", "Le rein"}});  // another record
  EXPECT_EQ(texts_of(until, cards)[1], "le rein ");
  EXPECT_EQ(until.made(), 1u);

  until.cards_changed();
  EXPECT_EQ(texts_of(until, cards), (std::vector<QString>{"l'aorte ", "le rein ", "l'aorte "}));
  EXPECT_EQ(until.made(), 1u);
  EXPECT_EQ(texts_of(until, cards)[0], "l'aorte ");
  EXPECT_EQ(until.made(), 0u);
}

}  // namespace
}  // namespace korvane
