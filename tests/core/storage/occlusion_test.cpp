/*
 * Checks how a module's list of cards follows an edited set of picture masks. The tests build
 * cards in memory, hand the module, the old set and the new rectangles to update_occlusion_set,
 * then compare the kept, added and removed lists it returns with the module, which it changes in
 * place. The lists hold shared records: a field written through one list shows through the others,
 * and comparing two lists compares which records they hold, not their fields. find_occlusion_set
 * gathers the old set from one of its cards. The last test resets the progress of single records.
 */
#include "core/storage/occlusion.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"

namespace korvane {
namespace {

const std::string IMG = "/data/images_stockees/coeur.png";

// A set as the editor makes it: one card per mask, each with progress of its own.
FicheList make_set(const Json& rects) {
  FicheList cards;
  for (size_t i = 0; i < rects.size(); ++i) {
    // Progress is written after new_fiche because new_fiche puts the schedule defaults over an
    // interval given to it. The values differ by card, so a test can tell which one survived: the
    // third has interval 12 and a uid ending in a2.
    auto card = new_fiche("image_occlusion", {{"image_path", IMG},
                                              {"target_rect", rects[i]},
                                              {"all_rects", rects},
                                              {"answer", "Masque n°" + std::to_string(i + 1)}});
    (*card)["interval"] = 10 + int(i);
    (*card)["fsrs"] = {{"s", 4.5}, {"d", 5.0}, {"last", "2026-01-01"}, {"reps", 3}};
    (*card)["uid"] = "00000000000000a" + std::to_string(i);
    cards.push_back(card);
  }
  return cards;
}

// The coordinates are integers on purpose. The update writes floats, so 10 or 10.0 in the dumped
// text tells whether a list was rewritten.
const Json R1 = Json::array({10, 10, 50, 50});
const Json R2 = Json::array({60, 10, 90, 40});
const Json R3 = Json::array({5, 70, 40, 95});

TEST(OcclusionSet, UnchangedMasksKeepTheirCardsWithFloatRects) {
  FicheList module = make_set(Json::array({R1, R2, R3}));
  // Copies the list but not the cards, so it still names the same records in the same order after
  // the module is updated.
  const FicheList before = module;
  auto [kept, added, removed] = update_occlusion_set(module, before, Json::array({R1, R2, R3}), IMG);
  EXPECT_EQ(kept, before);
  EXPECT_TRUE(added.empty());
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(module, before);
  // all_rects is rewritten even when no mask changed, while target_rect further down keeps its
  // integers.
  EXPECT_EQ(dump_json(kept[0]->at("all_rects")),
            "[[10.0,10.0,50.0,50.0],[60.0,10.0,90.0,40.0],[5.0,70.0,40.0,95.0]]");
  EXPECT_EQ(kept[2]->at("answer"), "Masque n°3");
  EXPECT_EQ(kept[2]->at("interval"), 12);
  EXPECT_EQ(dump_json(kept[2]->at("target_rect")), "[5,70,40,95]");  // untouched
  // Every card holds lists of its own.
  (*kept[0])["all_rects"][0][0] = 1.0;
  EXPECT_EQ(kept[1]->at("all_rects")[0][0], 10.0);
}

TEST(OcclusionSet, DeletedMaskRenumbersTheRest) {
  auto other = make_fiche({{"type", "standard"}});
  FicheList module = make_set(Json::array({R1, R2, R3}));
  // A card outside the set comes first, so the set starts at index 1 and module[2] is its middle
  // card: the search must also find the card before the one it is given.
  module.insert(module.begin(), other);
  FicheList set = find_occlusion_set(module, *module[2]);
  ASSERT_EQ(set.size(), 3u);
  (*set[2])["answer"] = "Masque n°3 — aorte";

  // Without R2, the mask R3 goes from third to second, so its card's label must go from 3 to 2.
  auto [kept, added, removed] = update_occlusion_set(module, set, Json::array({R1, R3}), IMG);
  EXPECT_EQ(kept, (FicheList{set[0], set[2]}));
  EXPECT_EQ(removed, FicheList{set[1]});
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(module, (FicheList{other, set[0], set[2]}));
  // Only the number is replaced; the text typed after it stays.
  EXPECT_EQ(set[2]->at("answer"), "Masque n°2 — aorte");
  EXPECT_EQ(set[2]->at("uid"), "00000000000000a2");
}

TEST(OcclusionSet, MovedOrAddedMasksGetNewCardsAtTheEnd) {
  FicheList module = make_set(Json::array({R1, R2}));
  const FicheList set = module;
  // R2 with its left edge moved from 60 to 61. One changed coordinate is enough for the old card
  // to match no mask, so it is removed and its progress is not carried over.
  const Json moved = Json::array({61, 10, 90, 40});
  auto [kept, added, removed] = update_occlusion_set(module, set, Json::array({R1, moved, R3}), IMG);
  EXPECT_EQ(kept, FicheList{set[0]});
  EXPECT_EQ(removed, FicheList{set[1]});
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(module, (FicheList{set[0], added[0], added[1]}));
  const std::string today = today_str();
  // The whole text is compared to fix the member order too: type, the picture fields, then the
  // schedule defaults. A new card has no fsrs or uid yet.
  EXPECT_EQ(dump_json(*added[1]),
            "{\"type\":\"image_occlusion\",\"image_path\":\"" + IMG +
                "\",\"target_rect\":[5.0,70.0,40.0,95.0],\"all_rects\":[[10.0,10.0,50.0,50.0],"
                "[61.0,10.0,90.0,40.0],[5.0,70.0,40.0,95.0]],\"answer\":\"Masque n°3\","
                "\"interval\":0,\"repetition\":0,\"ease\":2.5,\"due_date\":\"" +
                today + "\"}");
  EXPECT_EQ(added[0]->at("answer"), "Masque n°2");
  // The new set is found again from any of its cards.
  EXPECT_EQ(find_occlusion_set(module, *added[0]), module);
}

TEST(OcclusionSet, AnswersThatAreNotMaskNumbersStay) {
  FicheList module = make_set(Json::array({R1, R2, R3}));
  const FicheList set = module;
  (*set[1])["answer"] = "Aorte";
  (*set[2])["answer"] = "Masque n° 3";
  // The masks are reversed, and the kept cards come back in the order of the new masks. The first
  // card's label goes from 1 to 3. The label with a space before its 3 is not of the generated
  // form, so it stays although its mask is now first.
  auto result = update_occlusion_set(module, set, Json::array({R3, R2, R1}), IMG);
  EXPECT_EQ(result.kept, (FicheList{set[2], set[1], set[0]}));
  EXPECT_EQ(set[0]->at("answer"), "Masque n°3");
  EXPECT_EQ(set[1]->at("answer"), "Aorte");
  EXPECT_EQ(set[2]->at("answer"), "Masque n° 3");
}

TEST(OcclusionSet, EqualMasksAndGroupedCards) {
  // Two new masks equal to one old card's mask: the first keeps the card, the second gets a new one.
  FicheList module = make_set(Json::array({R1}));
  const FicheList set = module;
  // The second rectangle has R1's coordinates as floats; 10 and 10.0 count as equal, so both masks
  // ask for the same old card.
  auto twice =
      update_occlusion_set(module, set, Json::array({R1, Json::array({10.0, 10.0, 50.0, 50.0})}), IMG);
  EXPECT_EQ(twice.kept, set);
  EXPECT_EQ(twice.added.size(), 1u);

  // An imported card hiding two shapes is replaced by one card per shape.
  auto grouped = new_fiche("image_occlusion", {{"image_path", IMG},
                                               {"target_rects", Json::array({R1, R2})},
                                               {"target_rect", R1},
                                               {"all_rects", Json::array({R1, R2})}});
  FicheList imported{grouped};
  // target_rects is preferred to target_rect, which names only the first shape.
  EXPECT_EQ(occlusion_targets(*grouped).size(), 2u);
  // The same list is passed as module and as old set, so the removed card must still be reported
  // once the module has dropped it. The card hides R1 and R2 together, which equals neither mask
  // alone.
  auto split = update_occlusion_set(imported, imported, Json::array({R1, R2}), IMG);
  EXPECT_TRUE(split.kept.empty());
  EXPECT_EQ(split.removed, FicheList{grouped});
  EXPECT_EQ(imported, split.added);
  EXPECT_EQ(split.added.size(), 2u);
}

TEST(OcclusionSet, CardsAreToldApartByIdentityNotContent) {
  // A duplicated record holds the same fields as its original: still a card of its own, removed as
  // the second card of its mask while the original keeps its place.
  FicheList module = make_set(Json::array({R1}));
  auto original = module[0];
  auto twin = make_fiche(*original);
  module.push_back(twin);
  const FicheList set = find_occlusion_set(module, *twin);
  ASSERT_EQ(set, (FicheList{original, twin}));
  auto r = update_occlusion_set(module, set, Json::array({R1}), IMG);
  EXPECT_EQ(r.kept, FicheList{original});
  EXPECT_EQ(r.removed, FicheList{twin});
  // Removing cards by equal fields would have taken the original out as well.
  EXPECT_EQ(module, FicheList{original});
}

TEST(OcclusionSet, EmptyOldOrNewLists) {
  FicheList module;
  auto fresh = update_occlusion_set(module, {}, Json::array({R1, R2}), IMG);
  EXPECT_EQ(module, fresh.added);
  EXPECT_TRUE(fresh.removed.empty());

  // Copied first, because the next call empties the module and the removed cards are compared with
  // this list.
  const FicheList set = module;
  auto cleared = update_occlusion_set(module, set, Json::array(), IMG);
  EXPECT_EQ(cleared.removed, set);
  EXPECT_TRUE(module.empty());
}

TEST(OcclusionSet, BadCoordinatesFailBeforeAnyChange) {
  FicheList module = make_set(Json::array({R1}));
  const std::string before = dump_json(*module[0]);
  // All coordinates must be read before the first write: a failure halfway would leave a card with
  // a changed mask list or the module with cards missing.
  EXPECT_THROW(update_occlusion_set(module, module, Json::array({Json::array({1, "x", 2, 3})}), IMG), Error);
  EXPECT_EQ(dump_json(*module[0]), before);
  EXPECT_EQ(module.size(), 1u);
  // A number given as text is read as that number, and a rectangle need not have four values to
  // get a key.
  EXPECT_EQ(_rects_key(Json::array({Json::array({"12", 3})})), (RectsKey{{12.0, 3.0}}));
  EXPECT_TRUE(_rects_key(nullptr).empty());
}

TEST(OcclusionSet, SetsDependOnPictureAndMaskOrder) {
  FicheList module = make_set(Json::array({R1, R2}));
  // Each copy differs from the first card in one field only, so each shows that this field alone
  // takes a card out of the set.
  auto reordered = make_fiche(*module[0]);
  (*reordered)["all_rects"] = Json::array({R2, R1});
  auto elsewhere = make_fiche(*module[0]);
  (*elsewhere)["image_path"] = "/data/images_stockees/poumon.png";
  auto not_occlusion = make_fiche(*module[0]);
  (*not_occlusion)["type"] = "standard";
  module.push_back(reordered);
  module.push_back(elsewhere);
  module.push_back(not_occlusion);
  EXPECT_EQ(find_occlusion_set(module, *module[1]), (FicheList{module[0], module[1]}));
  EXPECT_EQ(find_occlusion_set(module, *reordered), FicheList{reordered});
}

TEST(ResetProgress, MakesANewCardDueToday) {
  Fiche card = parse_json(R"({"type":"standard","interval":30,"uid":"abc","ease":2.1,"fsrs":{"s":3.0},)"
                          R"("lapses":2,"leech":true,"revlog":[["2026-01-01",3,-1]],"favori":true})");
  Fiche& same = reset_progress(card);
  EXPECT_EQ(&same, &card);
  // interval and ease are reset where they stand, while repetition and due_date were missing and
  // go to the end. The review history (fsrs, lapses, leech, revlog) is erased; uid and favori are
  // not progress and stay.
  EXPECT_EQ(dump_json(card),
            "{\"type\":\"standard\",\"interval\":0,\"uid\":\"abc\",\"ease\":2.5,\"favori\":true,"
            "\"repetition\":0,\"due_date\":\"" +
                today_str() + "\"}");
  Fiche bare = Json::object();
  reset_progress(bare);
  // Just interval, repetition, ease and due_date: no type is made up for a record without one.
  EXPECT_EQ(bare.size(), 4u);
}

}  // namespace
}  // namespace korvane
