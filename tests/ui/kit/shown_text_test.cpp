/*
 * Checks how a long card text is shortened for display: up to a fixed number of code points it
 * passes unchanged, beyond that only its beginning is shown, followed by a note. The first test
 * sends plain strings, styled objects and a number through the same checks, and the second cuts
 * single lines. The sample texts mix accents and emoji, so bytes, UTF-16 units and code points
 * give different lengths.
 */
#include "ui/kit/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/codepoints.h"
#include "core/text/richtext.h"

namespace korvane {
namespace {

// `n` code points of French words and emoji, as UTF-8.
std::string words(size_t n) {
  const std::u32string pattern = U"cœur 🫀 été ";
  std::u32string out;
  while (out.size() < n) out += pattern;
  // The pattern is 11 code points long and may be cut within a word, but not within a character.
  out.resize(n);
  return text::to_utf8(out);
}

size_t code_points(const std::string& utf8) {
  return text::to_u32(utf8).size();
}

TEST(ShownText, TextsUpToTheBoundShowAsTheyAreAndLongerOnesShowTheirBeginning) {
  constexpr size_t most = shown::MAX_SHOWN_CHARS;
  const Json styles = Json::array({{{"tag", "bold"}, {"start", "1.0"}, {"end", "end"}}});
  struct Case {
    Json data;
    bool cut;
  } cases[] = {
      {Json(""), false},
      {Json(words(most)), false},
      {Json(words(most + 1)), true},
      {Json(words(3 * most + 7)), true},
      {Json{{"text", words(most)}, {"styles", styles}}, false},
      {Json{{"text", words(2 * most)}, {"styles", styles}}, true},
      {Json(42), false},
  };
  for (const Case& c : cases) {
    const Json before = c.data;
    const shown::Shown s = shown::bounded(c.data);
    EXPECT_EQ(c.data, before);  // the stored text itself is never touched
    EXPECT_EQ(s.cut, c.cut) << c.data.dump().substr(0, 40);
    const QString html = shown::html(c.data);
    if (!c.cut) {
      EXPECT_EQ(s.data, c.data);
      EXPECT_EQ(html, richtext::to_html(c.data));  // an ordinary text shows exactly as before
      continue;
    }
    const bool styled = c.data.is_object();
    const std::string& whole =
        styled ? c.data["text"].get_ref<const std::string&>() : c.data.get_ref<const std::string&>();
    const std::string& kept =
        styled ? s.data["text"].get_ref<const std::string&>() : s.data.get_ref<const std::string&>();
    EXPECT_EQ(code_points(kept), most);
    // The kept text is a byte-for-byte prefix of the whole.
    EXPECT_EQ(whole.substr(0, kept.size()), kept);
    if (styled) EXPECT_EQ(s.data["styles"], styles);  // the styles go with what is shown
    EXPECT_EQ(html, richtext::to_html(s.data) + shown::cut_note_html(true));
    EXPECT_TRUE(html.endsWith(QStringLiteral("La fiche garde tout son texte.</i>")));
  }
  EXPECT_EQ(shown::cut_note(10'000),
            "… Texte trop long pour être affiché en entier\u00a0: seuls ses 10\u202f000 premiers "
            "caractères sont montrés. La fiche garde tout son texte.");
}

TEST(ShownText, LinesAreCutBetweenCodePoints) {
  const QString line = QString::fromStdString(words(25));
  // These 25 code points hold two emoji and so take 27 UTF-16 units; the limit counts the former.
  EXPECT_EQ(shown::line(line, 25), line);
  // Cut after an emoji's two UTF-16 units, never between them.
  const QString cut = shown::line(line, 6);
  EXPECT_EQ(cut, QStringLiteral("cœur 🫀 ") + shown::cut_note(6));
  // Five code points end with a space, and the note brings its own, hence two.
  EXPECT_EQ(shown::line(line, 5), QStringLiteral("cœur  ") + shown::cut_note(5));
}

}  // namespace
}  // namespace korvane
