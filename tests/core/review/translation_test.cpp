/*
 * Checks how a card's translation is keyed, kept and shown. A digest of the card's source texts is
 * saved with the translation under "h", and the translation counts only while that digest still
 * matches the card, so several tests edit a card and look again. A student's card holds the record
 * in its own FIELD, whereas a pack card is left untouched and its translation stays in memory. The
 * detection tests compare english_counts with a plain reference and then pin the verdicts of
 * looks_english. The last tests cover the HTML shown and the bound on a text's length.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include "core/review/translation.h"
#include "core/text/cloze.h"
#include "core/text/text_bound.h"

namespace korvane::traduction {
namespace {

// Gives the first 12 hex digits of the SHA-1 of the text's UTF-8 bytes. The tests apply it to a
// literal written by hand, so a change in how digest serialises a card shows up as a mismatch.
std::string sha12(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1)
      .toHex()
      .left(12)
      .toStdString();
}

TEST(TranslationDigest, SerialisesTheSortedTextsAsLiterals) {
  struct Case {
    Fiche fiche;
    std::string literal;
  };
  // The literals follow Python's repr of a list of tuples: single quotes, double ones when the
  // text holds only an apostrophe, an escaped apostrophe when it holds both kinds. Unprintable
  // characters take the shortest escape that fits, hence two, four or eight hex digits. Pairs are
  // sorted by key, so 'c' precedes 'q' although the card gives the question first. The blank
  // choice and the empty extra vanish, and the occlusion question is trimmed while its answer
  // keeps its spaces.
  const Case cases[] = {
      {Json::object(), "[]"},
      {{{"question", "Heart\nvalve"}, {"reponse", "Cœur"}}, "[('q', 'Heart\\nvalve'), ('r', 'Cœur')]"},
      {{{"question", "It's"}}, "[('q', \"It's\")]"},
      {{{"question", "both ' and \""}}, "[('q', 'both \\' and \"')]"},
      {{{"question", "a\u00a0b\u2028c\\"}}, "[('q', 'a\\xa0b\\u2028c\\\\')]"},
      {{{"question", "tab\there\x7f"}}, "[('q', 'tab\\there\\x7f')]"},
      {{{"question", "🫀 \U000E0001\u200b"}}, "[('q', '🫀 \\U000e0001\\u200b')]"},
      {{{"type", "qcm"},
        {"question", "Q"},
        {"choices", {{{"text", "A"}, {"correct", true}}, {{"text", " "}}, {{"text", "B"}}}}},
       "[('c', ['A', 'B']), ('q', 'Q')]"},
      {{{"type", "image_occlusion"}, {"question", "  Skull "}, {"answer", " Frontal "}, {"extra", ""}},
       "[('a', ' Frontal '), ('q', 'Skull')]"},
  };
  for (const auto& c : cases) EXPECT_EQ(digest(c.fiche), sha12(c.literal)) << c.literal;
  // Colours do not count; a trailing space does.
  const Fiche styled = {{"question", {{"text", "Heart"}, {"styles", Json::array()}}}};
  // A styled text is an object of which only the "text" member enters the digest, so recolouring a
  // question does not make its translation stale.
  EXPECT_EQ(digest(styled), digest(Fiche{{"question", "Heart"}}));
  EXPECT_NE(digest(Fiche{{"question", "Heart "}}), digest(Fiche{{"question", "Heart"}}));
}

TEST(TranslationRecord, CachedOnlyWhileFresh) {
  Fiche own = {{"question", "What is the heart?"}};
  EXPECT_FALSE(cached(own));
  // A FIELD of the wrong type must read as no translation, and the store that follows replaces it
  // with a real record.
  own[FIELD] = "not a record";
  EXPECT_FALSE(cached(own));
  EXPECT_TRUE(store(own, {{"q", "Qu'est-ce que le cœur ?"}}));
  ASSERT_TRUE(cached(own));
  // Without an explicit digest, store takes that of the card as it stands. The record itself stays
  // out of the digest, otherwise writing it would make it stale at once.
  EXPECT_EQ((*cached(own))["h"], digest(own));
  own["question"] = "What is the liver?";
  EXPECT_FALSE(cached(own));  // stale, still kept
  EXPECT_TRUE(own[FIELD].is_object());
  // The digest given is the one of the texts that were sent.
  Fiche edited = {{"question", "Now"}};
  store(edited, {{"q", "Maintenant"}}, digest(Fiche{{"question", "Before"}}));
  // Kept under the digest of "Before", the record cannot match "Now", so a translation that
  // arrives after an edit is not taken for one of the new text.
  EXPECT_FALSE(cached(edited));
}

TEST(TranslationRecord, PackCardsKeepTranslationsInMemory) {
  Fiche pack = {{"question", "The heart"}, {"uid", "p1"}, {"_pack", "anat"}};
  const Fiche before = pack;
  // False means that the card itself did not change; the comparison with the copy shows that not
  // even an empty FIELD was left behind.
  EXPECT_FALSE(store(pack, {{"q", "Le cœur"}}));
  EXPECT_EQ(pack, before);
  ASSERT_TRUE(cached(pack));
  EXPECT_EQ((*cached(pack))["q"], "Le cœur");
  Fiche twin = before;  // same uid: same memory entry
  EXPECT_TRUE(cached(twin));
  // A fresh shipped record comes first.
  pack[FIELD] = {{"q", "Cœur (livré)"}, {"h", digest(pack)}};
  EXPECT_EQ((*cached(pack))["q"], "Cœur (livré)");
  // With a digest that no longer matches, the shipped record is passed over and the one in memory,
  // still fresh for this text, comes back.
  pack[FIELD]["h"] = "000000000000";
  EXPECT_EQ((*cached(pack))["q"], "Le cœur");
  EXPECT_FALSE(is_pack(Fiche{{"_pack", ""}}));
  // Counts the cards that carry a record, fresh or not: the first holds a mismatched digest by now
  // and the third the word "stale", yet both count.
  EXPECT_EQ(shipped_count({make_fiche(pack), make_fiche(Fiche{{"question", "x"}}),
                           make_fiche(Fiche{{FIELD, {{"h", "stale"}}}})}),
            2);
  const Fiche no_uid = {{"question", "x"}};
  EXPECT_EQ(mem_key(no_uid), mem_key(no_uid));
  // Without a uid the key follows the object itself, so an equal copy gets another key and does
  // not share the entry.
  EXPECT_NE(mem_key(no_uid), mem_key(Fiche(no_uid)));
}

// The English test written straight from its definition, over QStrings: the oracle of the
// byte-level counting.
EnglishCounts reference_counts(const Fiche& fiche) {
  QString text = all_text(source_items(fiche));
  // Marks are reduced to their first captured group before the words are split, so whatever else a
  // mark holds is not counted.
  text.replace(cloze::mark_re(), QStringLiteral("\\1"));
  QSet<QString> en, fr;
  for (std::string_view w : EN_WORDS) en << QString::fromUtf8(w.data(), qsizetype(w.size()));
  for (std::string_view w : FR_WORDS) fr << QString::fromUtf8(w.data(), qsizetype(w.size()));
  // The range À-ÿ also takes in × and ÷, but Œ lies outside it and the pattern is case-sensitive,
  // so CŒUR gives the two words C and UR. The curly apostrophe is outside too and splits l’artère,
  // where a straight one would keep it whole.
  static const QRegularExpression word(QStringLiteral("[A-Za-zÀ-ÿœ']+"));
  static const QRegularExpression accents(QStringLiteral("[éèêàâùûçôîïœ]"),
                                          QRegularExpression::CaseInsensitiveOption);
  EnglishCounts n;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    QString w = it.next().captured().toLower();
    while (w.startsWith('\'')) w.remove(0, 1);
    while (w.endsWith('\'')) w.chop(1);
    // Counted after the strip with no test for emptiness, so a run made only of apostrophes is
    // still a word.
    ++n.words;
    n.en += en.contains(w);
    n.fr += fr.contains(w);
  }
  // The step expression consumes the match just counted; without it the loop would not end.
  for (auto it = accents.globalMatch(text); it.hasNext(); it.next()) ++n.accents;
  return n;
}

TEST(EnglishDetection, CountsAgreeWithTheUnicodeDefinition) {
  // These texts are chosen where counting bytes could part from counting characters. In the
  // decomposed line, the combining accent is neither a word character nor in the accent list, so
  // it cuts the first word into "e" and "te" and adds no accent.
  const std::string texts[] = {
      "",
      "Which nerve supplies the deltoid?",
      "THE HEART, The Lung, tHe LiVeR",
      "ÊTRE OU NE PAS ÊTRE, Œuvre, CŒUR, cœur, Cœur, ARTÈRE, Tête, OÙ",
      "Élève à l'école : ça ôte île maïs où ù Û Ç Î Ï",
      "don't 'the' ''of'' ' '' heart's l'artère d'un qu'il",
      "l’artère — the heart’s wall",
      "🫀 the heart ❤️ and 🧠 brain 👍🏽 of 𝐭𝐡𝐞 👨‍⚕️",
      "× ÷ ß ÿ Þ þ Ð ª º µ ¿ ¡ « the » ‹of›",
      "the\u00a0heart\u2028lung\tand\rthe",
      "e\u0301te\u0301 decomposed cafe\u0301",
      "Straße İstanbul ΑΘΗΝΑ Москва the",
      "articulations ARTICULATION associatedd superiorly thethethethethethethe",
      "The {{heart::organ}} pumps {{c1::blood}} into {{c12::the::hint}} aorta",
      "{{a:::the}} {{{of}}} {{c1:::the}} {{c::the}} {{c1:the}} {{::the}} {{}} {{c1::}} {{c2::is::the}}",
      "{{unclosed the heart",
      "}} {{ the }} {{ of",
      "{{c٣::the}} heart {{c١::liver}}",
      "{{c1é::lung}} and {{the::\nhint}}",
      "[Texte à trous] The {{heart}}",
      "A\nB\n\nC",
  };
  std::vector<Fiche> cards;
  for (const std::string& t : texts) {
    // The text is tried in a plain card, whose answer adds an accent and one more "the", and then
    // alone as a cloze question.
    cards.push_back({{"question", t}, {"reponse", "Réponse: the " + t}});
    cards.push_back({{"type", "cloze"}, {"question", t}});
  }
  // Odd card shapes: values that are numbers, booleans, null or objects without a text, and marks
  // that open in one text and close in another. Both counts must take the same view of them.
  const Fiche shapes[] = {
      {{"type", "cloze"}, {"question", "[Texte à trous - anatomie]  The {{heart}} of it"}},
      {{"type", "cloze"},
       {"question", {{"text", "[Texte à trous] {{c1::The}} liver"}, {"styles", Json::array()}}}},
      {{"question", {{"text", "The HEART"}, {"styles", Json::array()}}}, {"reponse", {{"color", "red"}}}},
      {{"question", 42}, {"reponse", true}},
      {{"question", 3.5}, {"reponse", false}},
      {{"question", nullptr}, {"reponse", "the lung"}},
      {{"type", "qcm"},
       {"question", "Which ARTERY?"},
       {"choices",
        {{{"text", "The {{circumflex"}, {"correct", true}},
         {{"text", " "}},
         {{"text", 7}},
         {{"text", nullptr}},
         "loose",
         {{"correct", true}},
         {{"text", "artery}} of the heart"}}}}},
      {{"type", "qcm"}, {"question", "Q"}, {"choices", "not a list"}},
      {{"type", "image_occlusion"},
       {"question", "  Skull ÉTÉ "},
       {"answer", {{"text", "the Frontal"}}},
       {"extra", {{"no", "text"}}}},
      {{"type", "image_occlusion"}, {"question", {{"text", "{{the"}}}, {"answer", "x}} heart"}, {"extra", 1}},
  };
  cards.insert(cards.end(), std::begin(shapes), std::end(shapes));
  for (const Fiche& f : cards) {
    const EnglishCounts got = english_counts(f), want = reference_counts(f);
    EXPECT_EQ(got, want) << f.dump() << "\n got " << got.words << '/' << got.en << '/' << got.fr << '/'
                         << got.accents << ", want " << want.words << '/' << want.en << '/' << want.fr << '/'
                         << want.accents;
  }
}

TEST(TranslationRecord, OnlyATextNamesAPack) {
  // A true or a 1 is no pack name: such a card belongs to the student, and its translation has to
  // be written into it, not just held in memory.
  const std::pair<Json, bool> marks[] = {
      {"anat", true},
      {"", false},
      {true, false},
      {false, false},
      {1, false},
      {nullptr, false},
      {Json::array({"anat"}), false},
      {{{"id", "anat"}}, false},
  };
  for (const auto& [mark, pack] : marks) {
    Fiche card = {{"question", "The heart"}, {"uid", "m1"}, {"_pack", mark}};
    EXPECT_EQ(is_pack(card), pack) << mark.dump();
    // A student's card keeps its translation; a pack card only in memory.
    EXPECT_EQ(store(card, {{"q", "Le cœur"}}), !pack) << mark.dump();
    EXPECT_EQ(card.contains(FIELD), !pack) << mark.dump();
  }
  EXPECT_FALSE(is_pack(Fiche{{"question", "x"}}));
  // A value that is not an object has no members to look up, and must give false without throwing.
  EXPECT_FALSE(is_pack(Fiche("not a card")));
}

TEST(EnglishDetection, ShortAndLongTextsAccentsAndHoles) {
  struct Case {
    std::string question;
    bool english;
  };
  // Up to six words, a single French word or accent is enough to refuse. In longer texts the
  // French signs are weighed against the English words: one French word and one accent weigh 4
  // together, so 4 English words lose and 5 win. One English word among seven is too few even with
  // nothing French beside it.
  const Case cases[] = {
      {"", false},
      {"Which nerve supplies the deltoid?", true},
      {"Nerf axillaire", false},
      {"nerve xx yy zz ww le", false},                // 6 words, one French
      {"nerve xx yy zz ww vv", true},                 // 6 words, no French
      {"Which nerve causes Ménière disease", false},  // an accent in a short text
      {"the heart and the lung is one two", true},    // en = 5 of 8
      {"the heart xx yy zz is in le écho", false},    // en 4, fr 1 + accent 1: 4 > 4 fails
      {"the heart xx yy zz is in of le écho", true},  // en 5
      {"THE HEART", true},
      {"one two three four five six the", false},  // long, en = 1
      {"The {{heart::organ}} pumps", true},
      {"{{c1::The}} {{heart}} pumps blood", true},
      {"l’artère", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(looks_english(Fiche{{"question", c.question}}), c.english) << c.question;
  Fiche card = {{"question", "Which nerve supplies the deltoid?"}};
  EXPECT_TRUE(needs(&card));
  store(card, {{"q", "Quel nerf ?"}});
  EXPECT_FALSE(needs(&card));
  // The edit makes the stored record stale, so the card asks for a translation again.
  card["question"] = "Which nerve supplies the biceps?";
  EXPECT_TRUE(needs(&card));
  EXPECT_FALSE(needs(nullptr));
}

TEST(TranslationDisplay, LegendsPairLineByLine) {
  const QString orig = "Skull, lateral view\n1. Frontal bone\n2) Parietal bone";
  const QString trad = "Crâne, vue latérale\n1. Os frontal\n2. Os pariétal";
  // Both "1." and "2)" open an entry, and the forms may differ between the two texts since only
  // the number pairs them. The heading keeps its original wording, and an empty colour map falls
  // back to the built-in grey.
  EXPECT_EQ(
      legend_pairs_html(orig, trad, {}),
      "Skull, lateral view<br><b>1.</b> Frontal bone<span style='color:#6B7280'> → Os frontal</span><br>"
      "<b>2.</b> Parietal bone<span style='color:#6B7280'> → Os pariétal</span>");
  const std::map<QString, QString> c = {{"fg_muted", "#111111"}};
  // Entries come out in numeric order, 2 before 10, whatever their order in the text. When a
  // number is repeated the last line wins, so "a&b" gives way to "c'd".
  EXPECT_EQ(legend_pairs_html("10. <b>\n2. a&b\n2. c'd", "10. X\n2. Y", c),
            "<b>2.</b> c&#x27;d<span style='color:#111111'> → Y</span><br><b>10.</b> &lt;b&gt;<span "
            "style='color:#111111'> → X</span>");
  // Unlike numbers do not pair.
  for (const auto& [o, t] : std::vector<std::pair<QString, QString>>{{"1. a\n2. b\n3. c", "1. a\n2. b\n4. c"},
                                                                     {"1. a\n2. b", "1. a"},
                                                                     {"01. Tibia", "1. Tibia"},
                                                                     {"heading only", "1. a"},
                                                                     {"1234. a", "1234. a"}})
    EXPECT_FALSE(legend_pairs_html(o, t, c)) << o.toStdString();
  // No space is needed after the dot: "1.2 mg" reads as entry 1 with the text "2 mg", just like
  // the other side.
  EXPECT_TRUE(legend_pairs_html("1.2 mg", "1. 2 mg", c));
  EXPECT_EQ(short_html("a<b \"'&"), "a&lt;b &quot;&#x27;&amp;");
  EXPECT_EQ(short_html(QString()), "");
  EXPECT_EQ(label_html(""), "🇫🇷 " + html_of(""));
  EXPECT_TRUE(html_of("{{x}}").contains("{{x}}"));
  // With false the hidden word must not appear anywhere in the HTML, or the question would give
  // away its answer.
  EXPECT_FALSE(html_of("The {{heart}}", false).contains("heart"));
  EXPECT_TRUE(html_of("The {{heart}}", true).contains("heart"));
  EXPECT_TRUE(html_of("<script>", false).contains("&lt;script&gt;"));
}

}  // namespace
}  // namespace korvane::traduction

namespace korvane::traduction {
namespace {

TEST(TranslationRecord, ATranslatedTextBeyondTheCardBoundIsKeptCut) {
  std::string big;
  // Heart emoji and letters alternate so that bytes, UTF-16 units and characters all give
  // different lengths; only a count of characters lands on the bound.
  for (long long i = 0; i < text::MAX_TEXT_CHARS + 3; ++i) big += i % 2 ? "h" : "🫀";
  for (Fiche card : {Fiche{{"question", "What is the heart?"}},
                     Fiche{{"question", "What is the heart?"}, {"_pack", "cardio"}, {"uid", "p1"}}}) {
    store(card, {{"q", big}, {"c", Json::array({"court", big})}});
    const std::optional<Json> kept = cached(card);
    ASSERT_TRUE(kept);
    for (const std::string& s : {(*kept)["q"].get<std::string>(), (*kept)["c"][1].get<std::string>()}) {
      // The note is part of the bound, not added beyond it, so the text itself gives up room for
      // it.
      EXPECT_EQ(text::utf8_length(s), text::MAX_TEXT_CHARS);
      EXPECT_TRUE(s.ends_with(text::CUT_NOTE));
    }
    EXPECT_EQ((*kept)["c"][0], "court");
    // The digest is that of the card's own texts, so cutting the translation leaves the record
    // fresh.
    EXPECT_EQ((*kept)["h"], digest(card));
  }
}

}  // namespace
}  // namespace korvane::traduction
