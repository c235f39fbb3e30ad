/*
 * Checks the rich text editor of the course pages by driving a real widget and reading back its
 * document: pictures, pasted content, headings, character formats, lists, tables, keys and the
 * context menu. Each test gets a fresh EditTest, which owns a temporary folder with an image
 * folder inside it and an editor pointed at that folder. Tests act through select, key and direct
 * calls, then read the result from pictures, block formats or cursor formats. Positions are
 * character offsets in which a paragraph break and a picture each take one, so expected numbers
 * depend on the exact text set just before.
 */
#include "ui/cours/cours_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "../../support/event_loop.h"
#include "core/cours/html.h"
#include "core/cours/store.h"

namespace korvane::cours {
namespace {

// The using lines republish members of CoursEdit so that tests can call them directly, and take
// over its constructors. No behaviour is overridden, so what is tested is the editor itself.
struct TestEdit : CoursEdit {
  using CoursEdit::canInsertFromMimeData;
  using CoursEdit::CoursEdit;
  using CoursEdit::insertFromMimeData;
  using CoursEdit::loadResource;
};

// Member order matters: images is computed from tmp, so tmp comes first, and edit is declared last
// so that it is destroyed before the folder its pictures come from.
struct EditTest : ::testing::Test {
  QTemporaryDir tmp;
  QString images = tmp.path() + "/images_stockees";
  TestEdit edit;
  EditTest() {
    // QTemporaryDir creates only its own folder. Without this call the saves in picture() would
    // fail for lack of a parent folder.
    QDir().mkpath(images);
    edit.images_dir = images;
    // ImageAtFindsThePictureAfterThenBefore asks about a point at y = 550, which has to fall
    // within the widget's height.
    edit.resize(800, 600);
  }
  // Writes a plain green image file and returns its full path; an empty dir means the image
  // folder. QImage picks the file format from the suffix of the name. The check is an EXPECT
  // because a GoogleTest ASSERT cannot be used in a function that returns a value.
  QString picture(const QString& name, int w, int h, const QString& dir = {}) {
    const QString p = (dir.isEmpty() ? images : dir) + "/" + name;
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(Qt::green);
    EXPECT_TRUE(im.save(p));
    return p;
  }
  // The picture characters of the page, in order.
  std::vector<QTextImageFormat> pictures() const {
    // Neighbouring characters with an identical format share one fragment, so the same picture
    // inserted twice in a row is one fragment of length 2. The innermost loop pushes one entry per
    // character to keep the count right.
    std::vector<QTextImageFormat> out;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
          for (int i = 0; i < it.fragment().length(); ++i)
            out.push_back(it.fragment().charFormat().toImageFormat());
    return out;
  }
  // Makes from the anchor and to the caret. Equal values give a bare caret with no selection, as
  // in select(0, 0).
  void select(int from, int to) {
    QTextCursor c(edit.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  // Sends the key press straight to the editor and returns once it is handled, so no focus or
  // event loop is needed. QTextEdit inserts the event's text, not its key code, hence the text
  // argument wherever a character has to appear.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(&edit, &e);
  }
  // Separators become "|" so that a comparison of lists also checks where the sections of the menu
  // are split.
  QStringList entries(QMenu* m) const {
    QStringList out;
    for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
  }
};

TEST_F(EditTest, PaperAndPageFont) {
  // Qt tries the families in order, so the first is the preferred one and the later ones serve
  // where it is not installed.
  const QStringList families = edit.document()->defaultFont().families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_EQ(families.first(), "Segoe UI");
  EXPECT_TRUE(families.contains("DejaVu Sans"));  // installed with the program on Debian
  EXPECT_DOUBLE_EQ(edit.document()->defaultFont().pointSizeF(), 12);
  EXPECT_DOUBLE_EQ(edit.document()->documentMargin(), 34);
  EXPECT_EQ(edit.minimumWidth(), 360);
  EXPECT_TRUE(edit.acceptRichText());
}

TEST_F(EditTest, InsertedPicturesNeverExceedTheirFileOrTheDefault) {
  // An asked width of 0 means the default, 460 at most. So 1000x750 becomes 460 by 750 * 460 /
  // 1000 = 345, while 300x200 keeps its size. Asking 620 of a 500 pixel file stops at 500. The
  // last case gives a height of 33.33, which shows that heights are not rounded to whole pixels.
  const struct {
    int w, h, asked;
    double shown_w, shown_h;
  } cases[] = {{1000, 750, 0, 460, 345},
               {300, 200, 0, 300, 200},
               {500, 300, 620, 500, 300},
               {999, 333, 100, 100, 100.0 * 333 / 999}};
  for (const auto& c : cases) {
    // Emptied on each turn because pictures() is expected to hold exactly one entry; p.png itself
    // is overwritten with the next size.
    edit.clear();
    ASSERT_TRUE(edit.insert_image(picture("p.png", c.w, c.h), c.asked));
    const auto got = pictures();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name(), "p.png");  // inside the image folder: its bare name
    EXPECT_DOUBLE_EQ(got[0].width(), c.shown_w);
    EXPECT_DOUBLE_EQ(got[0].height(), c.shown_h);
    // The resource is looked up under the same bare name that the picture's format carries, since
    // that name is the key the document uses to find the image to draw.
    EXPECT_TRUE(edit.document()->resource(QTextDocument::ImageResource, QUrl("p.png")).isValid());
  }
  edit.clear();
  // A file that cannot be read gives false and leaves no picture character or empty paragraph
  // behind.
  EXPECT_FALSE(edit.insert_image(tmp.path() + "/none.png"));
  EXPECT_TRUE(edit.document()->isEmpty());
  // A picture elsewhere keeps its whole path.
  const QString other = picture("o.png", 20, 10, tmp.path());
  ASSERT_TRUE(edit.insert_image(other));
  EXPECT_EQ(pictures().back().name(), other);
}

TEST_F(EditTest, ResizeAndReplaceKeepTheAspectRatio) {
  ASSERT_TRUE(edit.insert_image(picture("a.png", 500, 300)));
  // Selects the first character, which is the picture, and returns the cursor with a copy of its
  // format. The copy does not follow later changes, so hit() is called again after every edit that
  // alters the width.
  auto hit = [&] {
    QTextCursor c(edit.document());
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    return ImageHit{c, c.charFormat().toImageFormat()};
  };
  // The file is 500x300. 260 gives a height of 300 * 260 / 500 = 156, and 620 stops at the file's
  // 500 by 300. 900 goes past the natural width and gives 540, so the cap does not apply to that
  // size.
  const struct {
    int asked;
    double w;
  } sizes[] = {{260, 260}, {620, 500}, {900, 900}};
  for (const auto& s : sizes) {
    auto [c, f] = hit();
    edit.resize_image(c, f, s.asked);
    EXPECT_DOUBLE_EQ(pictures()[0].width(), s.w);
    EXPECT_DOUBLE_EQ(pictures()[0].height(), 300.0 * s.w / 500);
  }
  {
    // The picture is still 900 wide from the last turn of the loop. After the resize a second
    // hit() is needed, since replace_image takes the width from the format it is given and f still
    // says 900. The new 100x80 file then gets 260 by 80 * 260 / 100 = 208.
    auto [c, f] = hit();
    edit.resize_image(c, f, 260);
    auto [c2, f2] = hit();
    edit.replace_image(c2, f2, picture("b.png", 100, 80));
  }
  EXPECT_EQ(pictures()[0].name(), "b.png");
  EXPECT_DOUBLE_EQ(pictures()[0].width(), 260);
  EXPECT_DOUBLE_EQ(pictures()[0].height(), 80.0 * 260 / 100);
  {
    // A picture whose format has no width takes min(460, natural width).
    auto [c, f] = hit();
    // Only the local copy loses its width; the picture in the page is still 260 wide. Getting 460
    // therefore shows that the argument decides, and the height follows as 100 * 460 / 1000 = 46.
    f.setWidth(0);
    edit.replace_image(c, f, picture("c.png", 1000, 100));
  }
  EXPECT_DOUBLE_EQ(pictures()[0].width(), 460);
  EXPECT_DOUBLE_EQ(pictures()[0].height(), 46);
  {
    // A replacement that cannot be read must leave the old picture in place.
    auto [c, f] = hit();
    edit.replace_image(c, f, tmp.path() + "/missing.png");
  }
  EXPECT_EQ(pictures()[0].name(), "c.png");
}

TEST_F(EditTest, ImageAtFindsThePictureAfterThenBefore) {
  // Points are compared with laid-out text here, so the widget is shown first.
  edit.show();
  // Six characters, at positions 0 to 5, so a.png lands at 6 and b.png at 7. setPlainText leaves
  // the caret at the start, which is why it is moved to the end before inserting.
  edit.setPlainText("texte ");
  QTextCursor end(edit.document());
  end.movePosition(QTextCursor::End);
  edit.setTextCursor(end);
  ASSERT_TRUE(edit.insert_image(picture("a.png", 50, 40)));
  ASSERT_TRUE(edit.insert_image(picture("b.png", 50, 40)));
  // Turns a caret position into a point of the viewport, the form image_at expects.
  auto point_at = [&](int pos) {
    QTextCursor c(edit.document());
    c.setPosition(pos);
    return edit.cursorRect(c).center();
  };
  // Position 1 has text on both sides, so neither the character after nor the one before is a
  // picture.
  EXPECT_FALSE(edit.image_at(point_at(1)));
  // Position 7 has a picture on each side. The one after the caret wins, and the returned cursor
  // selects exactly that character, from 7 to 8.
  const auto between = edit.image_at(point_at(7));
  ASSERT_TRUE(between);
  EXPECT_EQ(between->second.name(), "b.png");
  EXPECT_EQ(between->first.selectionStart(), 7);
  EXPECT_EQ(between->first.selectionEnd(), 8);
  // A point below the last line resolves to the end of the text, position 8. Nothing follows it,
  // so the character before, b.png, is taken.
  const auto below = edit.image_at(QPoint(10, 550));
  ASSERT_TRUE(below);
  EXPECT_EQ(below->second.name(), "b.png");
  edit.clear();
  EXPECT_FALSE(edit.image_at(QPoint(10, 10)));
}

TEST_F(EditTest, PreloadRegistersOnlyReadablePictures) {
  picture("a.png", 8, 8);
  // One name occurs twice, with double and with single quotes. image_names must accept both and
  // list each name once, in the order of first appearance.
  const QString html = R"(<p><img src="a.png" width="8"/><img src="gone.png"/><img src='a.png'/></p>)";
  edit.preload_images(html);
  EXPECT_TRUE(edit.document()->resource(QTextDocument::ImageResource, QUrl("a.png")).isValid());
  // A missing file must leave no valid resource, and it must not stop the readable ones from
  // loading.
  EXPECT_FALSE(edit.document()->resource(QTextDocument::ImageResource, QUrl("gone.png")).isValid());
  EXPECT_EQ(image_names(html), QStringList{"a.png"} << "gone.png");
  EXPECT_TRUE(image_names({}).isEmpty());
}

TEST_F(EditTest, ARelativeNameNeverReadsOutsideTheImageFolder) {
  // This file really exists one level above the image folder, and the base URL set below would
  // resolve "../dehors.png" to it. The refusal thus cannot come from a file that is merely absent.
  picture("dehors.png", 10, 10, tmp.path());
  picture("dedans.png", 10, 10);
  // Even with the document's base pointing inside the image folder.
  edit.document()->setBaseUrl(QUrl::fromLocalFile(images + "/"));
  EXPECT_FALSE(edit.loadResource(QTextDocument::ImageResource, QUrl("../dehors.png")).isValid());
  // The counterpart: a plain name inside the folder still loads with the same base URL.
  EXPECT_TRUE(edit.loadResource(QTextDocument::ImageResource, QUrl("dedans.png")).isValid());
}

TEST_F(EditTest, PastedFilesBecomePicturesAndHtmlWinsOverAnImage) {
  // The sources lie outside the image folder, so the files counted there at the end can only have
  // been put there by the paste.
  const QString dir = tmp.path() + "/ailleurs";
  QDir().mkpath(dir);
  QMimeData files;
  // Widths of 30, 31 and 32 keep the three files from being identical.
  files.setUrls({QUrl::fromLocalFile(picture("1.png", 30, 20, dir)),
                 QUrl::fromLocalFile(picture("2.png", 31, 20, dir)),
                 QUrl::fromLocalFile(picture("3.png", 32, 20, dir))});
  EXPECT_TRUE(edit.canInsertFromMimeData(&files));
  edit.insertFromMimeData(&files);
  EXPECT_TRUE(pictures().empty());  // taken in on a worker: the paste returned first
  // The pictures arrive through the event loop, so the test waits for their number instead of a
  // fixed delay.
  ASSERT_TRUE(testing::run_until(edit, [&] { return pictures().size() == 3u; }));
  EXPECT_EQ(edit.document()->blockCount(), 3);  // no break before the first
  EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 3);

