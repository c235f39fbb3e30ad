/*
 * Exercises selection_parts, which turns the selection of a text cursor into a Passage: its
 * trimmed text, the names of its pictures and, when the selection allows it, the surrounding
 * paragraph with the selected words in a {{hole}}. Each test writes a document through Page,
 * selects by position or by wording, then compares these three results.
 */
#include "core/cours/passage.h"

#include <gtest/gtest.h>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include "core/cours/store.h"

namespace korvane::cours {
namespace {

// A document written with "#name#" standing for a picture named name.
struct Page {
  QTextDocument doc;
  explicit Page(const QString& text) {
    QTextCursor c(&doc);
    // Plain text falls on even indexes and picture names on odd ones. Two pictures side by side,
    // as in "#b.png##a.png#", leave an empty piece between them, which keeps the alternation.
    const QStringList parts = text.split(u'#');
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i % 2 == 0) {
        c.insertText(parts[i]);
      } else {
        QTextImageFormat f;
        f.setName(parts[i]);
        c.insertImage(f);
      }
    }
  }
  Passage select(int from, int to) {
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return selection_parts(c);
  }
  // Selects the first occurrence of `what` (positions counted as the document counts them).
  Passage select(const QString& what) {
    // The plain text holds one character per picture and per paragraph break, so an index in it
    // serves as a cursor position.
    const int at = int(doc.toPlainText().indexOf(what));
    EXPECT_GE(at, 0) << what.toStdString();
    return select(at, at + int(what.size()));
  }
};

TEST(SelectionParts, ClozeSentenceAndItsRules) {
  const struct {
    const char* page;
    const char* selected;
    const char* text;
    std::optional<const char*> cloze;
  } cases[] = {
      {"Le facteur IV est le calcium", " IV ", "IV", "Le facteur {{IV}} est le calcium"},
      {"Le facteur IV est le calcium", "Le facteur IV est le calcium", "Le facteur IV est le calcium",
       "{{Le facteur IV est le calcium}}"},
      {"Déjà {{un}} trou ici", "ici", "ici", std::nullopt},
      {"a }} b", "a", "a", std::nullopt},
      {"un\ndeux", "un\ndeux", "un\ndeux", std::nullopt},
      {"   ", "  ", "", std::nullopt},
      {"fin de ligne   \n  suite", "fin de ligne   \n  suite", "fin de ligne\n  suite", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Page p(QString::fromUtf8(c.page));
    const Passage got = p.select(QString::fromUtf8(c.selected));
    EXPECT_EQ(got.text, QString::fromUtf8(c.text));
    EXPECT_TRUE(got.images.isEmpty());
    // Stops the case when only one side has a hole, since the comparison below dereferences both.
    ASSERT_EQ(got.cloze.has_value(), c.cloze.has_value());
    if (c.cloze) {
      EXPECT_EQ(*got.cloze, QString::fromUtf8(*c.cloze));
    }
  }
}

TEST(SelectionParts, WholeParagraphWithItsBreakSpansTwoBlocks) {
  Page p("mot seul\nsuite");
  // The words fill positions 0 to 7 and the break is at 8, so ending at 9 takes the break in. The
  // text loses it, yet the hole is refused.
  const Passage with_break = p.select(0, 9);
  EXPECT_EQ(with_break.text, "mot seul");
  EXPECT_FALSE(with_break.cloze);
  const Passage without = p.select(0, 8);
  ASSERT_TRUE(without.cloze);
  EXPECT_EQ(*without.cloze, "{{mot seul}}");
}

TEST(SelectionParts, PicturesListedOnceAndLeftOutOfTheTexts) {
  Page p("avant #a.png# mot #b.png##a.png# fin");
  // characterCount includes the final paragraph separator, which a cursor cannot pass, hence the
  // minus one.
  const Passage all = p.select(0, int(p.doc.characterCount() - 1));
  EXPECT_EQ(all.images, (QStringList{"a.png", "b.png"}));
  EXPECT_FALSE(all.text.contains(QChar(OBJ)));
  // A picture, a blank and a word: the picture and the blank stay out of the hole.
  const int pic = int(p.doc.toPlainText().indexOf(QChar(OBJ)));
  const Passage hole = p.select(pic, pic + 5);
  EXPECT_EQ(hole.text, "mot");
  EXPECT_EQ(hole.images, QStringList{"a.png"});
  ASSERT_TRUE(hole.cloze);
  EXPECT_EQ(*hole.cloze, "avant {{mot}}  fin");  // the pictures after the word go, their blanks stay

  Page only("x#a.png#y");
  // The picture is the one character between positions 1 and 2, so no word is selected.
  const Passage pic_only = only.select(1, 2);
  EXPECT_TRUE(pic_only.text.isEmpty());
  EXPECT_EQ(pic_only.images, QStringList{"a.png"});
  EXPECT_FALSE(pic_only.cloze);

  QTextDocument empty;
  const Passage none = selection_parts(QTextCursor(&empty));
  EXPECT_TRUE(none.text.isEmpty() && none.images.isEmpty() && !none.cloze);
}

}  // namespace
}  // namespace korvane::cours
