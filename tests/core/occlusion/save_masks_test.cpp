/*
 * Checks how a set of masks drawn on one picture is saved as cards of a module, one card per mask.
 * Without a source card the masks become new cards; with one, its whole set is looked up and
 * compared with the new masks, keeping, adding and removing cards. Cards are shared by reference,
 * so comparing references tells a kept card from a rebuilt one.
 */
#include "core/occlusion/save_masks.h"

#include <gtest/gtest.h>

#include "core/storage/record.h"

namespace korvane::occlusion {
namespace {

class SaveMasksTest : public ::testing::Test {
 protected:
  // The module holds the same list as the fixture, so what a save changes is seen through either.
  void SetUp() override { data.set("Anatomie", list); }
  FicheRef card(const Json& target, const Json& all, int interval = 0) {
    auto f = new_fiche(
        "image_occlusion",
        {{"image_path", "plan.png"}, {"target_rect", target}, {"all_rects", all}, {"answer", "Masque n°1"}});
    (*f)["interval"] = interval;
    list->push_back(f);
    return f;
  }
  MaskSave save(const FicheRef& source, const Masks& rects, bool answer = true) {
    // The count starts again for each save, so it tells whether that one save asked for
    // confirmation.
    asked = 0;
    return save_masks(data, "Anatomie", "plan.png", source, rects, "all", [&] {
      ++asked;
      return answer;
    });
  }
  ModuleCollection data;
  FicheListRef list = make_fiche_list();
  int asked = 0;
};

TEST_F(SaveMasksTest, CreatingGivesOneCardPerMaskWithItsOwnCopies) {
  list->push_back(make_fiche({{"question", "déjà là"}}));
  const auto out = save(nullptr, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  EXPECT_EQ(out.kind, MaskSave::Saved);
  EXPECT_EQ(out.message, "🖼️ Fiches d'occlusion générées\u00a0!");
  ASSERT_EQ(list->size(), 4u);
  for (size_t k = 1; k <= 3; ++k) {
    const Fiche& f = *(*list)[k];
    EXPECT_EQ(f["answer"], "Masque n°" + std::to_string(k));
    // The card's own mask is also part of the full set it stores, at the position its number
    // gives.
    EXPECT_EQ(f["target_rect"], f["all_rects"][k - 1]);
    EXPECT_EQ(f["all_rects"].size(), 3u);
    EXPECT_EQ(f["occ_mode"], "all");
    EXPECT_EQ(f["interval"], 0);
  }
  (*(*list)[1])["all_rects"].clear();
  // Emptying the set of the first new card leaves the next one whole, which proves they share no
  // storage.
  EXPECT_EQ((*(*list)[2])["all_rects"].size(), 3u);
}

TEST_F(SaveMasksTest, RefusalsChangeNothing) {
  EXPECT_EQ(save(nullptr, {}).kind, MaskSave::NoMask);
  EXPECT_EQ(save_masks(data, "Parti", "plan.png", nullptr, {{1, 2, 3, 4}}, "one", {}).kind,
            MaskSave::NoModule);
  EXPECT_TRUE(list->empty());

  // A set holding a card that hides several masks asks first; No leaves every card as it was.
  const Json all = Json::parse("[[0,0,1,1],[2,2,3,3]]");
  const auto anki = card(all[0], all);
  (*anki)["target_rects"] = all;
  const Json before = *anki;
  EXPECT_EQ(save(anki, {{0, 0, 1, 1}}, false).kind, MaskSave::Refused);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(*anki, before);
  EXPECT_EQ(list->size(), 1u);
  // The card's target equals the mask being saved, yet it is replaced: a card hiding several masks
  // is never matched to a single one.
  EXPECT_EQ(save(anki, {{0, 0, 1, 1}}, true).kind, MaskSave::Saved);
  EXPECT_EQ(list->size(), 1u);  // the regrouped card goes, one new card per mask comes
  EXPECT_NE((*list)[0], anki);
}

TEST_F(SaveMasksTest, EditingKeepsTheProgressOfUnchangedMasks) {
  const Json all = Json::parse("[[0,0,10,10],[20,0,30,10],[40,0,50,10]]");
  const auto a = card(all[0], all, 7), b = card(all[1], all, 8), c = card(all[2], all, 9);
  // The third mask moved by 5, and half an overlap is not enough to keep its card: the rectangle
  // must be equal. The whole numbers of the stored set still match the decimal ones passed in.
  const auto out = save(b, {{0, 0, 10, 10}, {20, 0, 30, 10}, {45, 0, 55, 10}});
  EXPECT_EQ(out.message,
            "🖼️ Masques mis à jour\u00a0: 2 fiches conservées (progression intacte), 1 ajoutée, 1 "
            "supprimée.");
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], a);
  EXPECT_EQ((*a)["interval"], 7);
  EXPECT_EQ((*list)[1], b);
  EXPECT_NE((*list)[2], c);
  for (const auto& f : *list) EXPECT_EQ((*f)["occ_mode"], "all");

  // A card that is no longer in the module and whose set is not found there: every mask is new.
  list->clear();
  const auto other = card(Json::parse("[1,1,2,2]"), Json::parse("[[1,1,2,2]]"), 5);
  // The copy is not in the list, and its altered set matches no card there. The card already
  // present has the very mask being saved, but belongs to another set, so it must stay untouched.
  const auto stray = make_fiche(*other);
  (*stray)["all_rects"] = Json::parse("[[3,3,4,4]]");
  EXPECT_EQ(save(stray, {{1, 1, 2, 2}}).message,
            "🖼️ Masques mis à jour\u00a0: 0 fiche conservée (progression intacte), 1 ajoutée, 0 "
            "supprimée.");
  EXPECT_EQ(list->size(), 2u);
  EXPECT_EQ((*other)["interval"], 5);
}

}  // namespace
}  // namespace korvane::occlusion