  edit.clear();
  // The same clipboard content offers HTML and an image. The HTML is inserted and the image
  // ignored, and the result is there as soon as the call returns.
  QMimeData both;
  both.setHtml("<b>gras</b>");
  QImage im(10, 10, QImage::Format_RGB32);
  im.fill(Qt::red);
  both.setImageData(im);
  edit.insertFromMimeData(&both);
  EXPECT_EQ(edit.toPlainText(), "gras");
  EXPECT_TRUE(pictures().empty());
}

TEST_F(EditTest, PastedHtmlBringsNoLocalFileFromOutsideTheImageFolder) {
  const QString secret = picture("secret.png", 10, 10, tmp.path());
  picture("ok.png", 10, 10);
  QMimeData md;
  md.setHtml("<p>a<img src=\"" + QUrl::fromLocalFile(secret).toString() + "\">b<img src=\"" + secret +
             "\">c<img src='file://" + secret + "'>d<img src=\"ok.png\">e<img src=\"http://x/y.png\"></p>");
  edit.insertFromMimeData(&md);
  std::vector<QString> names;
  for (const auto& f : pictures()) names.push_back(f.name());
  EXPECT_EQ(names, (std::vector<QString>{"ok.png", "http://x/y.png"}));
  // Each picture shows up in the plain text as one OBJ character. With those removed, the letters
  // prove that dropping a picture does not take the text around it.
  EXPECT_EQ(edit.toPlainText().remove(QChar(OBJ)), "abcde");
  // The path must not survive in the page's markup either, which is what gets stored.
  EXPECT_FALSE(edit.toHtml().contains("secret"));
}

TEST_F(EditTest, HeadingsCoverEverySelectedParagraphInOneUndo) {
  // "un" takes 0 and 1, its break 2, "deux" 3 to 6 and its break 7, so "trois" starts at 8, the
  // end of the selection below.
  edit.setPlainText("un\ndeux\ntrois\nquatre");
  // Ends exactly at the start of the third paragraph: that paragraph is included.
  select(0, 8);
  edit.set_heading(2);
  for (int i = 0; i < 4; ++i) {
    const QTextBlock b = edit.document()->findBlockByNumber(i);
    SCOPED_TRACE(i);
    const bool in = i < 3;
    EXPECT_EQ(b.blockFormat().headingLevel(), in ? 2 : 0);
    if (!in) continue;
    EXPECT_EQ(b.blockFormat().topMargin(), 14);
    EXPECT_EQ(b.blockFormat().bottomMargin(), 6);
    // Heading size, weight and colour are character formats, separate from the block's level and
    // margins, so they are read from the first run of text.
    const QTextCharFormat cf = b.begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(cf.fontPointSize(), 16.5);
    EXPECT_EQ(cf.fontWeight(), 700);
    EXPECT_EQ(cf.foreground().color().name(), "#1d4ed8");
  }
  // One undo has to take back all three paragraphs, levels included.
  edit.undo();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(edit.document()->findBlockByNumber(i).blockFormat().headingLevel(), 0);
  EXPECT_THROW(edit.set_heading(4), std::out_of_range);

  // Back to normal text keeps italics and highlights inside.
  edit.setPlainText("titre italique");
  // "titre italique" has 14 characters and the second word covers 6 to 14. The heading is set
  // first, then italic and highlight on that word alone, so the paragraph holds two runs with
  // different formats.
  select(0, 14);
  edit.set_heading(1);
  select(6, 14);
  edit.toggle("italic");
  edit.set_marker(QStringLiteral("#FEF08A"));
  // A bare caret is enough: set_heading works on the whole paragraph, as the checks inside the
  // second word show.
  select(0, 0);
  edit.set_heading(0);
  const QTextBlock b = edit.document()->firstBlock();
  EXPECT_EQ(b.blockFormat().headingLevel(), 0);
  EXPECT_EQ(b.blockFormat().topMargin(), 4);
  QTextCursor at(edit.document());
  // A cursor without selection reports the format of the character before it, here the one at 9,
  // inside "italique".
  at.setPosition(10);
  EXPECT_TRUE(at.charFormat().fontItalic());
  // QColor::name() writes lower-case hex digits, hence the difference in case from the value
  // passed in.
  EXPECT_EQ(at.charFormat().background().color().name(), "#fef08a");
  EXPECT_DOUBLE_EQ(at.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(at.charFormat().fontWeight(), 400);
  EXPECT_EQ(at.charFormat().foreground().color().name(), "#1f2937");
}

TEST_F(EditTest, TogglesColoursAndMarkers) {
  edit.setPlainText("abcd");
  select(0, 2);
  // 600 is heavier than normal but does not count as bold, so the first toggle goes up to 700 and
  // the second down to 400, not back to 600.
  QTextCharFormat semi;
  semi.setFontWeight(600);
  edit.mergeCurrentCharFormat(semi);
  edit.toggle("bold");
  EXPECT_EQ(edit.textCursor().charFormat().fontWeight(), 700);
  edit.toggle("bold");
  EXPECT_EQ(edit.textCursor().charFormat().fontWeight(), 400);
  for (const char* what : {"italic", "underline", "strike"}) edit.toggle(what);
  const QTextCharFormat f = edit.textCursor().charFormat();
  EXPECT_TRUE(f.fontItalic() && f.fontUnderline() && f.fontStrikeOut());
  edit.set_color("#FF0000");
  EXPECT_EQ(edit.textCursor().charFormat().foreground().color().name(), "#ff0000");
  edit.set_color("");
  EXPECT_EQ(edit.textCursor().charFormat().foreground().color().name(), "#1f2937");
  // std::nullopt removes the highlight altogether: the brush style must be NoBrush, not a brush in
  // the colour of the paper.
  edit.set_marker(QStringLiteral("#FEF08A"));
  edit.set_marker(std::nullopt);
  EXPECT_EQ(edit.textCursor().charFormat().background().style(), Qt::NoBrush);
  // The text outside the selection was never touched.
  QTextCursor c(edit.document());
  // Looks at the "d", the last character, well outside the selected "ab".
  c.setPosition(4);
  EXPECT_FALSE(c.charFormat().fontItalic());
}

TEST_F(EditTest, ClearFormatKeepsPicturesAndParagraphs) {
  edit.setPlainText("Titre");
  select(0, 5);
  edit.set_heading(1);
  QTextCursor end(edit.document());
  end.movePosition(QTextCursor::End);
  edit.setTextCursor(end);
  // The picture takes position 5, right after the five letters, so the selection from 0 to 6
  // further down covers the text and the picture.
  ASSERT_TRUE(edit.insert_image(picture("a.png", 200, 100)));
  // Toggling italic at a bare caret changes only the format for the next typed text. This gives
  // clear_format something it could wrongly reset.
  select(5, 5);
  edit.toggle("italic");
  const QTextCharFormat typing = edit.currentCharFormat();
  edit.clear_format();  // no selection: nothing, not even the typing format
  EXPECT_EQ(edit.currentCharFormat(), typing);
  select(0, 6);
  edit.toggle("underline");
  edit.clear_format();
  QTextCursor c(edit.document());
  c.setPosition(3);
  EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(c.charFormat().fontWeight(), 400);
  EXPECT_FALSE(c.charFormat().fontUnderline());
  // The characters are back at 12 points and normal weight, yet the paragraph keeps its level:
  // clear_format touches character formats and not block formats.
  EXPECT_EQ(edit.document()->firstBlock().blockFormat().headingLevel(), 1);
  const auto pics = pictures();
  // A picture is itself a character whose format holds its name and size. Replacing that format
  // wholesale would lose the picture.
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0].name(), "a.png");
  EXPECT_DOUBLE_EQ(pics[0].width(), 200);
}

