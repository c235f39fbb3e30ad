#include "core/anki/duplicates.h"

#include <gtest/gtest.h>

namespace korvane::anki {
namespace {

FicheRef card(const char* json) {
  return make_fiche(Json::parse(json));
}

TEST(AnkiDuplicates, WhatMakesTwoCardsTheSame) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {R"({"type":"standard","question":"q","reponse":"r"})",
       R"({"type":"standard","question":{"text":"q","styles":[{"tag":"bold","start":"1.0","end":"1.1"}]},
           "reponse":"r","tags":["x"],"interval":3,"image_paths":["a","b"]})",
       true},
      {R"({"question":"  q ","reponse":"r"})", R"({"type":"standard","question":"q","reponse":"r"})", true},
      {R"({"question":"q a","reponse":"r"})", R"({"question":"q  a","reponse":"r"})", false},
      {R"({"question":"q","image_path":"/x/a.png"})", R"({"question":"q","image_path":"C:\\y\\a.png"})",
       true},
      {R"({"question":"q","image_path":"a.png"})", R"({"question":"q","image_path":"b.png"})", false},
      {R"({"type":"image_occlusion","image_path":"p.png","target_rect":[10.04,0,1,1]})",
       R"({"type":"image_occlusion","image_path":"p.png","target_rect":[10.01,0,1,1]})", true},
      {R"({"type":"image_occlusion","image_path":"p.png","target_rect":[10.04,0,1,1]})",
       R"({"type":"image_occlusion","image_path":"p.png","target_rect":[10.06,0,1,1]})", false},
      {R"({"type":"image_occlusion","image_path":"p.png","target_rect":[0.25,0,1,1]})",
       R"({"type":"image_occlusion","image_path":"p.png","target_rect":[0.2,0,1,1]})", true},  // tie to even
      {R"({"type":"image_occlusion","target_rects":[],"image_path":"p.png"})",
       R"({"type":"image_occlusion","image_path":"p.png"})", true},
      {R"({"type":"image_occlusion","target_rects":[[1,2,3,4],[5,6,7,8]],"target_rect":[1,2,3,4]})",
       R"({"type":"image_occlusion","target_rect":[1,2,3,4]})", false},
      {R"({"type":"standard","question":"","reponse":""})", R"({"type":"image_occlusion"})", false},
  };
  for (const Case& c : cases) {
    auto [unique, dups] = split_duplicates({card(c.b)}, {card(c.a)});
    EXPECT_EQ(dups, c.same ? 1 : 0) << c.a << " / " << c.b;
  }
}

TEST(AnkiDuplicates, KeepsTheFirstOfRepeatsInOrder) {
  FicheRef a = card(R"({"question":"a"})"), a2 = card(R"({"question":"a"})"), b = card(R"({"question":"b"})");
  FicheRef old = card(R"({"question":"old"})"), old2 = card(R"({"question":"old"})");
  auto [unique, dups] = split_duplicates({a, b, a2, old2}, {old});
  EXPECT_EQ(unique, (FicheList{a, b}));
  EXPECT_EQ(dups, 2);
}

}  // namespace
}  // namespace korvane::anki
