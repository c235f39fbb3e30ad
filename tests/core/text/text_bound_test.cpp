/*
 * Checks how over-long texts are cut, first on one string with bound_text, then on a whole card
 * with bound_card_texts. A cut text holds exactly MAX_TEXT_CHARS code points with CUT_NOTE as its
 * last part, so a second pass finds nothing more to cut. texts_beyond_bound gives the same count
 * as the cutting pass but leaves the card as it was. For styled texts the spans must follow the
 * cut, which richtext::char_tags shows per code point.
 */
#include "core/text/text_bound.h"

#include <gtest/gtest.h>

#include "core/storage/card_fields.h"
#include "core/text/richtext.h"

namespace korvane::text {
namespace {

// `n` code points, every other one an emoji: a count in UTF-16 units would read half as many more.
std::string emoji_text(long long n) {
  std::string out;
  // The emoji takes four bytes in UTF-8 and the "a" one, so ten code points need 25 bytes and
  // three per code point leave room.
  out.reserve(size_t(n) * 3);
  for (long long i = 0; i < n; ++i) out += i % 2 ? "a" : "🩺";
  return out;
}

bool ends_with_note(std::string_view s) {
  return s.ends_with(CUT_NOTE);
}

TEST(TextBound, CutsOnlyBeyondTheBoundCountedInCodePoints) {
  struct Case {
    long long length;
    bool cut;
  };
  for (const Case c : {Case{10, false}, Case{MAX_TEXT_CHARS, false}, Case{MAX_TEXT_CHARS + 1, true},
                       Case{3 * MAX_TEXT_CHARS, true}}) {
    const std::string source = emoji_text(c.length);
    // bound_text edits its argument in place, so the source is kept apart for the comparisons.
    std::string s = source;
    EXPECT_EQ(bound_text(s), c.cut) << c.length;
    if (!c.cut) {
      EXPECT_EQ(s, source);
      continue;
    }
    EXPECT_EQ(utf8_length(s), MAX_TEXT_CHARS) << c.length;
    EXPECT_TRUE(ends_with_note(s));
    // Sizes here are in bytes, unlike the bound, which counts code points.
    const std::string_view kept = std::string_view(s).substr(0, s.size() - CUT_NOTE.size());
    EXPECT_TRUE(std::string_view(source).starts_with(kept));
  }
}

TEST(TextBound, AStyledTextKeepsItsSpansOnWhatRemainsAndNoneOverTheNote) {
  // Two lines; the spans: one on the first line, one running past the cut, one beyond it.
  const std::string text = "🩺 gras\n" + emoji_text(2 * MAX_TEXT_CHARS);
  // Positions read line.column, with lines from 1 and columns from 0. The first line has 7 code
  // points with its newline, so bold covers indices 0 and 1 and red starts at 7 + 3 = 10.
  Json card = {
      {card::QUESTION.key,
       card::styled_record(text, Json::array({card::span_record("bold", "1.0", "1.2"),
                                              card::span_record("red", "2.3", card::span::TEXT_END),
                                              card::span_record("blue", "2.1500000", "2.1600000")}))}};
  EXPECT_EQ(bound_card_texts(card), 1);
  const Json& q = card[card::QUESTION.key];
  const std::string& kept = q["text"].get_ref<const std::string&>();
  EXPECT_EQ(utf8_length(kept), MAX_TEXT_CHARS);
  EXPECT_TRUE(ends_with_note(kept));
  const richtext::TaggedText tagged = richtext::char_tags(q);
  ASSERT_EQ(tagged.tags.size(), size_t(MAX_TEXT_CHARS));
  EXPECT_TRUE(tagged.tags[0].count("bold"));
  EXPECT_TRUE(tagged.tags[1].count("bold"));
  EXPECT_FALSE(tagged.tags[2].count("bold"));
  // Index of the note's first code point: red, open to the end of the text, must stop just before
  // it.
  const size_t note_at = size_t(MAX_TEXT_CHARS - utf8_length(CUT_NOTE));
  EXPECT_TRUE(tagged.tags[note_at - 1].count("red"));
  EXPECT_TRUE(tagged.tags[note_at].empty()) << "the note is not styled";
  for (const auto& tags : tagged.tags) EXPECT_FALSE(tags.count("blue"));
}

TEST(TextBound, EveryTextOfACardIsHeldAndTheCheckChangesNothing) {
  const std::string big = emoji_text(MAX_TEXT_CHARS + 5);
  Json card = {
      {card::TYPE.key, "qcm"},
      {card::QUESTION.key, big},
      {card::REPONSE.key, card::styled_record("court")},
      {card::CHOICES.key, Json::array({card::choice_record("A", true), card::choice_record(big, false)})},
      {card::ANSWER.key, big},
      {card::EXTRA.key, big},
      {card::TAGS.key, Json::array({"anat", big})},
      {card::TRAD_FR.key,
       {{card::trad::QUESTION.key, big}, {card::trad::CHOICES.key, Json::array({"a", big})}}},
      {"autre", big}};
  const Json before = card;
  // Seven: the question, the second choice, the answer, the extra, the second tag, and the
  // question and second choice of the translation.
  EXPECT_EQ(texts_beyond_bound(card), 7);
  EXPECT_EQ(card, before);
  EXPECT_EQ(bound_card_texts(card), 7);
  EXPECT_EQ(texts_beyond_bound(card), 0);
  for (const std::string& s :
       {card[card::QUESTION.key].get<std::string>(), card[card::CHOICES.key][1]["text"].get<std::string>(),
        card[card::ANSWER.key].get<std::string>(), card[card::EXTRA.key].get<std::string>(),
        card[card::TAGS.key][1].get<std::string>(), card[card::TRAD_FR.key]["q"].get<std::string>(),
        card[card::TRAD_FR.key]["c"][1].get<std::string>()}) {
    EXPECT_EQ(utf8_length(s), MAX_TEXT_CHARS);
    EXPECT_TRUE(ends_with_note(s));
  }
  EXPECT_EQ(card[card::REPONSE.key], before[card::REPONSE.key]);
  EXPECT_EQ(card[card::CHOICES.key][0], before[card::CHOICES.key][0]);
  EXPECT_EQ(card["autre"], big) << "a key that is no text of the card is left alone";
  EXPECT_EQ(cut_texts_line(2), QStringLiteral("✂️ 2 textes coupés (plus d'un million de caractères)"));
}

}  // namespace
}  // namespace korvane::text