TEST_F(EditTest, ListsTheirStylesAndLevels) {
  edit.setPlainText("a\nb\nc");
  select(0, 0);
  // With a bare caret the toggle acts on that one paragraph. The same style a second time takes it
  // out of the list and puts its indent back to 0.
  edit.toggle_list(QTextListFormat::ListDisc);
  ASSERT_TRUE(edit.textCursor().currentList());
  EXPECT_EQ(edit.textCursor().currentList()->format().indent(), 1);
  edit.toggle_list(QTextListFormat::ListDisc);
  EXPECT_FALSE(edit.textCursor().currentList());
  EXPECT_EQ(edit.textCursor().blockFormat().indent(), 0);

  // "a", "b" and "c" start at 0, 2 and 4, so a selection ending at 4 just reaches the third
  // paragraph and includes it.
  select(0, 4);
  edit.toggle_list(QTextListFormat::ListDisc);
  select(0, 0);
  edit.toggle_list(QTextListFormat::ListDecimal);  // the whole list changes
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(edit.document()->findBlockByNumber(i).textList()->format().style(),
              QTextListFormat::ListDecimal);

  edit.setPlainText("x");
  edit.toggle_list(QTextListFormat::ListDisc);
  // The list starts as discs at level 1. Going to level 2 turns it into circles, and circles it
  // stays, even when it is back at level 1.
  const struct {
    int step, indent;
    QTextListFormat::Style style;
  } steps[] = {{1, 2, QTextListFormat::ListCircle},
               {1, 3, QTextListFormat::ListCircle},
               {-1, 2, QTextListFormat::ListCircle},
               {-1, 1, QTextListFormat::ListCircle}};
  for (const auto& s : steps) {
    edit.indent(s.step);
    ASSERT_TRUE(edit.textCursor().currentList());
    EXPECT_EQ(edit.textCursor().currentList()->format().indent(), s.indent);
    EXPECT_EQ(edit.textCursor().currentList()->format().style(), s.style);
  }
  // One step up from level 1 leaves the list, and the paragraph ends with no indent of its own.
  edit.indent(-1);
  EXPECT_FALSE(edit.textCursor().currentList());
  EXPECT_EQ(edit.textCursor().blockFormat().indent(), 0);
  edit.indent(1);  // no list: nothing
  EXPECT_FALSE(edit.textCursor().currentList());
}

