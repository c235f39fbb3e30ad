/*
 * Checks questions whose hidden words sit in {{...}}: finding the holes, drawing them masked or
 * revealed with their styles, and turning older cards into that form. An older card has [...] in
 * the question and the full text in the answer, so conversion aligns the two and puts braces
 * around the words the markers stood for. Style ranges are written "line.column", lines from 1 and
 * columns from 0, with the end excluded. Columns, spans and rendered indexes count code points,
 * which the emoji and accented cases pin down. The tests build their cards in memory and share no
 * state.
 */
#include "core/text/cloze.h"

#include <gtest/gtest.h>

#include "styled.h"

#include "core/text/codepoints.h"

namespace korvane::cloze {
namespace {

using korvane::test_support::entry;
using korvane::test_support::styled;

using richtext::TagList;
using richtext::TagSet;
using text::to_u32;

std::string utf8(const std::u32string& s) {
  return text::to_utf8(s);
}

TEST(ClozeHoles, MaskingAndRevealing) {
  struct Case {
    std::string question, masked, revealed;
  };
  // Braces pair up innermost first where they can, and the outer hole wins. In "{{a {{b::x}} c::in
  // {{d}} dice}} e" the "::" inside the inner hole does not split the outer one: the word is "a b
  // c" and the hint "in d dice". A leading c with numbers is dropped before that split, the first
  // remaining "::" starts the hint, and a blank hint falls back to [...]. An opening left without
  // its closing braces stays as text, so "{{a{{b}}" reveals "a{{b".
  const std::vector<Case> cases = {
      {"Le facteur {{IV}} est le calcium", "Le facteur [...] est le calcium", "Le facteur IV est le calcium"},
      {"{{IV::chiffre romain}}", "[chiffre romain]", "IV"},
      {"{{IV::  chiffre  }}", "[chiffre]", "IV"},
      {"{{IV::   }}", "[...]", "IV"},
      {"{{c1::mot}}", "[...]", "mot"},
      {"{{c12::mot::indice}}", "[indice]", "mot"},
      {"{{}}", "[...]", ""},
      {"{{a::b::c}}", "[b::c]", "a"},
      {"{{a{{b}}", "[...]", "a{{b"},
      {"{{mot", "{{mot", "{{mot"},
      {"x {{deux\nlignes}} y", "x [...] y", "x deux\nlignes y"},
      {"😀 {{ab}} 😀 {{c::d}}", "😀 [...] 😀 [d]", "😀 ab 😀 c"},
      // Several numbers on one hole: all holes are on the one card, the numbers mean nothing.
      {"La {{c1,2::warfarine}} est un {{c3::AVK}}.", "La [...] est un [...].", "La warfarine est un AVK."},
      {"{{c10,2,3::mot::indice}}", "[indice]", "mot"},
      // A hole inside a hole is plain text of the outer one: its braces, number and hint go.
      {"{{c1::Le {{c2::nœud sinusal}} est le pacemaker}} physiologique.", "[...] physiologique.",
       "Le nœud sinusal est le pacemaker physiologique."},
      {"{{a {{b::x}} c::in {{d}} dice}} e", "[in d dice] e", "a b c e"},
      {"{{c1::x {{c2::y {{c3::z}}}}}}", "[...]", "x y z"},
      {"{{a {{b}} {{c}}", "[...] [...]", "a {{b c"},
  };
  // plain and render are separate ways to the same text, so each row holds both to one expected
  // string.
  for (const auto& c : cases) {
    EXPECT_EQ(plain(Json(c.question)).toStdString(), c.masked) << c.question;
    EXPECT_EQ(plain(Json(c.question), true).toStdString(), c.revealed) << c.question;
    EXPECT_EQ(utf8(render(Json(c.question), false).text), c.masked) << c.question;
    EXPECT_EQ(utf8(render(Json(c.question), true).text), c.revealed) << c.question;
  }
  // An unclosed "{{" is no hole, while a line break inside a closed one does not end it.
  EXPECT_FALSE(has_holes(Json("{{mot")));
  EXPECT_TRUE(has_holes(Json("a {{deux\nlignes}}")));
  EXPECT_EQ(find_holes(U"x {{deux\nlignes}} y").size(), 1u);
  EXPECT_TRUE(has_holes(Json("{{c1,2::mot}}")));
  EXPECT_TRUE(is_cloze(Fiche{{"type", "cloze"}, {"question", "{{c1::Le {{c2::x}} y}}"}}));
}

TEST(ClozeRender, InnerHoleKeepsTheStylesOfItsWord) {
  // «nœud» is red inside the inner hole; revealed, the outer hole shows it red among its own words.
  const Json q = styled("{{c1::Le {{c2::nœud}} sinusal}}", Json::array({entry("red", "1.15", "1.19")}));
  // The red range covers columns 15 to 18 of the source. Once "{{c1::" and "{{c2::" are gone,
  // "nœud" starts at 3, hence red on 3 to 6, while the cloze tag runs over the whole outer word.
  const auto shown = render(q, true);
  ASSERT_EQ(utf8(shown.text), "Le nœud sinusal");
  for (size_t i = 0; i < shown.text.size(); ++i) {
    EXPECT_TRUE(shown.tags[i].count("cloze")) << i;
    EXPECT_EQ(shown.tags[i].count("red") == 1, i >= 3 && i < 7) << i;
  }
  EXPECT_EQ(utf8(render(q, false).text), "[...]");
}

TEST(ClozeRender, TagsOfMasksAndRevealedWords) {
  const Json q = styled("Le facteur {{IV}} est", Json::array({entry("red", "1.13", "1.15")}));
  // "Le facteur " is 11 characters, so the five of "[...]" take indexes 11 to 15. They carry
  // cloze_mask alone: the red of the hidden word must not show through.
  const auto masked = render(q, false);
  ASSERT_EQ(masked.text.size(), masked.tags.size());
  for (size_t i = 0; i < masked.text.size(); ++i)
    EXPECT_EQ(masked.tags[i], (i >= 11 && i < 16 ? TagSet{"cloze_mask"} : TagSet{})) << i;

  // Revealed, "IV" moves from columns 13 and 14 to 11 and 12 as the two opening braces go, and its
  // red moves with it. Index 13 is the space after the hole and gets no tag.
  const auto shown = render(q, true);
  ASSERT_EQ(utf8(shown.text), "Le facteur IV est");
  EXPECT_EQ(shown.tags[11], (TagSet{"cloze", "red"}));
  EXPECT_EQ(shown.tags[12], (TagSet{"cloze", "red"}));
  EXPECT_TRUE(shown.tags[13].empty());
}

TEST(ClozeRender, StylesOutsideHolesMoveWithTheirCharacters) {
  // Bold over the whole text, and an emoji in front: every rule counts it as one character.
  const std::string text = "😀Le {{IV}} x";
  // The source has 12 code points, so the end 1.13 runs one past the text; the bold still reaches
  // the last character.
  const Json q = styled(text, Json::array({entry("bold", "1.0", "1.13")}));
  const auto shown = render(q, true);
  ASSERT_EQ(utf8(shown.text), "😀Le IV x");
  for (size_t i = 0; i < shown.text.size(); ++i) {
    EXPECT_TRUE(shown.tags[i].count("bold")) << i;
    EXPECT_EQ(shown.tags[i].count("cloze") == 1, i == 4 || i == 5) << i;
  }
  // The mask at 4 to 8 drops even a bold that spans the whole hole. The weight of 700 it has in
  // the HTML below therefore comes from the mask's own style.
  const auto masked = render(q, false);
  ASSERT_EQ(utf8(masked.text), "😀Le [...] x");
  for (size_t i = 0; i < masked.text.size(); ++i)
    EXPECT_EQ(masked.tags[i].count("bold") == 1, i < 4 || i > 8) << i;

  EXPECT_EQ(
      to_html(q, false).toStdString(),
      "<span style=\"font-weight:700\">😀Le </span><span style=\"font-weight:700;color:#0EA5E9\">[...]</span>"
      "<span style=\"font-weight:700\"> x</span>");
  // Text from the card is escaped, so a word that looks like a tag is shown and not interpreted.
  EXPECT_EQ(to_html(Json("a {{<b>}}"), true).toStdString(),
            "a <span style=\"color:#EA580C\">&lt;b&gt;</span>");
}

TEST(ClozeRender, EmptyAndHolelessQuestions) {
  // A null question and an empty string both give no text and no tags.
  for (const Json& q : {Json(), Json("")}) {
    EXPECT_TRUE(render(q, true).text.empty());
    EXPECT_TRUE(render(q, true).tags.empty());
  }
  const Json q = styled("sans trou", Json::array({entry("bold", "1.0", "1.4")}));
  const auto t = render(q, false);
  EXPECT_EQ(utf8(t.text), "sans trou");
  EXPECT_EQ(t.tags, richtext::char_tags(q).tags);
}

// A card counts when its type is cloze and its question, plain or styled, has a hole and no old
// heading. Missing fields and a value that is not an object give false instead of throwing.
TEST(ClozeCards, RecognisesTheCurrentFormatOnly) {
  const std::vector<std::pair<Json, bool>> cases = {
      {Json{{"type", "cloze"}, {"question", "Le {{IV}}"}}, true},
      {Json{{"type", "cloze"}, {"question", styled("Le {{IV}}", Json::array())}}, true},
      {Json{{"type", "cloze"}, {"question", "[Texte à trous]\n\nLe {{IV}}"}}, false},
      {Json{{"type", "cloze"}, {"question", "Le [...]"}}, false},
      {Json{{"type", "standard"}, {"question", "Le {{IV}}"}}, false},
      {Json{{"question", "Le {{IV}}"}}, false},
      {Json{{"type", "cloze"}}, false},
      {Json("cloze"), false},
  };
  for (const auto& [fiche, want] : cases) EXPECT_EQ(is_cloze(fiche), want) << fiche.dump();
}

TEST(ClozeCards, OldHeadingIsHiddenWithItsStyles) {
  // Without a heading the value comes back as it was, still a plain string; after a cut it is in
  // styled form, even with no ranges.
  const Json plain_q = "Le [...] x";
  EXPECT_EQ(strip_old_prefix(plain_q), plain_q);

  const Json with_prefix = "[Texte à trous (Anki)]  \n\nLe [...] x";
  EXPECT_EQ(strip_old_prefix(with_prefix), styled("Le [...] x", Json::array()));

  // "à" and the emoji are one character each: the bold range lands on "😀Le" after the cut.
  const Json styled_q = styled("[Texte à trous] 😀Le [...]", Json::array({entry("bold", "1.0", "1.19")}));
  EXPECT_EQ(strip_old_prefix(styled_q), styled("😀Le [...]", Json::array({entry("bold", "1.0", "1.3")})));

  const Json old_card{{"type", "cloze"}, {"question", with_prefix}};
  EXPECT_EQ(display_question(old_card), styled("Le [...] x", Json::array()));
  // The heading is hidden for cloze cards alone; another type keeps the same text untouched.
  const Json other{{"type", "standard"}, {"question", with_prefix}};
  EXPECT_EQ(display_question(other), with_prefix);
  EXPECT_EQ(display_question(Json{{"type", "cloze"}}), Json(""));
}

struct Migration {
  std::string question, answer;
  std::string new_question, new_answer;
};

TEST(ClozeMigration, ConvertsOldCards) {
  // Text around the markers must match the answer, up to a blank line or its end. The fourth row
  // finds nothing before the blank line, so the marker takes "Infos" beyond it. With "A x B y B"
  // the hole runs to the last " B", and of two touching markers the first takes one character, the
  // second the rest. Spaces at the edges of a hidden word stay outside the braces.
  const std::vector<Migration> cases = {
      {"[Texte à trous]\n\nLe facteur [...] est le calcium", "Le facteur IV est le calcium\n\nCoagulation",
       "Le facteur {{IV}} est le calcium", "Coagulation"},
      {"Le facteur IV est le [...]", "Le facteur IV est le calcium\n\nInfos",
       "Le facteur IV est le {{calcium}}", "Infos"},
      {"Le facteur IV est le [...]", "Le facteur IV est le calcium  ", "Le facteur IV est le {{calcium}}",
       ""},
      {"Le facteur IV est le [...]", "Le facteur IV est le \n\nInfos", "Le facteur IV est le \n\n{{Infos}}",
       ""},
      {"A [...] B", "A x B y B", "A {{x B y}} B", ""},
      {"A [...][...] B", "A xy B", "A {{x}}{{y}} B", ""},
      {"Le facteur [...] est", "Le facteur  IV  est", "Le facteur  {{IV}}  est", ""},
      {"😀 [...] fin", "😀 mot fin\n\n😀 info", "😀 {{mot}} fin", "😀 info"},
  };
  for (const auto& c : cases) {
    // The interval stands for the fields conversion has no business with; it must survive.
    Fiche f{{"type", "cloze"}, {"question", c.question}, {"reponse", c.answer}, {"interval", 3}};
    ASSERT_TRUE(convert_old(f)) << c.question;
    EXPECT_EQ(f["question"], styled(c.new_question, Json::array())) << c.question;
    EXPECT_EQ(f["reponse"], styled(c.new_answer, Json::array())) << c.question;
    EXPECT_EQ(f["interval"], 3);
    EXPECT_TRUE(is_cloze(f)) << c.question;
  }
}

TEST(ClozeMigration, AlignmentOfTheFirstExample) {
  // Spans are half-open offsets into the answer: "IV" is 11 to 13. The end, 28, is where the
  // question's text stops, and what follows, trimmed, becomes the new answer.
  const auto spans =
      hidden_spans(U"Le facteur [...] est le calcium", U"Le facteur IV est le calcium\n\nCoagulation");
  ASSERT_TRUE(spans);
  EXPECT_EQ(spans->spans, (std::vector<std::pair<size_t, size_t>>{{11, 13}}));
  EXPECT_EQ(spans->end, 28u);
  const auto last = hidden_spans(U"Le facteur IV est le [...]", U"Le facteur IV est le calcium\n\nInfos");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->spans, (std::vector<std::pair<size_t, size_t>>{{21, 28}}));
}

TEST(ClozeMigration, LeavesUnconvertibleCardsAlone) {
  // In order: text before the marker differs, text after it differs, nothing is hidden, only
  // spaces are hidden, no marker, already converted, not a cloze card.
  const std::vector<Fiche> cases = {
      {{"type", "cloze"}, {"question", "Le [...] x"}, {"reponse", "La IV x"}},
      {{"type", "cloze"}, {"question", "Le [...] x"}, {"reponse", "Le IV y"}},
      {{"type", "cloze"}, {"question", "Le [...]"}, {"reponse", "Le "}},
      {{"type", "cloze"}, {"question", "A [...] B"}, {"reponse", "A   B"}},
      {{"type", "cloze"}, {"question", "Pas de marqueur"}, {"reponse", "Pas de marqueur"}},
      {{"type", "cloze"}, {"question", "Le {{IV}}"}, {"reponse", "Le IV"}},
      {{"type", "standard"}, {"question", "Le [...] x"}, {"reponse", "Le IV x"}},
  };
  for (const auto& original : cases) {
    Fiche f = original;
    EXPECT_FALSE(convert_old(f)) << original.dump();
    // A refusal must leave no half-written card, so the whole value is compared.
    EXPECT_EQ(f, original);
  }
}

TEST(ClozeMigration, KeepsTheAnswersStyles) {
  // Red on "IV" and bold on "Coagulation", with an emoji in front of both.
  Fiche f{{"type", "cloze"},
          {"question", "[Texte à trous]\n😀 [...] x"},
          {"reponse", styled("😀 IV x\n\nCoagulation",
                             Json::array({entry("red", "1.2", "1.4"), entry("bold", "3.0", "3.11")}))}};
  ASSERT_TRUE(convert_old(f));
  EXPECT_EQ(f["question"], styled("😀 {{IV}} x", Json::array({entry("red", "1.4", "1.6")})));
  EXPECT_EQ(f["reponse"], styled("Coagulation", Json::array({entry("bold", "1.0", "1.11")})));
}

TEST(ClozeMigration, CountMatchesMigrationAndChangesNothing) {
  ModuleCollection data;
  auto old1 =
      make_fiche({{"type", "cloze"}, {"question", "[Texte à trous]\nLe [...] x"}, {"reponse", "Le IV x"}});
  auto old2 = make_fiche({{"type", "cloze"}, {"question", "A [...]"}, {"reponse", "A mot"}});
  auto stuck = make_fiche({{"type", "cloze"}, {"question", "A [...] B"}, {"reponse", "A   B"}});
  auto current = make_fiche({{"type", "cloze"}, {"question", "Le {{IV}}"}});
  // A string in place of a card and a null pointer must be passed over, as must the current card
  // and the one whose marker hides only spaces.
  data["Physio"]->assign({old1, make_fiche(Json("pas une fiche")), current, nullptr});
  data["Physio > Coag"]->assign({old2, stuck});
  // A copy of the value, since old1 points at the very card the collection holds.
  const Json before_old1 = *old1;

  EXPECT_EQ(count_convertible(data), 2);
  EXPECT_EQ(*old1, before_old1);
  EXPECT_EQ(migrate_all(data), 2);
  EXPECT_EQ((*old1)["question"], styled("Le {{IV}} x", Json::array()));
  // Converted cards no longer qualify, so a second run changes nothing and the count falls to
  // zero.
  EXPECT_EQ(migrate_all(data), 0);
  EXPECT_EQ(count_convertible(data), 0);
}

}  // namespace
}  // namespace korvane::cloze
