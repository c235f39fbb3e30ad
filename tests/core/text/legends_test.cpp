#include "core/text/legends.h"

#include <gtest/gtest.h>

#include "styled.h"

namespace korvane::legends {
namespace {

using korvane::test_support::entry;
using korvane::test_support::styled;

struct PlainCase {
  std::string answer;
  std::optional<std::string> rest, legend;  // no legend: rest is the input
};

void expect_plain(const PlainCase& c) {
  const auto r = split_legend(Json(c.answer));
  if (!c.legend) {
    EXPECT_FALSE(r.legend) << c.answer;
    EXPECT_EQ(r.rest, Json(c.answer));
    return;
  }
  ASSERT_TRUE(r.legend) << c.answer;
  EXPECT_EQ(r.rest, Json(*c.rest)) << c.answer;
  EXPECT_EQ(*r.legend, Json(*c.legend)) << c.answer;
}

TEST(LegendSplit, NothingToSplit) {
  for (const Json& v :
       {Json(), Json(""), Json::object(), Json{{"styles", Json::array()}}, Json("Une réponse simple.")}) {
    const auto r = split_legend(v);
    EXPECT_FALSE(r.legend) << v.dump();
    EXPECT_EQ(r.rest, v);
  }
  const Json rec = Json{{"text", "Rien ici."}, {"styles", Json::array()}, {"extra", 1}};
  EXPECT_EQ(split_legend(rec).rest, rec);
}

TEST(LegendSplit, HeadingLine) {
  const std::vector<PlainCase> cases = {
      {"Vue latérale du crâne.\n📌 Légende :\n1. Os frontal", "Vue latérale du crâne.",
       "📌 Légende :\n1. Os frontal"},
      {"Texte\nLÉGENDE\nA\nLégende :\nB", "Texte", "LÉGENDE\nA\nLégende :\nB"},
      {"Texte\n- Structures (vue antérieure) :\nA", "Texte", "- Structures (vue antérieure) :\nA"},
      {"Texte\nlabels\nA\n\n", "Texte", "labels\nA\n\n"},
      {"Légende :\n1. a", "", "Légende :\n1. a"},
      {"abc\nLégende :\n", "abc", "Légende :\n"},
      {"abc\n  \n\nLégende :\nx", "abc\n  ", "Légende :\nx"},
      // The no-break space a French keyboard puts before a colon is white space.
      {"abc\nLégende\u00a0:\nx", "abc", "Légende\u00a0:\nx"},
      // Not headings: the last line, no accent, a plural, a word or number in front.
      {"texte\nLégende :", {}, {}},
      {"texte\nlegende :\nx", {}, {}},
      {"texte\nLégendes :\nx", {}, {}},
      {"texte\n1. Structures\nx", {}, {}},
  };
  for (const auto& c : cases) expect_plain(c);
}

TEST(LegendSplit, HeadingLineCarriesStylesBothWays) {
  // The line above the heading is 22 characters but 23 UTF-16 units: the emoji counts once.
  const Json data = styled(
      "Vue latérale du crâne😀\n😀 Légende :\n1. Os frontal",
      Json::array({entry("bold", "1.0", "2.3"), entry("red", "2.0", "3.5"), entry("blue", "1.4", "2.0"),
                   entry("green", "1.0", "2"), Json{{"tag", "bold"}, {"start", "1.0"}}, "pas un style"}));
  const auto r = split_legend(data);
  ASSERT_TRUE(r.legend);
  EXPECT_EQ(r.rest, styled("Vue latérale du crâne😀",
                           Json::array({entry("bold", "1.0", "1.22"), entry("blue", "1.4", "2.0")})));
  EXPECT_EQ(*r.legend, styled("😀 Légende :\n1. Os frontal",
                              Json::array({entry("bold", "1.0", "1.3"), entry("red", "1.0", "2.5")})));
}

TEST(LegendSplit, HeadingOnTheFirstLineWithStyles) {
  const Json data = styled(
      "Légende :\n1. a",
      Json::array({entry("bold", "1.0", "1.0"), entry("bold", "1.0", "2.2"), entry("bold", "2.0", "2.1")}));
  const auto r = split_legend(data);
  ASSERT_TRUE(r.legend);
  EXPECT_EQ(r.rest, styled("", Json::array({entry("bold", "1.0", "1.0")})));
  EXPECT_EQ(*r.legend, styled("Légende :\n1. a",
                              Json::array({entry("bold", "1.0", "2.2"), entry("bold", "2.0", "2.1")})));
}

TEST(LegendSplit, TrailingNumberedList) {
  const std::vector<PlainCase> cases = {
      {"Muscles de la loge antérieure.\n\n1. Biceps\n2. Brachial", "Muscles de la loge antérieure.",
       "Structures :\n1. Biceps\n2. Brachial"},
      // Blank lines and repeated lines leave the legend; the first number may close with ")".
      {"Intro\n 1) Cornée \n\n2. Iris\n2. Iris\n\n", "Intro", "Structures :\n1) Cornée\n2. Iris"},
      {"\n\n1. a\n2. b", "", "Structures :\n1. a\n2. b"},
      // A no-break space counts as the space after the number; a last main line of it stays.
      {"Intro\n\u00a0\n1.\u00a0a", "Intro\n\u00a0", "Structures :\n1.\u00a0a"},
  };
  for (const auto& c : cases) expect_plain(c);
  // "1.Cornea" has no space after its point: it ends the block, which then starts at "2. b".
  expect_plain({"Intro\n1. a\n1.Cornea\n2. b", {}, {}});
  // Lists starting at 2, at 01, of four-digit numbers, or on the first line are not taken here.
  expect_plain({"Intro\n2. a\n3. b", {}, {}});
  expect_plain({"Intro\n01. a\n02. b", {}, {}});
  expect_plain({"1. a\n2. b", {}, {}});
}

TEST(LegendSplit, TrailingNumberedListKeepsMainStylesOnly) {
  const Json data = styled(
      "Muscles de la loge antérieure.\n\n1. Biceps\n2. Brachial",
      Json::array({entry("bold", "1.0", "3.4"), entry("red", "3.0", "3.9"), entry("blue", "1.0", "1.7")}));
  const auto r = split_legend(data);
  ASSERT_TRUE(r.legend);
  EXPECT_EQ(r.rest, styled("Muscles de la loge antérieure.",
                           Json::array({entry("bold", "1.0", "2.0"), entry("blue", "1.0", "1.7")})));
  EXPECT_EQ(*r.legend, styled("Structures :\n1. Biceps\n2. Brachial", Json::array()));

  // An emoji in the last main line: the clipped end counts it as one column.
  const auto e = split_legend(styled("😀 Os\n1. a", Json::array({entry("bold", "1.1", "2.2")})));
  ASSERT_TRUE(e.legend);
  EXPECT_EQ(e.rest, styled("😀 Os", Json::array({entry("bold", "1.1", "1.4")})));
}

TEST(LegendSplit, TrailingStructureParagraphs) {
  const std::string worked = "Région : œil droit, coupe sagittale\n\nCornea;\nCornée\n\nIris;\nIris";
  expect_plain({worked, "Région : œil droit, coupe sagittale",
                "Structures :\n1. Cornea\n    Cornée\n2. Iris\n    Iris"});
  expect_plain({"Œil droit\n\nCornea;\nCornée\n\nIris;\nIris", "",
                "Structures :\n1. Œil droit\n2. Cornea\n    Cornée\n3. Iris\n    Iris"});

  const std::string stop = "Région : œil\n\n";
  const std::string sixty(60, 'a');
  // Sixty code points, each emoji being two UTF-16 units.
  std::string emoji60;
  for (int i = 0; i < 30; ++i) emoji60 += "😀a";
  expect_plain({stop + sixty, "Région : œil", "Structures :\n1. " + sixty});
  expect_plain({stop + emoji60, "Région : œil", "Structures :\n1. " + emoji60});
  expect_plain({stop + sixty + "a", {}, {}});
  expect_plain({stop + "Cornée.", {}, {}});
  expect_plain({stop + "Cornée?", {}, {}});
  expect_plain({stop + "Cornée\n\nIris", {}, {}});
  expect_plain(
      {stop + "Cornée\nCornea\n\nIris", "Région : œil", "Structures :\n1. Cornée\n    Cornea\n2. Iris"});
  expect_plain({stop + "Cornée\nCornea\n\nIris\nIris", "Région : œil",
                "Structures :\n1. Cornée\n    Cornea\n2. Iris\n    Iris"});
  // A paragraph of three lines or a line of 91 characters stops the scan; 90 does not.
  expect_plain({"Intro courte\n\na\nb\nc\n\nCornée\nCornea", "Intro courte\n\na\nb\nc",
                "Structures :\n1. Cornée\n    Cornea"});
  expect_plain({"Intro\n\n" + std::string(91, 'x') + "\n\nCornée\nCornea", "Intro\n\n" + std::string(91, 'x'),
                "Structures :\n1. Cornée\n    Cornea"});
  expect_plain({"Intro : x\n\n" + std::string(90, 'x') + "\n\nCornée\nCornea", "Intro : x",
                "Structures :\n1. " + std::string(90, 'x') + "\n2. Cornée\n    Cornea"});
}

TEST(LegendSplit, StructureParagraphsWithStyles) {
  const Json data = styled("Région : œil\n\nCornea;\nCornée\n\nIris;\nIris",
                           Json::array({entry("bold", "1.0", "1.6"), entry("red", "1.9", "3.2"),
                                        entry("blue", "3.0", "3.6"), entry("green", "x.0", "1.2")}));
  const auto r = split_legend(data);
  ASSERT_TRUE(r.legend);
  EXPECT_EQ(r.rest,
            styled("Région : œil", Json::array({entry("bold", "1.0", "1.6"), entry("red", "1.9", "2.0")})));
  EXPECT_EQ(*r.legend, styled("Structures :\n1. Cornea\n    Cornée\n2. Iris\n    Iris", Json::array()));
}

}  // namespace
}  // namespace korvane::legends