TEST_F(EditTest, TableWithAGreyBoldHeaderRow) {
  edit.insert_table(3, 4);
  // insert_table leaves the caret in the first cell, so currentTable() finds the new table and
  // typing can start there.
  QTextTable* t = edit.textCursor().currentTable();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rows(), 3);
  EXPECT_EQ(t->columns(), 4);
  EXPECT_EQ(t->cellAt(edit.textCursor()).row(), 0);
  EXPECT_EQ(t->cellAt(edit.textCursor()).column(), 0);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(t->cellAt(0, c).format().background().color().name(), "#f1f5f9");
    // The header cells are empty and have no run of text to inspect. The block's character format
    // is what text typed there will take.
    EXPECT_EQ(t->cellAt(0, c).firstCursorPosition().blockCharFormat().fontWeight(), 700);
  }
  EXPECT_NE(t->cellAt(1, 0).format().background().color().name(), "#f1f5f9");
  EXPECT_EQ(t->format().cellPadding(), 6);
  EXPECT_TRUE(t->format().borderCollapse());
  EXPECT_EQ(t->format().width(), QTextLength(QTextLength::PercentageLength, 100));
}

TEST_F(EditTest, ReturnAndTabRules) {
  // Bold on Ctrl+B whatever the other modifiers; B alone types.
  for (Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::AltModifier}) {
    // Text and typing format are reset on each turn because Ctrl+B toggles: bold left over from
    // the turn before would be switched off instead of on.
    edit.setPlainText("");
    edit.setCurrentCharFormat(QTextCharFormat());
    key(Qt::Key_B, mods);
    EXPECT_EQ(edit.currentCharFormat().fontWeight(), 700);
    EXPECT_TRUE(edit.toPlainText().isEmpty());
  }
  key(Qt::Key_B, Qt::NoModifier, "b");
  EXPECT_EQ(edit.toPlainText(), "b");

  // Return at the end of a heading: a plain paragraph, typing in the page style.
  edit.setPlainText("Titre");
  edit.set_heading(1);
  edit.moveCursor(QTextCursor::End);
  key(Qt::Key_Return);
  // A character is typed so that the new paragraph has a run whose format can be read.
  key(Qt::Key_X, Qt::NoModifier, "x");
  const QTextBlock second = edit.document()->findBlockByNumber(1);
  EXPECT_EQ(second.blockFormat().headingLevel(), 0);
  // Return gives a top margin of 0, whereas set_heading(0) leaves 4, as checked in
  // HeadingsCoverEverySelectedParagraphInOneUndo. The two ways to a normal paragraph differ here.
  EXPECT_EQ(second.blockFormat().topMargin(), 0);
  const QTextCharFormat typed = second.begin().fragment().charFormat();
  EXPECT_DOUBLE_EQ(typed.fontPointSize(), 12.0);
  EXPECT_EQ(typed.fontWeight(), 400);
  EXPECT_EQ(typed.foreground().color().name(), "#1f2937");

  // Shift+Return in a heading is Qt's own line break: the paragraph stays one heading.
  edit.setPlainText("Titre");
  edit.set_heading(1);
  select(2, 2);
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(edit.document()->blockCount(), 1);
  EXPECT_EQ(edit.document()->firstBlock().blockFormat().headingLevel(), 1);

  // Return in an empty (or blank) list item ends the list without a new paragraph.
  for (const QString& blank : {QString(), QStringLiteral(" \t")}) {
    edit.setPlainText("a");
    edit.toggle_list(QTextListFormat::ListDisc);
    edit.moveCursor(QTextCursor::End);
    // This first Return, after "a", makes the second list item. The next one, on the blank item,
    // ends the list, so the count stays at 2.
    key(Qt::Key_Return);
    // The blank is inserted by call and not by key, since the Tab key inside a list would change
    // its level.
    edit.insertPlainText(blank);
    key(Qt::Key_Return);
    EXPECT_EQ(edit.document()->blockCount(), 2);
    EXPECT_FALSE(edit.textCursor().currentList());
    EXPECT_EQ(edit.textCursor().blockFormat().indent(), 0);
    if (blank.isEmpty()) continue;
    key(Qt::Key_Return);  // then an ordinary new paragraph
    EXPECT_EQ(edit.document()->blockCount(), 3);
  }

  // Tab and Shift+Tab move list levels; outside a list Tab types a tab.
  edit.setPlainText("a");
  edit.toggle_list(QTextListFormat::ListDisc);
  key(Qt::Key_Tab);
  EXPECT_EQ(edit.textCursor().currentList()->format().indent(), 2);
  EXPECT_EQ(edit.textCursor().currentList()->format().style(), QTextListFormat::ListCircle);
  // Qt reports Shift+Tab as Key_Backtab. The first goes from level 2 to 1, the second leaves the
  // list.
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(edit.textCursor().currentList());
  edit.moveCursor(QTextCursor::End);
  key(Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(edit.toPlainText(), "a\t");
}

