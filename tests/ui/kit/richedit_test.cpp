/*
 * Drives the rich-text field through selections, key events, mime data and menu actions, then
 * compares its text and the exact JSON of its styles. Within a test, load() replaces the content
 * and the undo history, so the steps between two loads build on each other. Style positions read
 * "line.column", with lines from 1 and columns from 0 in code points, whereas cursor positions
 * count UTF-16 units; the same place after an emoji therefore has two different numbers. The
 * palette tests work on colour buttons and menus without a field, and share the last colour and
 * the colour picker with the rest of the process.
 */
#include "ui/kit/richedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include "../../support/event_loop.h"
#include "../../support/pictures.h"
#include "core/cards/card_form.h"
#include "core/storage/json_format.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"
#include "ui/kit/modal.h"
#include "ui/kit/palette.h"
#include "ui/kit/picture_intake.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// The styles as a braced list of entries: a Json parameter would take a list of one as that entry
// itself under some compilers.
Json st(std::string text, std::initializer_list<Json> styles = {}) {
  return Json{{"text", std::move(text)}, {"styles", Json(Json::array_t(styles))}};
}
// The keys go in as tag, start, end, the order of the expected strings, because the tests compare
// dumped text and not parsed values.
Json style(const char* tag, const char* a, const char* b) {
  return Json{{"tag", tag}, {"start", a}, {"end", b}};
}

// Pastes and drops reach the field through these two handlers of the toolkit.
struct TestEdit : RichEdit {
  using RichEdit::canInsertFromMimeData;
  using RichEdit::insertFromMimeData;
  using RichEdit::RichEdit;
};

