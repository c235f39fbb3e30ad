/*
 * Checks the way from a course text to filed cards without calling any service. A course is
 * planned as overlapping jobs, a job that fails is cut in two or set aside, a prompt is built, and
 * the reply is read into items, records and finally fiches. The paste-back tests cover the same
 * way when the user carries requests and answers by hand. Inputs are strings and Json values held
 * in memory; the one global touched is the AI_LOG hook, which its test must put back.
 */
#include "core/ai/cards.h"

#include <gtest/gtest.h>

#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/ai/paste.h"
#include "core/ai/pdf.h"
#include "core/ai/plan.h"
#include "core/storage/card_fields.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"
#include "core/text/text_bound.h"

namespace korvane {
namespace {

// Each pair is a half-open range of code points, from `a` up to but not including `b`.
std::vector<std::pair<long long, long long>> spans(const Json& st) {
  std::vector<std::pair<long long, long long>> out;
  for (const auto& j : st["jobs"]) out.emplace_back(j["a"], j["b"]);
  return out;
}
std::vector<long long> wants(const Json& st) {
  std::vector<long long> out;
  for (const auto& j : st["jobs"]) out.push_back(j["want"]);
  return out;
}

TEST(GenerationPlan, PartsFromLengthCountAndKind) {
  struct Case {
    size_t length;
    Json count;
    std::string kind;
    std::vector<std::pair<long long, long long>> spans;
    std::vector<long long> wants;
    long long total;
  };
  // The number of jobs follows from the cards per job (20, or 12 for qcm) and the text per job
  // (30000), whichever needs more. Inner borders are widened by 800 on both sides: 10000 in two
  // parts cuts at 5000, giving 0-5800 and 4200-10000. The ranges are clamped to the text, as the
  // 3000 case shows. The count is held between 5 and 100, so 200 becomes 100 and 3 becomes 5, and
  // a numeric string is accepted.
  const std::vector<Case> cases = {
      {10000, 40, "qr", {{0, 5800}, {4200, 10000}}, {20, 20}, 40},
      {20000, 30, "qcm", {{0, 7466}, {5866, 14133}, {12533, 20000}}, {10, 10, 10}, 30},
      {50000, 50, "qr", {{0, 17466}, {15866, 34133}, {32533, 50000}}, {17, 17, 16}, 50},
      {3000,
       200,
       "mix",
       {{0, 1400}, {0, 2000}, {400, 2600}, {1000, 3000}, {1600, 3000}},
       {20, 20, 20, 20, 20},
       100},
      {30000, 20, "qr", {{0, 30000}}, {20}, 20},
      {3000, "40", "qr", {{0, 2300}, {700, 3000}}, {20, 20}, 40},
      {3000, 3, "qr", {{0, 3000}}, {5}, 5},
  };
  for (const auto& c : cases) {
    const Json st = new_cards_state(std::string(c.length, 'a'), c.count, c.kind);
    EXPECT_EQ(spans(st), c.spans) << c.length;
    EXPECT_EQ(wants(st), c.wants) << c.length;
    EXPECT_EQ(st["total"], c.total);
  }
  EXPECT_EQ(new_cards_state(std::string(30001, 'a'), 20)["jobs"].size(), 2u);
  const Json big = new_cards_state(std::string(400000, 'a'), 5);
  // 400000 / 30000 rounds up to 14 jobs. Each must ask for at least one card, so the total rises
  // from 5 to 14.
  EXPECT_EQ(big["jobs"].size(), 14u);
  EXPECT_EQ(big["total"], 14);
  const Json qcm = new_cards_state("court", 100, "qcm");
  // 100 cards at 12 per job need 9 jobs. 100 = 9 * 11 + 1, and the first job takes the extra card.
  EXPECT_EQ(wants(qcm), (std::vector<long long>{12, 11, 11, 11, 11, 11, 11, 11, 11}));
  // Lengths count code points.
  EXPECT_EQ(new_cards_state("é😀", 40)["length"], 2);
  // The order of the keys is part of the expected text, not just their values.
  EXPECT_EQ(dump_json(new_cards_state("x", 5)).substr(0, 60),
            "{\"v\":1,\"kind\":\"qr\",\"count\":5,\"length\":1,\"total\":5,\"jobs\":[{\"");
}

TEST(GenerationPlan, SplitCutsOrSetsAside) {
  // Four jobs of 10 cards each; the second covers 25000 to 50000, widened to 24200-50800.
  Json st = new_cards_state(std::string(100000, 'a'), 40);
  Json& job = st["jobs"][1];
  job["got"] = 3;
  job["want"] = 10;
  // The job has 3 of its 10 cards, so it is closed at 3 and the other 7 go to the halves as 4 and
  // 3. The middle is 37500 and the halves overlap by 300 on each side of it. `job` is not used
  // after this call, which inserts into the array it refers to.
  EXPECT_TRUE(_split(st, st["jobs"][1], "trop long"));
  EXPECT_EQ(st["jobs"].size(), 6u);
  EXPECT_EQ(st["jobs"][1]["done"], true);
  EXPECT_EQ(st["jobs"][1]["want"], 3);
  const Json& left = st["jobs"][2];
  const Json& right = st["jobs"][3];
  EXPECT_EQ(left["a"], 24200);
  EXPECT_EQ(left["b"], 37800);
  EXPECT_EQ(left["want"], 4);
  EXPECT_EQ(right["a"], 37200);
  EXPECT_EQ(right["want"], 3);
  EXPECT_EQ(right["depth"], 1);
  EXPECT_EQ(st["jobs"][4]["a"], 49200);  // the third part follows the halves

  // A part needing one card: both halves ask for one, and the plan grows by one.
  Json one = new_cards_state(std::string(30000, 'a'), 5);
  one["jobs"][0]["got"] = 4;
  // One card is still missing, but a half cannot ask for zero: 4 + 1 + 1 makes the total 6.
  EXPECT_TRUE(_split(one, one["jobs"][0], "erreur"));
  EXPECT_EQ(one["jobs"][1]["want"], 1);
  EXPECT_EQ(one["jobs"][2]["want"], 1);
  EXPECT_EQ(one["total"], 6);

  std::vector<std::string> journal;
  AI_LOG = [&](const std::string& l) { journal.push_back(l); };
  Json small = new_cards_state(std::string(4999, 'a'), 7);
  // A text this short is not cut again. The job keeps the reason in `skip`, and the 7 cards it
  // still owed are added to `skipped`.
  EXPECT_FALSE(_split(small, small["jobs"][0], "réponse illisible"));
  EXPECT_EQ(small["jobs"][0]["skip"], "réponse illisible");
  EXPECT_EQ(small["skipped"], 7);
  Json deep = new_cards_state(std::string(20000, 'a'), 7);
  deep["jobs"][0]["depth"] = 4;
  EXPECT_FALSE(_split(deep, deep["jobs"][0], "erreur"));
  // The hook captures `journal` by reference, so it must be cleared before that local goes away.
  AI_LOG = nullptr;
  EXPECT_EQ(journal, (std::vector<std::string>{"Lot laissé de côté (réponse illisible) : 0-4999",
                                               "Lot laissé de côté (erreur) : 0-20000"}));
}

TEST(CardPrompt, KindAvoidListAndExactText) {
  const std::string p = _cards_prompt("COURS", 7, "qcm");
  EXPECT_EQ(
      p.rfind("À partir du texte de cours suivant, génère exactement 7 flashcards de révision médicale "
              "hautement pertinentes, en français : des QCM (type \"qcm\") comme aux examens de médecine. "
              "Réponds STRICTEMENT",
              0),
      0u);
  EXPECT_NE(p.find("uniquement le JSON brut.\n\nTexte du cours :\nCOURS"), std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 5), "COURS");
  EXPECT_NE(_cards_prompt("x", 1, "").find("des fiches question / réponse (type \"qr\")"), std::string::npos);
  std::vector<std::string> avoid;
  for (int i = 0; i < 75; ++i) avoid.push_back("Q" + std::to_string(i));
  avoid.back() = std::string(300, 'z');
  const std::string with = _cards_prompt("x", 1, "qr", avoid);
  const std::string tail = with.substr(with.find("\n\nFiches DÉJÀ faites"));
  EXPECT_EQ(tail.find("- Q14\n"), std::string::npos);
  // Of the 75 questions the last 60 are kept, so the list starts at Q15.
  EXPECT_NE(tail.find(":\n- Q15\n- Q16"), std::string::npos);
  // The question of 300 letters is cut to 120. With the dash and space that makes the 122
  // characters compared here, so a longer cut would fail.
  EXPECT_EQ(tail.substr(tail.size() - 122), "- " + std::string(120, 'z'));
}

TEST(ReplyReading, FencedWrappedAndCutOff) {
  const std::string cards =
      R"([{"type":"qr","question":" Q1 ","reponse":"R1"},{"type":"trous","question":"Le {{calcium}}.","reponse":""}])";
  const auto plain = _parse_items(cards);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0], (Json{{"type", "qr"}, {"question", "Q1"}, {"reponse", "R1"}}));
  EXPECT_EQ(_parse_items("```json\n" + cards + "\n```"), plain);
  EXPECT_EQ(_parse_items(R"({"n": 2, "fiches": )" + cards + R"(, "tags": []})"), plain);
  // Cut inside the third object: the complete ones are kept, the double braces are no candidates.
  EXPECT_EQ(_parse_items(cards.substr(0, cards.size() - 1) + R"(,{"type":"qr","question":"Q3","rep)"), plain);
  // With no complete object to salvage the reply is an error, whereas a valid empty list below is
  // simply no cards.
  EXPECT_THROW(_parse_items(R"([{"type":"qr","quest)"), ValueError);
  EXPECT_THROW(_parse_items(""), ValueError);
  EXPECT_TRUE(_parse_items("[]").empty());
  try {
    // A lone card is refused here, although parse_pasted accepts one.
    _parse_items(R"({"type":"qr","question":"Q","reponse":"R"})");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_EQ(std::string(e.what()), "La réponse de Gemini n'est pas une liste de cartes.");
  }
  // "JSON" in capitals stays in front: only the salvage reads it.
  EXPECT_EQ(_parse_items("```JSON\n" + cards + "\n```"), plain);
}

// A proposed card's record is what a generation's plan keeps on disk: it reads back as the same
// card, in the same bytes, its propositions' positions held even past a blank one.
TEST(ProposedCards, TheRecordReadsBackAsTheSameCard) {
  struct Case {
    ProposedCard card;
    std::string bytes;
  };
  // In the last case the blank proposition stays in the record. Dropping it would move "C" from
  // position 2 to 1 and leave `correct` pointing past the end.
  const std::vector<Case> cases = {
      {{"qr", "Q", "R", {}, {}}, R"({"type":"qr","question":"Q","reponse":"R"})"},
      {{"trous", "Le {{cœur}}", "", {}, {}}, R"({"type":"trous","question":"Le {{cœur}}","reponse":""})"},
      {{"qcm", "Q", "Parce que", {"A", "", "C"}, {2}},
       R"({"type":"qcm","question":"Q","reponse":"Parce que","choices":["A","","C"],"correct":[2]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump_json(c.card.record()), c.bytes);
    EXPECT_EQ(ProposedCard::read(parse_json(c.bytes)), c.card) << c.bytes;
  }
  // A record edited by hand reads leniently: texts trimmed, positions in any whole form, the rest
  // left out.
  const ProposedCard odd = ProposedCard::read(Json{
      {"type", "qcm"}, {"question", " Q "}, {"choices", {" A", 7, nullptr}}, {"correct", {"1", 0.0, "x"}}});
  // The number 7 becomes text and null becomes a blank that keeps its place. "1" and 0.0 are read
  // as positions 1 and 0, in the order given, and "x" is left out.
  EXPECT_EQ(odd, (ProposedCard{"qcm", "Q", "", {"A", "7", ""}, {1, 0}}));
  EXPECT_EQ(ProposedCard::read(Json("texte")), ProposedCard{});
}

TEST(ReplyReading, ItemRules) {
  struct Case {
    Json element;
    Json item;  // null: dropped
  };
  // Propositions with right answers make a qcm whatever `type` says; without right answers the
  // item is dropped. In the third case the blank proposition goes first, leaving four: positions 4
  // and -1 are then out of range, "x" is no number, the second 3 is a repeat, and "1" and 3
  // remain, sorted. A "trous" needs its double braces, and an unknown type such as "QCM" in
  // capitals falls back to "qr".
  const std::vector<Case> cases = {
      {{{"type", "qr"}, {"question", "Q"}, {"choix", {"a", "b"}}, {"bonnes", {1}}},
       {{"type", "qcm"}, {"question", "Q"}, {"reponse", ""}, {"choices", {"a", "b"}}, {"correct", {1}}}},
      {{{"type", "qr"}, {"question", "Q"}, {"choix", {"a", "b"}}}, nullptr},
      {{{"question", "Q"}, {"choix", {"A", " ", "B", "C", "D"}}, {"bonnes", {4, 3, "1", 3, "x", -1}}},
       {{"type", "qcm"},
        {"question", "Q"},
        {"reponse", ""},
        {"choices", {"A", "B", "C", "D"}},
        {"correct", {1, 3}}}},
      {{{"type", "trous"}, {"question", "Le {{calcium}}"}, {"reponse", nullptr}},
       {{"type", "trous"}, {"question", "Le {{calcium}}"}, {"reponse", ""}}},
      {{{"type", "trous"}, {"question", "sans accolades"}, {"reponse", ""}}, nullptr},
      {{{"type", "qr"}, {"question", "Le {{x}}"}, {"reponse", "R"}},
       {{"type", "qr"}, {"question", "Le {{x}}"}, {"reponse", "R"}}},
      {{{"type", "QCM"}, {"question", "Q"}, {"reponse", "R"}},
       {{"type", "qr"}, {"question", "Q"}, {"reponse", "R"}}},
      {{{"type", "qr"}, {"question", 12}, {"reponse", 0}}, nullptr},
      {{{"type", "qr"}, {"question", 12}, {"reponse", "douze"}},
       {{"type", "qr"}, {"question", "12"}, {"reponse", "douze"}}},
      {"not an object", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = items_of({c.element});
    if (c.item.is_null())
      EXPECT_TRUE(got.empty()) << c.element.dump();
    else
      EXPECT_EQ(got, std::vector<Json>{c.item}) << c.element.dump();
  }
}

TEST(JsonBlock, CutOutOfAnswers) {
  EXPECT_EQ(_extract_json_block(""), "");
  EXPECT_EQ(_extract_json_block("```json\n[1]\n```"), "[1]");
  // A text that already starts with a bracket is returned whole, trailing words included.
  EXPECT_EQ(_extract_json_block("[1] voilà"), "[1] voilà");
  EXPECT_EQ(_extract_json_block("  pas de json  "), "pas de json");
  // The closing bracket comes before the opening one, so there is no block and the text comes back
  // as it is.
  EXPECT_EQ(_extract_json_block("a ] puis [ b"), "a ] puis [ b");
  EXPECT_EQ(_extract_json_block("Voici {\"a\": [1]} fin"), "{\"a\": [1]}");
}

TEST(PasteBack, RequestsCutByLinkLength) {
  const std::string course(45000, 'c');
  const auto three = paste_prompts(course, 40);
  ASSERT_EQ(three.size(), 3u);
  // 40 cards over three requests are 14, 13 and 13.
  EXPECT_EQ(three[0].second, 14);
  EXPECT_EQ(three[2].second, 13);
  EXPECT_EQ(three[1].first.rfind("(Partie 2 / 3 de mon cours : réponds seulement pour cette partie.)\n\n", 0),
            0u);
  EXPECT_NE(three[0].first.find("génère exactement 14 flashcards"), std::string::npos);
  // The first third ends at 15000 and takes 400 more characters from the next one.
  EXPECT_NE(three[0].first.find(":\n" + std::string(15400, 'c') + "\n\nMets tout ce JSON"),
            std::string::npos);
  EXPECT_EQ(paste_prompts(std::string(15000, 'c'), 3).size(), 1u);
  EXPECT_EQ(paste_prompts(std::string(15000, 'c'), 3)[0].second, 5);
  EXPECT_EQ(paste_prompts(std::string(15000, 'c'), 500)[0].first.rfind("À partir", 0), 0u);
  EXPECT_EQ(paste_prompts(std::string(250000, 'c'), 5, "qr", 34000).size(), 5u);

  // Spaces weigh three characters in a link: 12000 of them need more than one request.
  const std::string spaced(12000, ' ');
  // The spaces alone weigh 36000, above the limit of 34000. The letter at each end keeps them from
  // being trimmed away as blank margins.
  const auto cut = paste_prompts("x" + spaced + "x", 40, "qr", 34000);
  EXPECT_GT(cut.size(), 1u);
  long long asked = 0;
  for (const auto& [request, k] : cut) {
    size_t encoded = 0;
    // Counts the request as percent-encoded: an unreserved byte stays one character, any other
    // byte becomes three, so "é" with its two bytes weighs 6.
    for (unsigned char c : request) encoded += std::isalnum(c) || std::strchr("-._~", c) ? 1 : 3;
    EXPECT_LE(encoded + 40, 34000u);
    asked += k;
  }
  EXPECT_EQ(asked, 40);
  EXPECT_THROW(paste_prompts("  \n "), ValueError);
}

TEST(PasteBack, PastedAnswers) {
  EXPECT_TRUE(parse_pasted("   ").empty());
  EXPECT_TRUE(parse_pasted("Bonjour, pas de JSON ici.").empty());
  const std::string card = R"({"type":"qr","question":"Q1","reponse":"R1"})";
  EXPECT_EQ(parse_pasted("Voici :\n```json\n[" + card + "]\n```\nBonne chance").size(), 1u);
  // The two questions differ just in case and outer spaces, so they count as one card and the
  // first answer wins.
  const auto twice = parse_pasted("```json\n[" + card + "]\n```\n```\n[" +
                                  R"({"type":"qr","question":" q1 ","reponse":"autre"})" + "]\n```");
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0]["reponse"], "R1");
  EXPECT_EQ(parse_pasted("```json\n[" + card + ", {\"type\":\"qr\",\"question\":\"Q2\",\"rep").size(), 1u);
  EXPECT_EQ(parse_pasted(card).size(), 1u);
  // The list of tags comes first but holds no cards; the cards are found in the later list.
  EXPECT_EQ(parse_pasted(R"({"tags": ["a"], "cartes": [)" + card + "]}").size(), 1u);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(ProposedCards, AReplysTextsBeyondTheCardBoundAreCutWithTheirNote) {
  // Every other character an emoji: a bound counted in UTF-16 units would cut sooner.
  std::string big;
  for (long long i = 0; i < text::MAX_TEXT_CHARS + 500000; ++i) big += i % 2 ? "x" : "😀";
  // The gap of the "trous" card stands at the front so that it survives the cut at the end;
  // without it the item would be dropped.
  const Json reply = Json::array(
      {{{"type", "qr"}, {"question", "Q1"}, {"reponse", big}},
       {{"type", "qcm"}, {"question", big}, {"choix", {"A", big, "C"}}, {"bonnes", {0}}, {"reponse", "e"}},
       {{"type", "trous"}, {"question", "Le {{calcium}}. " + big}, {"reponse", ""}}});
  const std::vector<Json> items = _parse_items(dump_json(reply));
  ASSERT_EQ(items.size(), 3u);
  // The note counts towards the bound: a cut text has exactly MAX_TEXT_CHARS code points with the
  // note at its end.
  auto held = [](const std::string& s) {
    return text::utf8_length(s) == text::MAX_TEXT_CHARS && s.ends_with(text::CUT_NOTE);
  };
  // What the preview shows is already held, and so is what it files.
  EXPECT_TRUE(held(ProposedCard::read(items[0]).reponse));
  EXPECT_TRUE(held(ProposedCard::read(items[1]).question));
  EXPECT_TRUE(held(ProposedCard::read(items[1]).choices[1]));
  EXPECT_TRUE(held(ProposedCard::read(items[2]).question));
  const std::vector<FicheRef> cards = cards_to_fiches(items);
  ASSERT_EQ(cards.size(), 3u);
  for (const FicheRef& c : cards) EXPECT_EQ(text::texts_beyond_bound(*c), 0);
  EXPECT_TRUE(held(text::text_of(card::REPONSE.value(*cards[0]))));
  EXPECT_EQ(card::TYPE.read(*cards[2]), QStringLiteral("cloze"));
  // A record kept on disk before the bound, or corrected in the preview, is held as it is filed.
  ProposedCard corrected{"qr", "Q", big, {}, {}};
  // This card was built directly and never went through the reply reader, so fiche() itself has to
  // make the cut.
  FicheRef filed = corrected.fiche();
  ASSERT_TRUE(filed);
  EXPECT_TRUE(held(text::text_of(card::REPONSE.value(*filed))));
}

}  // namespace
}  // namespace korvane
