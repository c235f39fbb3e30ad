/*
 * Checks the path from the raw HTML of note fields to a composed answer. An Entry cleans one field
 * into raw, plain text, style spans and image names, counting dropped sounds in the shared
 * ImportReport. classify_answer_field then sorts an entry by its form, and compose_answer joins
 * several into a DocBuilder, whose text and spans are checked.
 */
#include "core/anki/fields.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvane::anki {
namespace {

struct Fields {
  ImportReport report;
  // Entries live on the heap so that the plain pointers given to compose_answer stay valid when
  // this vector grows.
  std::vector<std::unique_ptr<Entry>> owned;
};

TEST(AnkiFields, EntryDropsSoundsAndImageTags) {
  Fields f;
  Entry e("a[sound:x.mp3] <b>b</b>[SOUND:y.ogg]<img src=\"p.png\">", f.report);
  EXPECT_EQ(f.report.sounds_ignored, 2);
  EXPECT_EQ(e.raw, "a <b>b</b><img src=\"p.png\">");
  EXPECT_EQ(e.images, QStringList{"p.png"});
  EXPECT_EQ(e.text, "a b");
  // Spans are start and end offsets into the cleaned text, end excluded: in "a b" the bold letter
  // runs from 2 to 3.
  EXPECT_EQ(e.spans, (Spans{{2, 3, "bold"}}));
  Entry pic("<img src=\"p.png\">", f.report);
  EXPECT_FALSE(pic.has_text);
  EXPECT_EQ(pic.text, "");
}

TEST(AnkiFields, Classification) {
  struct Case {
    QString raw;
    AnswerKind kind;
  };
  // A short line holds at most 60 code points, so the emoji, two UTF-16 units, still fits with 59
  // letters. Bold or a line break makes even a brief field a paragraph. A source matches whatever
  // its case and spacing, but "plates" is not "plate".
  const Case cases[] = {
      {QString(60, 'x'), AnswerKind::short_line},
      {QString(61, 'x'), AnswerKind::para},
      {QString::fromUtf8("😀") + QString(59, 'x'), AnswerKind::short_line},  // 60 code points
      {"ten <b>char</b>", AnswerKind::para},
      {"a<br>b", AnswerKind::para},
      {"   ATLAS   PLATE: 12", AnswerKind::source},
      {"Atlas plates 3", AnswerKind::short_line},
  };
  Fields f;
  for (const Case& c : cases)
    EXPECT_EQ(classify_answer_field(Entry(c.raw, f.report)), c.kind) << c.raw.toStdString();
}

TEST(AnkiFields, AnswerComposition) {
  const QString long_text(70, 'L');
  struct Case {
    std::vector<QString> raws;
    const char* text;
  };
  // Two short lines stay paragraphs, three become bullets. After a source, a single entry stays
  // plain while two form a numbered legend, where even a second atlas line is just an item.
  const Case cases[] = {
      {{}, ""},
      {{"a", "b", long_text}, "a\n\nb\n\nLLLL"},
      {{"a", "b", "c"}, "Structures :\n• a\n• b\n• c"},
      {{"a", "b", "c", long_text}, "Structures :\n• a\n• b\n• c\n\nLLLL"},
      {{"Atlas plate 5", "x"}, "Source : Atlas plate 5\n\nx"},
      {{"a", "b", "c", "Atlas plate 5", "x", "Atlas plate 6"},
       "Structures :\n• a\n• b\n• c\n\nSource : Atlas plate 5\n\nLégende (numéros de l'image) :\n\n1. x\n2. "
       "Atlas plate 6"},
  };
  for (const Case& c : cases) {
    Fields f;
    std::vector<const Entry*> entries;
    for (const QString& r : c.raws) {
      f.owned.push_back(std::make_unique<Entry>(r, f.report));
      entries.push_back(f.owned.back().get());
    }
    QString text = QString::fromStdString(compose_answer(entries).build()["text"].get<std::string>());
    // The 70 letters, long enough to be a paragraph, shrink to four so the table stays readable.
    text.replace(long_text, "LLLL");
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST(AnkiFields, LegendKeepsOrDropsItemSpans) {
  Fields f;
  std::vector<QString> raws = {"Atlas plate 1", "<b>gras</b> fin", "ligne<br>suite"};
  // Eight more items bring the legend to ten, so the last number has two digits and its bold span
  // is 3 long instead of 2.
  for (int i = 0; i < 8; ++i) raws.push_back(QString("item %1").arg(i));
  std::vector<const Entry*> entries;
  for (const QString& r : raws) {
    f.owned.push_back(std::make_unique<Entry>(r, f.report));
    entries.push_back(f.owned.back().get());
  }
  DocBuilder doc = compose_answer(entries);
  QString text = doc.parts.join(QString());
  EXPECT_TRUE(text.contains("\n\n1. gras fin\n2. ligne\n    suite\n3. item 0"));
  EXPECT_TRUE(text.endsWith("\n10. item 7"));
  // Heading bold; item 1 keeps its own bold after the number; item 2 only its number.
  auto at = [&](const QString& s) { return static_cast<long long>(text.indexOf(s)); };
  const long long h = at("Légende"), i1 = at("1. gras"), i2 = at("2. ligne"), i10 = at("10. item");
  // The heading is 30 characters long. In "1. gras" the number covers offsets 0 to 2 and the word
  // 3 to 7, counted from i1.
  EXPECT_EQ(doc.spans, (Spans{{h, h + 30, "bold"},
                              {i1, i1 + 2, "bold"},
                              {i1 + 3, i1 + 7, "bold"},
                              {i2, i2 + 2, "bold"},
                              {at("3. item"), at("3. item") + 2, "bold"},
                              {at("4. item"), at("4. item") + 2, "bold"},
                              {at("5. item"), at("5. item") + 2, "bold"},
                              {at("6. item"), at("6. item") + 2, "bold"},
                              {at("7. item"), at("7. item") + 2, "bold"},
                              {at("8. item"), at("8. item") + 2, "bold"},
                              {at("9. item"), at("9. item") + 2, "bold"},
                              {i10, i10 + 3, "bold"}}));
}

}  // namespace
}  // namespace korvane::anki