TEST_F(EditTest, DoubleClickHandsThePictureOver) {
  edit.show();
  ASSERT_TRUE(edit.insert_image(picture("a.png", 100, 100)));
  edit.insertPlainText(" mot");
  std::optional<QString> got;
  // The caret before the picture sits at its left edge. 30 pixels to the right and 30 up from
  // there lands inside its 100x100 area.
  const QPoint on_picture = edit.cursorRect(QTextCursor(edit.document())).center() + QPoint(30, -30);
  // No on_annotate is set yet, so this double-click must get by without a callback to run.
  QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, on_picture);
  EXPECT_FALSE(got);
  edit.on_annotate = [&](const QTextCursor& c, const QTextImageFormat& f) {
    EXPECT_EQ(c.selectionStart(), 0);
    got = f.name();
  };
  // Moves the caret away and drops any selection, so the check at the end speaks only of the
  // second double-click, which must not leave the picture selected.
  select(3, 3);
  QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, on_picture);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "a.png");
  EXPECT_FALSE(edit.textCursor().hasSelection());
}

TEST_F(EditTest, ContextMenuSectionsInOrder) {
  edit.show();
  ASSERT_TRUE(edit.insert_image(picture("a.png", 500, 100)));
  // The table follows the picture and takes the caret. The typed word is then selected backwards,
  // so the menu is built with a selection inside a cell.
  edit.insert_table(2, 2);
  edit.insertPlainText("cellule");
  QTextCursor sel = edit.textCursor();
  sel.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  edit.setTextCursor(sel);
  const QPoint on_picture = edit.cursorRect(QTextCursor(edit.document())).center() + QPoint(30, -10);
  ASSERT_TRUE(edit.image_at(on_picture));

  // No callbacks: the annotation entry stays, the card entry goes.
  std::unique_ptr<QMenu> bare(edit.build_context_menu(on_picture));
  EXPECT_EQ(entries(bare.get()).first(), "✏️  Annoter l'image (double-clic)");
  EXPECT_FALSE(entries(bare.get()).contains("🎯  Créer une fiche avec la sélection"));
  bare->actions().first()->trigger();  // does nothing

  int cards = 0;
  edit.on_make_card = [&] { ++cards; };
  edit.on_annotate = [](const QTextCursor&, const QTextImageFormat&) {};
  std::unique_ptr<QMenu> menu(edit.build_context_menu(on_picture));
  QStringList got = entries(menu.get());
  // An ASSERT, because the lines below index straight into the entries.
  ASSERT_GE(got.size(), 10);
  EXPECT_EQ(got.mid(0, 5), QStringList({"✏️  Annoter l'image (double-clic)", "↔️  Taille de l'image",
                                        "|", "🎯  Créer une fiche avec la sélection", "|"}));
  // The table entries appear although the point lies on the picture, outside the table: they
  // follow the caret, not the place clicked.
  EXPECT_EQ(got.mid(got.size() - 5), QStringList({"|", "➕  Ligne en dessous", "➕  Colonne à droite",
                                                  "➖  Supprimer la ligne", "➖  Supprimer la colonne"}));
  EXPECT_GT(got.size(), 10);  // the standard entries sit between
  QMenu* sizes = menu->actions()[1]->menu();
  ASSERT_TRUE(sizes);
  EXPECT_EQ(entries(sizes), QStringList({"Petite", "Moyenne", "Grande", "Pleine largeur"}));
  // "Petite" is 260 wide, below the 460 at which the picture was inserted.
  sizes->actions()[0]->trigger();
  EXPECT_DOUBLE_EQ(pictures()[0].width(), 260);
  menu->actions()[3]->trigger();
  EXPECT_EQ(cards, 1);

  // Builds a new menu for each action, so its entries belong to the table as it is now, and looks
  // the entry up by text because the number of standard entries before it is not fixed.
  auto table_entry = [&](const QString& text) {
    std::unique_ptr<QMenu> m(edit.build_context_menu(on_picture));
    for (QAction* a : m->actions())
      if (a->text() == text) a->trigger();
  };
  // The 2x2 table grows to 3x3, then loses the column and the row it gained; the same QTextTable
  // object is read throughout.
  QTextTable* t = edit.textCursor().currentTable();
  ASSERT_TRUE(t);
  table_entry("➕  Ligne en dessous");
  table_entry("➕  Colonne à droite");
  EXPECT_EQ(t->rows(), 3);
  EXPECT_EQ(t->columns(), 3);
  table_entry("➖  Supprimer la colonne");
  EXPECT_EQ(t->columns(), 2);
  table_entry("➖  Supprimer la ligne");
  EXPECT_EQ(t->rows(), 2);
}

}  // namespace
}  // namespace korvane::cours