class RichEditTest : public ::testing::Test {
 protected:
  // Moves the anchor to a, then only the cursor to b. With a equal to b nothing is selected, which
  // is what put_cursor relies on.
  void select(int a, int b) {
    QTextCursor c = edit.textCursor();
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  void put_cursor(int pos) { select(pos, pos); }
  std::string styles() { return dump_json(edit.extract()["styles"]); }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Only Return carries text. The other keys arrive with an empty one, so a key the field does
    // not handle inserts nothing.
    QKeyEvent e(QEvent::KeyPress, k, mods, k == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(&edit, &e);
  }
  // Declared before the field, which is built from it; members are constructed in this order.
  Theme theme;
  TestEdit edit{theme};
};

TEST_F(RichEditTest, LoadExtractAndClear) {
  edit.load(st("😀 Cœur", {style("red", "1.2", "1.6")}));
  // The cursor lands at the end: two units for the emoji, one for the space and four for the word
  // make 7, while the same end is column 6 in the style.
  EXPECT_EQ(edit.textCursor().position(), 7);
  EXPECT_FALSE(edit.document()->isUndoAvailable());
  EXPECT_EQ(dump_json(edit.extract()), dump_json(st("😀 Cœur", {style("red", "1.2", "1.6")})));
  edit.load("plain");
  EXPECT_EQ(dump_json(edit.extract()), dump_json(st("plain")));
  edit.load(st("ab", {style("bold", "1.0", "1.2"), style("red", "1.0", "1.2")}));
  edit.clear_all();
  // Text typed after clearing must not inherit the bold and red of the text that was there.
  QTest::keyClicks(&edit, "xy");
  EXPECT_EQ(dump_json(edit.extract()), dump_json(st("xy")));
}

TEST_F(RichEditTest, EachFormattingIsOneUndoStep) {
  edit.load("rouge et gras 😀!");
  select(0, 5);
  edit.apply_tag("red");
  select(0, 13);
  edit.apply_tag("bold");
  // Applying bold again to bold text leaves it bold; the command is not a toggle.
  edit.apply_tag("bold");
  EXPECT_EQ(styles(),
            R"([{"tag":"bold","start":"1.0","end":"1.13"},{"tag":"red","start":"1.0","end":"1.5"}])");
  // The emoji fills cursor positions 14 to 16 but is a single code point, so its styles run from
  // 1.14 to 1.15.
  select(14, 16);  // the emoji
  // This value comes back as the named tag "green". A colour without a name, such as #123abc
  // below, is stored as "color:" and the value in capitals.
  edit.apply_color(QString("#10B981"));
  edit.apply_tag("highlight");
  select(0, 17);
  edit.apply_color(std::nullopt);  // colours go, bold and highlight stay
  EXPECT_EQ(styles(),
            R"([{"tag":"bold","start":"1.0","end":"1.13"},{"tag":"highlight","start":"1.14","end":"1.15"}])");
  // One undo brings back both red and green, although they lay on different words: removing the
  // colours was a single step.
  edit.undo();
  EXPECT_EQ(
      styles(),
      R"([{"tag":"bold","start":"1.0","end":"1.13"},{"tag":"red","start":"1.0","end":"1.5"},)"
      R"({"tag":"green","start":"1.14","end":"1.15"},{"tag":"highlight","start":"1.14","end":"1.15"}])");
  edit.redo();
  select(0, 17);
  edit.apply_color(QString("#123abc"));
  EXPECT_NE(styles().find(R"("color:#123ABC")"), std::string::npos);
  edit.clear_tags();
  EXPECT_EQ(styles(), "[]");
  edit.undo();
  EXPECT_NE(styles(), "[]");
  put_cursor(3);
  edit.apply_tag("bold");  // no selection: nothing
  edit.apply_tag("italic");
  // The undo above restored the free colour, and neither call without a selection took it away.
  EXPECT_NE(styles().find("color:#123ABC"), std::string::npos);
}

TEST_F(RichEditTest, HolesHugTheWordsAndUndoAtOnce) {
  struct Case {
    const char* text;
    int a, b;
    const char* after;
  };
  // In the first case positions 2 to 9 cover two spaces, the word and one space; the braces go
  // round the word and the spaces stay outside. A line feed inside the selection is kept, a hole
  // can be wrapped again, and a selection of spaces alone changes nothing.
  const Case cases[] = {
      {"le  cœur bat", 2, 9, "le  {{cœur}} bat"},
      {"ab\ncd", 1, 4, "a{{b\nc}}d"},
      {"x {{mot}} y", 2, 9, "x {{{{mot}}}} y"},
      {"a   b", 1, 4, "a   b"},
  };
  for (const Case& c : cases) {
    edit.load(c.text);
    select(c.a, c.b);
    edit.make_hole();
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(c.after)) << c.text;
    // The case left unchanged made no undo step, so there is nothing to take back.
    if (QString::fromUtf8(c.after) != QString::fromUtf8(c.text)) {
      EXPECT_FALSE(edit.textCursor().hasSelection());
      // The cursor ends just behind the closing braces, so typing goes on after the hole and not
      // inside it.
      EXPECT_EQ(edit.toPlainText().mid(0, edit.textCursor().position()).right(2), "}}");
      edit.undo();
      EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(RichEditTest, KeysBulletsAndReturn) {
  edit.load("");
  edit.toggle_bullets();
  EXPECT_EQ(edit.toPlainText(), BULLET);
  edit.load(QString(BULLET + "abcd").toStdString());
  // The bullet is two units long, so position 4 lies between "b" and "c". After the split the
  // cursor stands behind the new bullet: 2 + 2 + 1 + 2 = 7.
  put_cursor(4);
  key(Qt::Key_Return);
  EXPECT_EQ(edit.toPlainText(), BULLET + "ab\n" + BULLET + "cd");
  EXPECT_EQ(edit.textCursor().position(), 7);
  // Return on a bullet with only spaces after it ends the list by emptying the line. The next
  // Return finds no bullet and is an ordinary line feed.
  edit.load(QString(BULLET + "  ").toStdString());
  key(Qt::Key_Return);
  EXPECT_EQ(edit.toPlainText(), "");
  key(Qt::Key_Return);
  EXPECT_EQ(edit.toPlainText(), "\n");
  edit.load(QString(BULLET + "a").toStdString());
  // With Shift the line breaks without continuing the list, so no second bullet may appear.
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_FALSE(edit.toPlainText().contains(BULLET + "\n") || edit.toPlainText().count(BULLET) > 1);

  edit.load("x\n\ny");
  // The selection spans three lines, and the empty one in the middle gets no bullet.
  select(0, 4);
  edit.toggle_bullets();
  EXPECT_EQ(edit.toPlainText(), BULLET + "x\n\n" + BULLET + "y");
  // Both filled lines carry a bullet now, so the same command removes them, and one undo puts both
  // back.
  select(0, edit.toPlainText().size());
  edit.toggle_bullets();
  EXPECT_EQ(edit.toPlainText(), "x\n\ny");
  edit.undo();
  EXPECT_EQ(edit.toPlainText(), BULLET + "x\n\n" + BULLET + "y");

  edit.load("mot");
  select(0, 3);
  key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(styles(), R"([{"tag":"bold","start":"1.0","end":"1.3"}])");
  // The word is still selected after the bold shortcut, so this one turns the same word into a
  // hole.
  key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit.toPlainText(), "{{mot}}");
}

TEST_F(RichEditTest, TablesRowsAndColumns) {
  edit.load("abcdef");
  put_cursor(3);
  // The row count includes the title row: 3 gives one title row and two to fill in. Inserted in
  // the middle of a line, the table splits it and stands on lines of its own.
  edit.insert_table(3, 2);
  EXPECT_EQ(edit.toPlainText(), "abc\n| Titre 1 | Titre 2 |\n| … | … |\n| … | … |\ndef");
  edit.load("");
  edit.insert_table(2, 3);
  EXPECT_EQ(edit.toPlainText(), "| Titre 1 | Titre 2 | Titre 3 |\n| … | … | … |\n");
  // The cursor goes to the end of the first row below the titles, block 1, since blocks count from
  // 0.
  EXPECT_EQ(edit.textCursor().blockNumber(), 1);
  EXPECT_TRUE(edit.textCursor().atBlockEnd());

  edit.load("| Titre 1 | Titre 2 |\n| a | b |\nplain\n| x |");
  put_cursor(2);
  // A table is the unbroken run of row lines around the cursor. The plain line ends it, so "| x |"
  // is not counted.
  EXPECT_EQ(edit.table_rows().size(), 2u);
  // The new row goes below the cursor's row, here right under the titles, and has as many cells as
  // the table has columns. The column is then added to all three rows but not to the other table.
  EXPECT_TRUE(edit.add_table_row());
  EXPECT_TRUE(edit.add_table_column());
  EXPECT_EQ(edit.toPlainText(), "| Titre 1 | Titre 2 | Titre |\n| … | … | … |\n| a | b | … |\nplain\n| x |");
  // The column was added to three lines in one step, so one undo removes it and keeps the new row.
  edit.undo();
  EXPECT_EQ(edit.toPlainText(), "| Titre 1 | Titre 2 |\n| … | … |\n| a | b |\nplain\n| x |");
  put_cursor(int(edit.toPlainText().indexOf("plain")));
  EXPECT_FALSE(edit.add_table_row());
  EXPECT_FALSE(edit.add_table_column());
  EXPECT_TRUE(edit.table_rows().empty());
}

TEST_F(RichEditTest, TableDialogAndMenu) {
  int shown = 0;
  // Takes the place of the modal loop, so no dialog waits for a user. The first dialog is accepted
  // untouched and yields its defaults, 3 rows and 2 columns; the second is rejected and yields
  // nothing.
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    ++shown;
    auto* rows = d.findChild<QSpinBox*>("rows");
    EXPECT_EQ(rows->minimum(), 2);
    EXPECT_EQ(rows->maximum(), 40);
    EXPECT_EQ(d.findChild<QSpinBox*>("cols")->maximum(), 8);
    return shown == 1 ? QDialog::Accepted : QDialog::Rejected;
  });
  EXPECT_EQ(ask_table(nullptr), (std::optional<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(ask_table(nullptr), std::nullopt);
  edit.load("plain");
  QMenu menu;
  QMenu* sub = table_menu(&edit, &menu);
  EXPECT_EQ(sub->title(), "▦  Tableau");
  ASSERT_EQ(sub->actions().size(), 3);
  EXPECT_TRUE(sub->actions()[0]->isEnabled());
  // The cursor is in plain text, so only inserting a table is possible; the other two actions need
  // a table around it.
  EXPECT_FALSE(sub->actions()[1]->isEnabled());
  EXPECT_FALSE(sub->actions()[2]->isEnabled());
  // The runner is shared and the lambda refers to a local counter, so it must not outlive this
  // test.
  set_modal_runner(std::move(previous));
}

TEST_F(RichEditTest, ContextMenuHoldsEveryCommand) {
  edit.load("mot");
  select(0, 3);
  std::unique_ptr<QMenu> menu(edit.build_context_menu());
  QStringList texts;
  QAction* colour = nullptr;
  for (QAction* a : menu->actions()) {
    texts << (a->isSeparator() ? "--" : a->text());
    if (a->menu() && a->text() == "🎨 Couleur du texte") colour = a;
  }
  // The toolkit's own entries come first and may vary, so the kit's commands are found relative to
  // their first one. It must not be at index 0, because the separator before it is compared too.
  const qsizetype own = texts.indexOf("Gras");
  ASSERT_GT(own, 0);
  EXPECT_EQ(texts.mid(own - 1), (QStringList{"--", "Gras", "🎨 Couleur du texte", "🖍️ Surligné Jaune",
                                             "--", "[…] Faire un trou (Ctrl+Maj+C)", "--", "•  Liste à puces",
                                             "▦  Tableau", "--", "✖ Effacer les styles"}));
  ASSERT_TRUE(colour);
  auto* grid = colour->menu()->findChild<ColorGrid*>();
  ASSERT_TRUE(grid);
  // The signal is emitted directly, as the menu is never opened. The selection survives each pick,
  // so the next command acts on the same word.
  emit grid->picked(QString("#8B5CF6"));
  EXPECT_EQ(styles(), R"([{"tag":"color:#8B5CF6","start":"1.0","end":"1.3"}])");
  emit grid->picked(std::nullopt);
  EXPECT_EQ(styles(), "[]");
  // Every action added exactly one entry to the list of texts, so the index fits both.
  menu->actions()[own]->trigger();
  EXPECT_EQ(styles(), R"([{"tag":"bold","start":"1.0","end":"1.3"}])");
}

// Pictures go to the sink, never into the text; text comes in plain.
TEST_F(RichEditTest, PastesAndDrops) {
  QStringList got;
  int sinks = 0;
  // The data are deleted as soon as the handler returns, so whatever a worker reads later must
  // have been copied out by then.
  const auto paste = [&](QMimeData* md) {
    edit.insertFromMimeData(md);
    delete md;
  };
  edit.load("");
  auto* html = new QMimeData;
  html->setHtml("<b>gras</b> <table><tr><td>x</td></tr></table>");
  html->setText("gras x");
  paste(html);
  EXPECT_EQ(dump_json(edit.extract()), dump_json(st("gras x")));

  auto* both = new QMimeData;
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::red);
  both->setImageData(img);
  both->setText("légende");
  edit.load("");
  paste(both);  // no sink: the text only
  EXPECT_EQ(edit.toPlainText(), "légende");

  edit.image_sink = [&](const QStringList& p) {
    ++sinks;
    got = p;
  };
  edit.load("avant");
  auto* picture = new QMimeData;
  picture->setImageData(img);
  picture->setText("légende");
  // With a sink set, the picture wins over the text that came with it: "légende" is dropped.
  EXPECT_TRUE(edit.canInsertFromMimeData(picture));
  paste(picture);
  EXPECT_EQ(sinks, 0);  // taken in on a worker: the paste returned first
  ASSERT_TRUE(testing::run_until(edit, [&] { return sinks > 0; }));
  EXPECT_EQ(edit.toPlainText(), "avant");
  ASSERT_EQ(sinks, 1);
  ASSERT_EQ(got.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(got[0]));

  QWidget window;
  // Messages appear on the field's window, so it needs one from here on.
  edit.setParent(&window);
  auto* web = new QMimeData;
  // A picture's web address is neither inserted as text nor handed to the sink; the user gets a
  // message instead.
  web->setUrls({QUrl("https://exemple.fr/coeur.png")});
  paste(web);
  EXPECT_EQ(edit.toPlainText(), "avant");
  ASSERT_TRUE(current_toast(&window));
  EXPECT_TRUE(current_toast(&window)->text().startsWith("🌐 Image d'un site"));

  // A JPEG whose data end at an early end marker is refused: nothing reaches the sink, and the
  // window says so once the worker is done.
  QTemporaryDir dir;
  const QByteArray jpeg = testing::detailed("jpeg");
  const QString cut =
      testing::write_bytes(dir.filePath("coupee.jpg"), jpeg.left(jpeg.size() / 2) + "\xFF\xD9");
  auto* refused = new QMimeData;
  refused->setUrls({QUrl::fromLocalFile(cut)});
  paste(refused);
  ASSERT_TRUE(testing::run_until(window, [&] {
    const QLabel* shown = current_toast(&window);
    return shown && shown->text() == NO_PICTURE_TAKEN;
  }));
  // Still the one call from the pasted picture above.
  EXPECT_EQ(sinks, 1);
  EXPECT_EQ(edit.toPlainText(), "avant");
  // The field is a member of the fixture, and the window deletes its children when destroyed, so
  // the field has to leave it first.
  edit.setParent(nullptr);
}

// The longest text a card holds, as the card form stores it: French words, colour emoji, a line
// feed every seventy words, and a styled word every ninth (the five tags and a free colour), the
// styles in the order the editor writes them.
Json longest_styled_text() {
  const char32_t* words[] = {U"le",    U"ventricule", U"gauche", U"présente",     U"une",
                             U"fuite", U"mitrale",    U"à",      U"l'échographie"};
  const char32_t* emoji[] = {U"🫀", U"🩺", U"😀"};
  const char* tags[] = {"bold", "red", "blue", "green", "highlight", "color:#7C3AED"};
  std::u32string text;
  std::vector<std::pair<size_t, size_t>> spans[6];
  for (size_t k = 0; text.size() < size_t(cards::MAX_TEXT_CHARS); ++k) {
    const std::u32string w = k % 12 == 11 ? emoji[k % 3] : words[k % 9];
    // Words 4, 13 and 22 take bold, red and blue; after six tags the round starts again, so word
    // 58 is bold. The span leaves out the space that follows the word.
    if (k % 9 == 4) spans[(k / 9) % 6].emplace_back(text.size(), text.size() + w.size());
    text += w;
    text += k % 70 == 69 ? U'\n' : U' ';
  }
  // The last word may run past the limit, so the text is cut before the line starts are taken. A
  // span that ends beyond the cut is left out below.
  text.resize(size_t(cards::MAX_TEXT_CHARS));
  const std::vector<size_t> starts = richtext::line_starts(text);
  const auto at = [&](size_t i) { return richtext::offset_to_tk(static_cast<long long>(i), text, starts); };
  Json styles = Json::array();
  // Grouped by tag first and by position second, since the dumps are compared as whole strings.
  for (size_t t = 0; t < 6; ++t)
    for (const auto& [a, b] : spans[t])
      if (b <= text.size()) styles.push_back(Json{{"tag", tags[t]}, {"start", at(a)}, {"end", at(b)}});
  return Json{{"text", text::to_utf8(text)}, {"styles", std::move(styles)}};
}

// The field shown with the longest text lays out its first lines only, the cursor at the start
// (at the end it would ask for the layout of the whole text at once); saved, the text comes back
// exactly as it was stored.
TEST_F(RichEditTest, TheLongestTextShowsAtOnceAndComesBackWhole) {
  const Json stored = longest_styled_text();
  edit.resize(900, 400);
  edit.show();
  edit.load(stored);
  edit.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(edit.textCursor().position(), 0);
  EXPECT_FALSE(edit.textCursor().hasSelection());
  // A block without lines has not been laid out yet. Anything above that asked for the end of the
  // document would make this fail.
  EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0) << "the end waits for the lazy layout";
  EXPECT_FALSE(edit.document()->isUndoAvailable());
  // Compared as a plain condition, so that a failure does not print two very long texts.
  EXPECT_TRUE(dump_json(edit.extract()) == dump_json(stored)) << "the saved text differs from the stored one";
  edit.hide();
}

TEST(Palette, ColourButtonsShareTheLastColour) {
  ColorButton first, second;
  QList<OptColor> a, b;
  QObject::connect(&first, &ColorButton::color_chosen, &first, [&](const OptColor& c) { a << c; });
  QObject::connect(&second, &ColorButton::color_chosen, &second, [&](const OptColor& c) { b << c; });
  // The last colour is static and shared by all buttons, so it is set here instead of relying on
  // earlier tests.
  ColorButton::last = "#EF4444";
  // A click applies the last colour at once. Picking another from the first button's grid changes
  // what the second one applies.
  first.click();
  auto* grid = first.menu()->findChild<ColorGrid*>();
  ASSERT_TRUE(grid);
  emit grid->picked(QString("#10B981"));
  emit grid->picked(std::nullopt);  // the default entry: no colour, last unchanged
  second.click();
  EXPECT_EQ(a, (QList<OptColor>{QString("#EF4444"), QString("#10B981"), std::nullopt}));
  EXPECT_EQ(b, (QList<OptColor>{QString("#10B981")}));
  // A button that takes no focus leaves it in the text being coloured.
  EXPECT_EQ(first.focusPolicy(), Qt::NoFocus);

  QPushButton* other = nullptr;
  for (QPushButton* b : grid->findChildren<QPushButton*>())
    if (b->text() == "🎨  Autre couleur…") other = b;
  ASSERT_TRUE(other);
  ColorPicker previous = set_color_picker([](const QColor&, QWidget*, const QString& title) {
    EXPECT_EQ(title, "Choisir une couleur");
    return QColor(255, 128, 0);
  });
  other->click();
  EXPECT_EQ(a.back(), OptColor(QString("#FF8000")));
  // An invalid colour is what a cancelled dialog returns: nothing may be emitted.
  set_color_picker([](const QColor&, QWidget*, const QString&) { return QColor(); });
  const qsizetype before = a.size();
  other->click();
  EXPECT_EQ(a.size(), before);
  // The picker and the last colour are shared by the process, so both are put back.
  set_color_picker(std::move(previous));
  ColorButton::last = "#EF4444";
}

TEST(Palette, GridAndSwatches) {
  std::unique_ptr<QMenu> with(palette_menu(nullptr, {})), without(palette_menu(nullptr, {}, false));
  const auto buttons = [](QMenu* m) { return m->findChild<ColorGrid*>()->findChildren<QPushButton*>(); };
  // Passing false as the third argument leaves one button out, and the free choice stays last.
  EXPECT_EQ(buttons(with.get()).size(), 14);
  ASSERT_EQ(buttons(without.get()).size(), 13);
  EXPECT_EQ(buttons(without.get()).back()->text(), "🎨  Autre couleur…");
  EXPECT_EQ(buttons(with.get())[11]->toolTip(), "Gris");
  const QImage plain = swatch_icon("#EA580C").pixmap(16, 16).toImage();
  EXPECT_EQ(plain.pixelColor(8, 8), QColor("#EA580C"));
  EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
  // In the bar form the colour sits near the bottom: row 15 of 18 has it, row 11 does not.
  const QImage bar = swatch_icon("#EA580C", 18, true).pixmap(18, 18).toImage();
  EXPECT_EQ(bar.pixelColor(9, 15), QColor("#EA580C"));
  EXPECT_EQ(bar.pixelColor(9, 11).alpha() == 0 || bar.pixelColor(9, 11) != QColor("#EA580C"), true);
}

}  // namespace
}  // namespace korvane
