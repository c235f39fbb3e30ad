/*
 * Checks the two ways through a card's picture references: a mapper that rewrites each one in
 * place, and a walk that lists them over several cards. Both go by a fixed order of keys,
 * image_path, image_paths, then answer_image_paths, whatever order the card stores them in.
 */
#include "core/storage/imagerefs.h"

#include <gtest/gtest.h>

#include "core/storage/json_format.h"

namespace korvane {
namespace {

std::vector<Json> walk(const FicheList& cards) {
  std::vector<Json> out;
  for (const Json& p : iter_image_paths(cards)) out.push_back(p);
  return out;
}

TEST(ImageRefs, MapsEveryReferenceInOrder) {
  Fiche card =
      parse_json(R"({"image_paths":["","a.png"],"image_path":"occ.png","answer_image_paths":["r.png"],)"
                 R"("other":"x.png"})");
  std::vector<Json> seen;
  _map_image_fields(card, [&](const Json& p) {
    seen.push_back(p);
    // Empty entries inside a list reach the mapper too: "" becomes "pack/", while "a.png" becomes
    // "" and keeps its slot.
    return p == "a.png" ? Json("") : Json("pack/" + p.get<std::string>());
  });
  EXPECT_EQ(seen, (std::vector<Json>{"occ.png", "", "a.png", "r.png"}));
  EXPECT_EQ(dump_json(card), R"({"image_paths":["pack/",""],"image_path":"pack/occ.png",)"
                             R"("answer_image_paths":["pack/r.png"],"other":"x.png"})");
}

TEST(ImageRefs, KeysWithoutPicturesAreLeftAlone) {
  Fiche card =
      parse_json(R"({"type":"standard","image_path":"","image_paths":[],"answer_image_paths":null})");
  const std::string before = dump_json(card);
  int calls = 0;
  _map_image_fields(card, [&](const Json& p) {
    ++calls;
    return p;
  });
  // An empty image_path is skipped, unlike an empty string inside a list, and a null list counts
  // as no pictures.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(dump_json(card), before);
  EXPECT_TRUE(walk({make_fiche(card), make_fiche()}).empty());
}

TEST(ImageRefs, MapperErrorStopsAtOnce) {
  Fiche card = parse_json(R"({"image_path":"a","image_paths":["b","c"]})");
  EXPECT_THROW(_map_image_fields(card,
                                 [](const Json& p) -> Json {
                                   if (p == "b") throw std::runtime_error("stop");
                                   return "new";
                                 }),
               std::runtime_error);
  // There is no rollback: "a" was already replaced when "b" threw, and the list keeps both its old
  // entries.
  EXPECT_EQ(dump_json(card), R"({"image_path":"new","image_paths":["b","c"]})");
}

TEST(ImageRefs, WalksEveryReferenceWithRepeats) {
  auto both = make_fiche(
      parse_json(R"({"answer_image_paths":["s.png"],"image_paths":["s.png",""],"image_path":"o.png"})"));
  auto none = make_fiche(parse_json(R"({"type":"qcm"})"));
  auto shared = make_fiche(parse_json(R"({"image_paths":["s.png"]})"));
  // The first card gives o.png, s.png, "" and s.png, the second nothing, the third s.png; repeats
  // are kept within a card and between cards.
  EXPECT_EQ(walk({both, none, shared}), (std::vector<Json>{"o.png", "s.png", "", "s.png", "s.png"}));
  EXPECT_TRUE(walk({}).empty());
  EXPECT_TRUE(walk({none}).empty());
}

}  // namespace
}  // namespace korvane
