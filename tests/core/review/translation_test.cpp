#include <gtest/gtest.h>
#include <QCryptographicHash>

#include "core/review/translation.h"

namespace korvane::traduction {
namespace {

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
  const Case cases[] = {
      {Json::object(), "[]"},
      {{{"question", "Heart\nvalve"}, {"reponse", "Cœur"}}, "[('q', 'Heart\\nvalve'), ('r', 'Cœur')]"},
      {{{"question", "It's"}}, "[('q', \"It's\")]"},
      {{{"question", "both ' and \""}}, "[('q', 'both \\' and \"')]"},
      {{{"question", "a\u00a0b\u2028c\\"}}, "[('q', 'a\\xa0b\\u2028c\\\\')]"},
      {{{"question", "tab\there\x7f"}}, "[('q', 'tab\\there\\x7f')]"},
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
  EXPECT_EQ(digest(styled), digest(Fiche{{"question", "Heart"}}));
  EXPECT_NE(digest(Fiche{{"question", "Heart "}}), digest(Fiche{{"question", "Heart"}}));
}

TEST(TranslationRecord, CachedOnlyWhileFresh) {
  Fiche own = {{"question", "What is the heart?"}};
  EXPECT_FALSE(cached(own));
  own[FIELD] = "not a record";
  EXPECT_FALSE(cached(own));
  EXPECT_TRUE(store(own, {{"q", "Qu'est-ce que le cœur ?"}}));
  ASSERT_TRUE(cached(own));
  EXPECT_EQ((*cached(own))["h"], digest(own));
  own["question"] = "What is the liver?";
  EXPECT_FALSE(cached(own));  // stale, still kept
  EXPECT_TRUE(own[FIELD].is_object());
  // The digest given is the one of the texts that were sent.
  Fiche edited = {{"question", "Now"}};
  store(edited, {{"q", "Maintenant"}}, digest(Fiche{{"question", "Before"}}));
  EXPECT_FALSE(cached(edited));
}

TEST(TranslationRecord, PackCardsKeepTranslationsInMemory) {
  Fiche pack = {{"question", "The heart"}, {"uid", "p1"}, {"_pack", "anat"}};
  const Fiche before = pack;
  EXPECT_FALSE(store(pack, {{"q", "Le cœur"}}));
  EXPECT_EQ(pack, before);
  ASSERT_TRUE(cached(pack));
  EXPECT_EQ((*cached(pack))["q"], "Le cœur");
  Fiche twin = before;  // same uid: same memory entry
  EXPECT_TRUE(cached(twin));
  // A fresh shipped record comes first.
  pack[FIELD] = {{"q", "Cœur (livré)"}, {"h", digest(pack)}};
  EXPECT_EQ((*cached(pack))["q"], "Cœur (livré)");
  pack[FIELD]["h"] = "000000000000";
  EXPECT_EQ((*cached(pack))["q"], "Le cœur");
  EXPECT_FALSE(is_pack(Fiche{{"_pack", ""}}));
  EXPECT_EQ(shipped_count({make_fiche(pack), make_fiche(Fiche{{"question", "x"}}),
                           make_fiche(Fiche{{FIELD, {{"h", "stale"}}}})}),
            2);
  const Fiche no_uid = {{"question", "x"}};
  EXPECT_EQ(mem_key(no_uid), mem_key(no_uid));
  EXPECT_NE(mem_key(no_uid), mem_key(Fiche(no_uid)));
}

TEST(EnglishDetection, ShortAndLongTextsAccentsAndHoles) {
  struct Case {
    std::string question;
    bool english;
  };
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
  card["question"] = "Which nerve supplies the biceps?";
  EXPECT_TRUE(needs(&card));
  EXPECT_FALSE(needs(nullptr));
}

TEST(TranslationDisplay, LegendsPairLineByLine) {
  const QString orig = "Skull, lateral view\n1. Frontal bone\n2) Parietal bone";
  const QString trad = "Crâne, vue latérale\n1. Os frontal\n2. Os pariétal";
  EXPECT_EQ(
      legend_pairs_html(orig, trad, {}),
      "Skull, lateral view<br><b>1.</b> Frontal bone<span style='color:#6B7280'> → Os frontal</span><br>"
      "<b>2.</b> Parietal bone<span style='color:#6B7280'> → Os pariétal</span>");
  const std::map<QString, QString> c = {{"fg_muted", "#111111"}};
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
  EXPECT_TRUE(legend_pairs_html("1.2 mg", "1. 2 mg", c));
  EXPECT_EQ(short_html("a<b \"'&"), "a&lt;b &quot;&#x27;&amp;");
  EXPECT_EQ(short_html(QString()), "");
  EXPECT_EQ(label_html(""), "🇫🇷 " + html_of(""));
  EXPECT_TRUE(html_of("{{x}}").contains("{{x}}"));
  EXPECT_FALSE(html_of("The {{heart}}", false).contains("heart"));
  EXPECT_TRUE(html_of("The {{heart}}", true).contains("heart"));
  EXPECT_TRUE(html_of("<script>", false).contains("&lt;script&gt;"));
}

}  // namespace
}  // namespace korvane::traduction
