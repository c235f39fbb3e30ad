/*
 * Checks how newly imported cards are weighed against the cards a module already holds. Cards
 * written as JSON literals become fiches through one helper, then go to split_duplicates or
 * complete_pictures, which both take the incoming list first and the existing list second. The
 * first call hands back the cards to keep and a count of those dropped. The second may write
 * pictures into an existing card in place, and reports what it completed, what it counted as
 * duplicate and which cards are left over.
 */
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
  // Rows pin down what the comparison looks at. Styles, tags, interval and the image_paths list
  // don't count, and a missing type matches "standard". Outer spaces are ignored but inner ones
  // matter, and a picture counts by its file name without the folder, with either kind of slash.
  // Rectangles compare to one decimal: 10.04 and 10.01 both give 10.0, while 10.06 gives 10.1. An
  // empty target_rects equals an absent one, and the type alone keeps two otherwise empty cards
  // apart.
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
    // Card b plays the incoming card and a the one already in the module, so with one card on each
    // side the count can only be 0 or 1.
    auto [unique, dups] = split_duplicates({card(c.b)}, {card(c.a)});
    EXPECT_EQ(dups, c.same ? 1 : 0) << c.a << " / " << c.b;
  }
}

TEST(AnkiDuplicates, KeepsTheFirstOfRepeatsInOrder) {
  FicheRef a = card(R"({"question":"a"})"), a2 = card(R"({"question":"a"})"), b = card(R"({"question":"b"})");
  FicheRef old = card(R"({"question":"old"})"), old2 = card(R"({"question":"old"})");
  // a2 repeats a card of the same incoming list and old2 repeats one of the module, so both ways
  // of being a duplicate are counted, giving 2. The survivors a and b keep their incoming order.
  auto [unique, dups] = split_duplicates({a, b, a2, old2}, {old});
  EXPECT_EQ(unique, (FicheList{a, b}));
  EXPECT_EQ(dups, 2);
}

// The run again with the folder of the missing pictures: each new card either completes the card
// of the module it stands for, is a duplicate of it, or is another note.
TEST(AnkiDuplicates, ASecondRunCompletesTheCardsThatLackedTheirPictures) {
  struct Case {
    const char* note;
    const char* existing;
    const char* incoming;
    const char* after;  // the module's card once done; null: left unchanged
    // In each row the incoming card has exactly one outcome: completed is 1, duplicates is 1, or
    // rest is true and the card comes back to be handled as a new one.
    long long completed, duplicates;
    bool rest;
  };
  // The rows turn on whether the pictures of one card include those of the other. Incoming
  // pictures that extend the existing ones complete the card, fewer pictures make a duplicate, and
  // a.png against b.png makes another note. Texts have to agree, except that the filled-in
  // "(Réponse non spécifiée)" gives way to "(Voir l'image)".
  const Case cases[] = {
      {"a question picture found: the card gets it, its progress kept",
       R"j({"type":"standard","question":"Diagnostic ?","reponse":"OACR","interval":12,"due":"2026-12-30"})j",
       R"j({"type":"standard","question":"Diagnostic ?","reponse":"OACR","image_path":"/i/fo.png"})j",
       R"j({"type":"standard","question":"Diagnostic ?","reponse":"OACR","interval":12,"due":"2026-12-30",
           "image_path":"/i/fo.png"})j",
       1, 0, false},
      {"an answer made of its picture alone: the filled-in answer gives way",
       R"j({"type":"standard","question":"Image","reponse":"(Réponse non spécifiée)"})j",
       R"j({"type":"standard","question":"Image","reponse":"(Voir l'image)","answer_image_paths":["/i/a.png"]})j",
       R"j({"type":"standard","question":"Image","reponse":"(Voir l'image)","answer_image_paths":["/i/a.png"]
})j",
       1, 0, false},
      {"the answer's text stays when only a picture was missing beside it",
       R"j({"type":"cloze","question":"{{x}}","reponse":"Texte","answer_image_paths":["/i/a.png"]})j",
       R"j({"type":"cloze","question":"{{x}}","reponse":"Texte","answer_image_paths":["/i/a.png","/i/b.png"]})j",
       R"j({"type":"cloze","question":"{{x}}","reponse":"Texte","answer_image_paths":["/i/a.png","/i/b.png"]})j",
       1, 0, false},
      {"the second of two question pictures", R"j({"question":"q","reponse":"r","image_path":"/i/a.png"})j",
       R"j({"question":"q","reponse":"r","image_path":"/i/a.png","image_paths":["/i/a.png","/i/b.png"]})j",
       R"j({"question":"q","reponse":"r","image_path":"/i/a.png","image_paths":["/i/a.png","/i/b.png"]})j", 1,
       0, false},
      {"nothing the card lacks: a duplicate", R"j({"question":"q","reponse":"r","image_path":"/i/a.png"})j",
       R"j({"question":"q","reponse":"r"})j", nullptr, 0, 1, false},
      {"another picture: another note", R"j({"question":"q","reponse":"r","image_path":"/i/a.png"})j",
       R"j({"question":"q","reponse":"r","image_path":"/i/b.png"})j", nullptr, 0, 0, true},
      {"other texts", R"j({"question":"q","reponse":"r"})j",
       R"j({"question":"q","reponse":"autre","image_path":"/i/a.png"})j", nullptr, 0, 0, true},
      {"occlusion cards are left to the duplicate test",
       R"j({"type":"image_occlusion","target_rect":[1,2,3,4]})j",
       R"j({"type":"image_occlusion","image_path":"/i/a.png","target_rect":[1,2,3,4]})j", nullptr, 0, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FicheRef old = card(c.existing);
    // A copy of the value, taken before the call, because complete_pictures changes the card that
    // old refers to; without it a row with a null after would have nothing to compare with.
    const Json before = *old;
    FicheRef incoming = card(c.incoming);
    Completion done = complete_pictures({incoming}, {old});
    // The whole card is compared, so the first row also proves that interval 12 and the due date
    // survive the completion.
    EXPECT_EQ(*old, c.after ? Json::parse(c.after) : before);
    EXPECT_EQ(done.completed, c.completed);
    EXPECT_EQ(done.duplicates, c.duplicates);
    EXPECT_EQ(done.rest, c.rest ? FicheList{incoming} : FicheList{});
  }

  // Two notes the first run took for one, each picture lost: the first completes the card, the
  // second is another note again.
  FicheRef lost = card(R"j({"question":"Identifiez","reponse":"r"})j");
  FicheRef first = card(R"j({"question":"Identifiez","reponse":"r","image_path":"/i/a.png"})j");
  FicheRef second = card(R"j({"question":"Identifiez","reponse":"r","image_path":"/i/b.png"})j");
  // The order in the list matters: first puts a.png into lost, and only then does b.png clash with
  // it. This shows that a card completed earlier in the call is seen in its new state by the cards
  // after it.
  Completion done = complete_pictures({first, second}, {lost});
  EXPECT_EQ((*lost)["image_path"], "/i/a.png");
  EXPECT_EQ(done.completed, 1);
  EXPECT_EQ(done.rest, FicheList{second});
}

}  // namespace
}  // namespace korvane::anki
