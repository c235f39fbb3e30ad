#include <gtest/gtest.h>

#include "core/play/pet_texts.h"

namespace korvane::testing {
namespace {

TEST(PetTexts, TeaserCroquetteLine) {
  struct Case {
    int n;
    bool full;
    const char* line;
  };
  const Case cases[] = {
      {0, false, "🍪  Révisez dès maintenant : chaque fiche notée met des croquettes de côté pour lui."},
      {1, false, "🍪  Vous avez déjà 1 croquette mise de côté : elles l'attendent."},
      {5, false, "🍪  Vous avez déjà 5 croquettes mises de côté : elles l'attendent."},
      {18, true,
       "🍪  Vous avez déjà 18 croquettes mises de côté : elles l'attendent. (Réserve pleine : 18 au plus.)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pet::teaser_croq_line(c.n, c.full), c.line) << c.n;
}

TEST(PetTexts, PreviewKittens) {
  const pet::PetLook gris = pet::preview_look("gris");
  EXPECT_FALSE(gris.pattern);
  EXPECT_FALSE(gris.pat);
  const pet::PetLook tigre = pet::preview_look("tigre");
  EXPECT_EQ(tigre.pattern, "rayures");
  EXPECT_EQ(tigre.pat, QColor("#5A391B"));
  for (const pet::PetLook& lk : {gris, tigre}) {
    EXPECT_EQ(lk.stage, "chaton");
    EXPECT_EQ(lk.mood, "content");
    EXPECT_EQ(lk.name, "");
    EXPECT_DOUBLE_EQ(lk.scale, 0.72);
    EXPECT_TRUE(lk.acc.empty());
  }
}

}  // namespace
}  // namespace korvane::testing
