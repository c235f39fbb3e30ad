/*
 * Checks multiple-choice cards in their two forms: the stored record, and the preview text in
 * which a proposition is a line starting with a tick box. The record tests show which entries
 * count as propositions, and that the search text and the HTML are built from that same filtered
 * list. The text tests write a preview, parse previews typed by hand, then chain the two to show
 * what survives the trip. Damaged records are expected to give empty results rather than errors.
 */
#include "core/text/qcm.h"

#include <gtest/gtest.h>

namespace korvane::qcm {
namespace {

Json card(Json choices) {
  return Json{{"type", "qcm"}, {"question", "Q"}, {"choices", std::move(choices)}};
}
// A null argument leaves the member out, so a missing text or a missing "correct" can be told
// apart from an empty one.
Json choice(Json text, Json correct = Json()) {
  Json c = Json::object();
  if (!text.is_null()) c["text"] = std::move(text);
  if (!correct.is_null()) c["correct"] = std::move(correct);
  return c;
}

TEST(QcmRecord, TypeTestIsExact) {
  EXPECT_TRUE(is_qcm(Json{{"type", "qcm"}}));
  for (const Json& v :
       {Json::array({"qcm"}), Json("qcm"), Json::object(), Json{{"type", "standard"}}, Json{{"type", "QCM"}}})
    EXPECT_FALSE(is_qcm(v)) << v.dump();
}

TEST(QcmRecord, ChoicesSkipBlankAndNonMapEntries) {
  // Missing, null, empty or mistyped choices all read as a card without propositions.
  for (const Json& f : {Json{{"type", "qcm"}}, card(Json()), card(Json::array()), card("pas une liste")}) {
    EXPECT_TRUE(choices(f).empty());
    EXPECT_EQ(haystack(f), "");
    EXPECT_EQ(to_html(f, "#10B981"), "");
  }
  const Json f =
      card(Json::array({choice("   "), "texte seul", choice(Json(), true), choice(" a<b ", 1),
                        choice("sans correct"), choice("vide", ""), choice("\u00a0"), choice("oui", "x")}));
  // Four of the eight entries remain: blank texts, a no-break space included, a bare string and an
  // entry without text are dropped. "correct" is read by truthiness, so 1 and "x" count as right
  // while "" and a missing member do not.
  const auto list = choices(f);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].text, " a<b ");
  EXPECT_TRUE(list[0].right);
  EXPECT_FALSE(list[1].right);
  EXPECT_FALSE(list[2].right);
  EXPECT_TRUE(list[3].right);
  // The texts are joined by one space without being trimmed, hence the two spaces after "a<b".
  EXPECT_EQ(haystack(f), " a<b  sans correct vide oui");
}

TEST(QcmRecord, PreviewHtmlLettersKeptPropositions) {
  // The blank entry is dropped before the letters are given, so the first proposition shown is A.
  const Json f = card(Json::array({choice(" "), choice("Vrai & \"sûr\"", true), choice("l'autre", false)}));
  EXPECT_EQ(to_html(f, "#10B981").toStdString(),
            "<div style=\"color:#10B981; font-weight:700\">✅ <b>A.</b> Vrai &amp; &quot;sûr&quot;</div>"
            "<div style=\"\">\u25AB\uFE0F <b>B.</b> l&#x27;autre</div>");
}

TEST(QcmRecord, LetteringGoesOnPastEight) {
  Json many = Json::array();
  for (int i = 0; i < 30; ++i) many.push_back(choice("p" + std::to_string(i)));
  const QString html = to_html(card(many), "#10B981");
  EXPECT_TRUE(html.contains("<b>H.</b> p7<"));
  EXPECT_TRUE(html.contains("<b>I.</b> p8<"));
  EXPECT_TRUE(html.contains("<b>Z.</b> p25<"));
  EXPECT_TRUE(html.contains("<b>AA.</b> p26<"));
  EXPECT_EQ(letter(0), "A");
  EXPECT_EQ(letter(7), "H");
  // Letters run on like spreadsheet columns: 26 is AA, 51 is the last of that series, AZ, and 52
  // opens BA.
  EXPECT_EQ(letter(51), "AZ");
  EXPECT_EQ(letter(52), "BA");
}

TEST(QcmText, PreviewTextWritesTickedLines) {
  // "correct" holds positions counted from 0: 1 given twice ticks "Deux" once, and 7, past the
  // end, is ignored.
  const Json item{{"choices", {"Un", "Deux", " Trois "}}, {"correct", {1, 1, 7}}, {"reponse", "Parce que."}};
  EXPECT_EQ(preview_text(item).toStdString(), "[ ] Un\n[x] Deux\n[ ]  Trois \n💡 Parce que.");
  EXPECT_EQ(preview_text(Json::object()), "");
  EXPECT_EQ(preview_text(Json{{"choices", {"A"}}, {"reponse", ""}}), "[ ] A");
}

TEST(QcmText, ParsePreviewReadsMarkersAndExplanation) {
  struct Case {
    std::string text;
    Json choices;
    std::string explanation;
  };
  const std::vector<Case> cases = {
      {"", Json::array(), ""},
      {"  [X]  vrai  \n[x]collé\n[ ] faux\n[]faux2\n[] faux3",
       Json::array({choice("vrai", true), choice("collé", true), choice("faux", false),
                    choice("faux2", false), choice("faux3", false)}),
       ""},
      {"[x]\n [ ] \n[]\n", Json::array(), ""},
      {"[a] pas une case\n- tiret", Json::array(), "[a] pas une case\n- tiret"},
      {"💡\nsuite", Json::array(), "\nsuite"},
      {"avant\n\n💡💡 double\n[x] après", Json::array({choice("après", true)}), "avant\ndouble"},
      {"[x] a\r\n[ ] b\rexpl\u2028[x] c\u2029",
       Json::array({choice("a", true), choice("b", false), choice("c", true)}), "expl"},
      {"\u00a0[x]\u00a0insécable\u00a0", Json::array({choice("insécable", true)}), ""},
  };
  for (const auto& c : cases) {
    // Lines may end with any of the breaks tried above. A box without text is dropped, "[a]" is no
    // box and falls into the explanation, and blank lines there vanish, except that a line holding
    // just the bulb leaves an empty one.
    const auto parsed = parse_preview(QString::fromStdString(c.text));
    EXPECT_EQ(parsed.choices, c.choices) << c.text;
    EXPECT_EQ(parsed.explanation.toStdString(), c.explanation) << c.text;
  }
}

TEST(QcmText, RoundTrip) {
  // The trip loses information: position 3 counts the empty choice that parsing then drops, the
  // second line of "Trois" moves to the explanation, and an explanation line that looks like a
  // ticked box becomes a proposition.
  const Json item{{"choices", {"  Un  ", "Deux", "", "Trois\nsuite", "Quatre"}},
                  {"correct", {0, 3}},
                  {"reponse", "Ligne 1\n\n  Ligne 2  \n[x] piège"}};
  const auto parsed = parse_preview(preview_text(item));
  EXPECT_EQ(parsed.choices, Json::array({choice("Un", true), choice("Deux", false), choice("Trois", true),
                                         choice("Quatre", false), choice("piège", true)}));
  EXPECT_EQ(parsed.explanation.toStdString(), "suite\nLigne 1\nLigne 2");
}

}  // namespace
}  // namespace korvane::qcm
