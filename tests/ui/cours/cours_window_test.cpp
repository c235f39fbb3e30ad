/*
 * Checks the course window as a whole: the list, the page, the autosave, the filter, the deletions
 * and the menus, each compared with the JSON file on disk. Tests write a store, open the window
 * through the fixture, act on its widgets and then read the file back. Two marks are followed
 * throughout: state.dirty for edits of the shown page and book.unsaved() for changes the store has
 * not managed to write. Message boxes, menus and the file chooser are replaced by functions, so
 * nothing waits for a user.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "core/clock/clock.h"
#include "core/cours/listing.h"
#include "cours_fixture.h"

namespace korvane::cours {
namespace {

using CoursWindowTest = CoursFixture;

// With no store file the window must open without a box, a current course or an enabled page, and
// must also close without creating the file.
TEST_F(CoursWindowTest, EmptyStoreOpensOnTheInvitation) {
  CoursWindow& win = open();
  EXPECT_EQ(win.lst->count(), 0);
  EXPECT_EQ(win.flt->count(), 1);
  EXPECT_EQ(win.flt->itemText(0), "Tous les modules");
  EXPECT_FALSE(win.right->isEnabled());
  EXPECT_TRUE(win.title->text().isEmpty());
  EXPECT_EQ(win.edit->placeholderText(), "Créez votre premier cours avec ➕ Nouveau cours.");
  EXPECT_EQ(win.mod_btn->text(), "📂  Module ▾");
  EXPECT_TRUE(win.status->text().isEmpty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(win.may_close());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));  // nothing written
}

TEST_F(CoursWindowTest, OpensTheNewestOrTheAskedCourse) {
  // Two courses share the latest time and the third is older. Equal times keep the order of the
  // file, so "a" comes before "b".
  put_courses(Json::array({course("a", "A", "", "2025-03-01 10:00"),
                           course("b", "B", "Bio > Cellule", "2025-03-01 10:00"),
                           course("c", "C", "", "2025-01-01 10:00")}));
  {
    CoursWindow& win = open();
    EXPECT_EQ(win.title->text(), "A");  // the first of equals
    EXPECT_EQ(current_line(), "A\n01/03/2025");
    // The second line of an item shows only the last part of a module path, "Cellule" for "Bio >
    // Cellule", and leaves the module out when there is none.
    EXPECT_EQ(lines(), (QStringList{"A\n01/03/2025", "B\n📂 Cellule  ·  01/03/2025", "C\n01/01/2025"}));
    EXPECT_EQ(win.status->text(), "Modifié le 2025-03-01 10:00");
  }
  // Closes the window and sets everything up again. The temporary folder is a member of the
  // fixture and stays, so the next window reads the same courses.
  TearDown();
  SetUp();
  {
    CoursWindow& win = open(std::string("b"));
    EXPECT_EQ(win.title->text(), "B");
    EXPECT_EQ(win.mod_btn->text(), "📂  Cellule  ▾");
  }
  TearDown();
  SetUp();
  // An id that is not in the store selects nothing; the window does not fall back to the newest
  // course.
  CoursWindow& win = open(std::string("gone"));
  EXPECT_EQ(win.lst->currentItem(), nullptr);
  EXPECT_FALSE(win.right->isEnabled());
}

TEST_F(CoursWindowTest, AutosaveWritesOnceAfterABurst) {
  put_courses(Json::array({course("a", "A", "", "2025-03-01 10:00", "", "")}));
  const std::string before = on_disk();
  // The clock is fixed, so the stored modification time and the 14:05 in the status line can be
  // compared exactly.
  DefaultClockScope clock{std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 5), QTime(14, 5)))};
  CoursWindow& win = open();
  EXPECT_FALSE(win.timer->isActive());  // showing a page is no edit
  EXPECT_EQ(win.timer->interval(), 1200);
  EXPECT_TRUE(win.timer->isSingleShot());
  type("Bonjour");
  EXPECT_TRUE(win.state.dirty);
  EXPECT_EQ(win.status->text(), "…");
  EXPECT_TRUE(win.timer->isActive());
  EXPECT_EQ(on_disk(), before);  // nothing while typing
  // Stands in for the 1200 ms wait. The text, the time and the status line must all be updated by
  // this single expiry.
  expire();
  const Json saved = stored();
  EXPECT_EQ(saved["cours"][0]["texte"], "Bonjour");
  EXPECT_EQ(saved["cours"][0]["modifie"], "2026-12-05 14:05");
  EXPECT_EQ(win.status->text(), "✓ Enregistré à 14:05");
  EXPECT_FALSE(win.state.dirty);
  const std::string after = on_disk();
  expire();  // a later expiry finds nothing to write
  win.flush();
  EXPECT_EQ(on_disk(), after);

  // Title typing counts; a blank title is saved as "Sans titre" and the field stays blank.
  QTest::keyClick(win.title, Qt::Key_A);
  EXPECT_TRUE(win.state.dirty);
  win.title->setText("   ");
  win.flush();
  EXPECT_EQ(stored()["cours"][0]["titre"], "Sans titre");
  EXPECT_EQ(win.title->text(), "   ");
  // The list follows the saved title and not the blank still standing in the field.
  EXPECT_TRUE(current_line().startsWith("Sans titre\n"));

  // Closing shortly after typing writes the edit.
  type(" encore");
  // No expiry happened after the last typing: may_close itself stops the timer and writes.
  EXPECT_TRUE(win.may_close());
  EXPECT_FALSE(win.timer->isActive());
  EXPECT_EQ(stored()["cours"][0]["texte"], "Bonjour encore");
}

TEST_F(CoursWindowTest, PicturesAreSavedAsBlanksInTheText) {
  put_courses(Json::array({course("a", "A", "", "2025-03-01 10:00")}));
  CoursWindow& win = open();
  // The fixture only sets the path of the image folder; the folder has to exist before an image
  // can be saved there.
  QDir().mkpath(win.edit->images_dir);
  QImage im(20, 10, QImage::Format_RGB32);
  im.fill(Qt::blue);
  ASSERT_TRUE(im.save(win.edit->images_dir + "/p.png"));
  type("x");
  ASSERT_TRUE(win.edit->insert_image(win.edit->images_dir + "/p.png"));
  type("y");
  ASSERT_TRUE(win.edit->insert_image(win.edit->images_dir + "/p.png"));
  win.flush();
  const Json c = stored()["cours"][0];
  // Page order is x, picture, y, picture. Each picture character is stored as one space, which
  // gives "x y " and keeps the words apart for the search.
  EXPECT_EQ(c["texte"], "x y ");
  // The markup keeps the bare file name, which the page later looks up in its image folder.
  EXPECT_NE(c["html"].get<std::string>().find("src=\"p.png\""), std::string::npos);
  // Shown again, the page gets its pictures back from the image folder.
  TearDown();
  SetUp();
  CoursWindow& again = open();
  again.show_course(find_course(again.courses(), "a"));  // now with the test's image folder
  EXPECT_TRUE(again.edit->document()->resource(QTextDocument::ImageResource, QUrl("p.png")).isValid());
  EXPECT_EQ(again.edit->toPlainText().count(QChar(OBJ)), 2);
  // Filling the page and loading its pictures must not count as an edit, nor leave a step that
  // undo could use to empty the page.
  EXPECT_FALSE(again.state.dirty);
  EXPECT_FALSE(again.edit->document()->isUndoAvailable());
}

TEST_F(CoursWindowTest, SwitchingCoursesWritesTheFirstAndKeepsUndoOfTheSame) {
  put_courses(
      Json::array({course("a", "A", "", "2025-03-02 10:00"), course("b", "B", "", "2025-03-01 10:00")}));
  CoursWindow& win = open();
  // This edit is still unsaved and its timer has not run out, so the write seen at the end can
  // only come from the change of course.
  type("édité");
  win.lst->setCurrentRow(0);  // the course already shown: nothing reloaded
  EXPECT_TRUE(win.edit->document()->isUndoAvailable());
  EXPECT_TRUE(win.state.dirty);
  // The order matters: the first course is written before the page is filled with the second, or
  // its text would be lost.
  win.lst->setCurrentRow(1);
  EXPECT_EQ(win.title->text(), "B");
  EXPECT_FALSE(win.edit->document()->isUndoAvailable());
  EXPECT_EQ(stored()["cours"][0]["texte"], "édité");
}

TEST_F(CoursWindowTest, FailedWriteStaysMarkedAndClosingAsks) {
  put_courses(
      Json::array({course("a", "A", "", "2025-03-02 10:00"), course("b", "B", "", "2025-03-01 10:00")}));
  CoursWindow& win = open();
  const std::string before = on_disk();
  // A folder where the temporary file goes makes every write fail, whoever runs the test.
  std::filesystem::remove(file);
  // A folder with the store's own name and an entry inside can be neither opened as a file nor
  // replaced by renaming a file over it.
  std::filesystem::create_directories(file + "/x");
  type("perdu ?");
  win.flush();
  EXPECT_TRUE(win.status->text().startsWith("⚠️ Enregistrement impossible\u00a0: "));
  EXPECT_TRUE(win.state.dirty);
  win.lst->setCurrentRow(1);  // another course: the page's own mark goes, the store's stays
  EXPECT_FALSE(win.state.dirty);
  // The edit has left the page but is held in the store's memory, still to be written. Looking at
  // state.dirty alone would miss it.
  EXPECT_TRUE(win.book.unsaved());
  answer_yes = false;
  // The window tries to write again, fails, and asks. A no keeps it open.
  EXPECT_FALSE(win.may_close());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().kind, BoxKind::Question);
  EXPECT_TRUE(boxes.back().text.startsWith("Vos dernières modifications n'ont pas pu être enregistrées"));
  // Once the file can be written again, closing writes every course, the first one's edit too.
  std::filesystem::remove_all(file);
  // answer_yes is still false here, so closing succeeds because the write worked and not because a
  // question was answered.
  EXPECT_TRUE(win.may_close());
  EXPECT_EQ(stored()["cours"][0]["texte"], "perdu ?");
  (void)before;
}

TEST_F(CoursWindowTest, UnreadableStoreIsSetAsideAndTheStudentToldOnce) {
  // JSON cut off in the middle, which cannot be parsed.
  put("{\"cours\":[{\"titre\":");
  CoursWindow& win = open();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Mes cours");
  EXPECT_TRUE(boxes[0].text.contains("mes_cours.corrompu_")) << boxes[0].text.toStdString();
  // The path of the copy that was set aside. It is tested before being dereferenced below.
  const auto copy = win.book.loaded().copy;
  ASSERT_TRUE(copy);
  // Writing a new store must leave the copy byte for byte as the broken file was, and must not
  // bring up a second box.
  win.new_course();
  EXPECT_EQ(stored()["cours"].size(), 1u);
  EXPECT_EQ(testing::slurp(*copy), "{\"cours\":[{\"titre\":");
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CoursWindowTest, SearchAndFilterKeepTheShownPage) {
  // The searched word stands in the text of the second course and not in its title.
  put_courses(Json::array({course("a", "Cœur", "Cardio", "2025-03-02 10:00", "", "valves"),
                           course("b", "Rein", "", "2025-03-01 10:00", "", "néphron")}));
  CoursWindow& win = open();
  // The entries are all modules, Cardio, and the one for courses without a module, in that order;
  // the indexes below rely on it.
  ASSERT_EQ(win.flt->count(), 3);
  // Surrounding spaces and the case of letters, accented ones included, make no difference to the
  // search.
  win.search->setText("  NÉPHRON ");
  EXPECT_EQ(lines(), QStringList{"Rein\n01/03/2025"});
  EXPECT_EQ(win.title->text(), "Cœur");  // still shown, no line current
  EXPECT_EQ(win.lst->currentItem(), nullptr);
  win.search->clear();
  EXPECT_EQ(current_line(), "Cœur\n📂 Cardio  ·  02/03/2025");
  win.flt->setCurrentIndex(2);  // "Sans module"
  EXPECT_EQ(lines(), QStringList{"Rein\n01/03/2025"});
  win.flt->setCurrentIndex(1);
  EXPECT_EQ(lines(), QStringList{"Cœur\n📂 Cardio  ·  02/03/2025"});
}

TEST_F(CoursWindowTest, NewCourseTakesTheFilterOrTheCurrentModule) {
  st->data["Anatomie > Cœur"] = make_fiche_list();
  st->data["Pack"] = make_fiche_list();
  // Makes "Pack" a module that comes from a pack, though it is also listed in data.
  st->pack_modules["Pack"] = "p";
  put_courses(Json::array({course("a", "A", "Cardio", "2025-03-02 10:00")}));
  CoursWindow& win = open();
  // A module chosen in the filter wins, so index 1 gives "Cardio" whatever the current module is.
  // With index 0 the current module counts, but only if it is known in data and not from a pack.
  // "Pack", the unknown "Disparu" and no module at all each give an empty one.
  const struct {
    int filter;
    std::optional<std::string> current;
    std::string module;
  } cases[] = {{1, "Anatomie > Cœur", "Cardio"},
               {0, "Anatomie > Cœur", "Anatomie > Cœur"},
               {0, "Pack", ""},
               {0, "Disparu", ""},
               {0, std::nullopt, ""}};
  for (const auto& c : cases) {
    // Matches no course, so the new one would stay out of the list if new_course did not clear the
    // search.
    win.search->setText("zzz");
    win.flt->setCurrentIndex(c.filter);
    st->current_module = c.current;
    win.new_course();
    // A new course is appended to the store, so the last entry is the one just made.
    const Json saved = stored()["cours"].back();
    EXPECT_EQ(saved["module"], c.module);
    EXPECT_EQ(saved["titre"], "Nouveau cours");
    EXPECT_TRUE(win.search->text().isEmpty());
    EXPECT_EQ(win.flt->currentIndex(), 0);
    EXPECT_EQ(win.title->text(), "Nouveau cours");
    // The whole title is selected, so the first key typed replaces it.
    EXPECT_EQ(win.title->selectedText(), "Nouveau cours");
    // List items carry the id of their course under Qt::UserRole; titles are equal here and could
    // not tell the new courses apart.
    EXPECT_EQ(win.lst->currentItem()->data(Qt::UserRole).toString().toStdString(),
              saved["id"].get<std::string>());
    EXPECT_TRUE(win.right->isEnabled());
  }
}

TEST_F(CoursWindowTest, DeleteAsksThenShowsTheNextOrNothing) {
  put_courses(Json::array({course("a", "Seul de Cardio", "Cardio", "2025-03-03 10:00"),
                           course("b", "B", "", "2025-03-02 10:00")}));
  CoursWindow& win = open();
  // "a" is the only course in Cardio, so deleting it also removes the filter entry in use and the
  // filter has to go back to all.
  win.flt->setCurrentIndex(1);  // Cardio
  type("x");
  answer_yes = false;
  win.delete_course();
  EXPECT_EQ(boxes.back().title, "Supprimer le cours");
  EXPECT_EQ(boxes.back().text,
            "Supprimer « Seul de Cardio »\u00a0?\n\nLes fiches déjà créées depuis ce cours sont gardées.");
  EXPECT_TRUE(win.state.dirty);  // a no changes nothing
  EXPECT_EQ(stored()["cours"].size(), 2u);
  answer_yes = true;
  win.delete_course();
  EXPECT_EQ(stored()["cours"].size(), 1u);
  EXPECT_EQ(win.flt->currentIndex(), 0);  // Cardio left the filter
  EXPECT_EQ(win.title->text(), "B");
  // Deletes the last course: the store remains as an empty list and the page is disabled.
  win.delete_course();
  EXPECT_EQ(stored()["cours"].size(), 0u);
  EXPECT_FALSE(win.right->isEnabled());
}

TEST_F(CoursWindowTest, DeleteThatCannotWriteIsReported) {
  put_courses(
      Json::array({course("a", "A", "", "2025-03-03 10:00"), course("b", "B", "", "2025-03-02 10:00")}));
  CoursWindow& win = open();
  std::filesystem::remove(file);
  std::filesystem::create_directories(file + "/x");
  // The question is answered yes by default; the last box is then the one that reports the failed
  // write.
  win.delete_course();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().title, "Mes cours");
  EXPECT_TRUE(boxes.back().text.startsWith("Enregistrement impossible\u00a0: "));
  EXPECT_EQ(win.title->text(), "B");  // the refill ended
  EXPECT_EQ(win.lst->count(), 1);
  // The course is gone from the window but not from the disk, so the store has to stay marked for
  // another attempt.
  EXPECT_TRUE(win.book.unsaved());
}

TEST_F(CoursWindowTest, ModuleChoiceIsWrittenAtOnce) {
  st->data["Anatomie > Cœur"] = make_fiche_list();
  put_courses(Json::array({course("a", "A", "Cardio", "2025-03-03 10:00")}));
  CoursWindow& win = open();
  std::vector<QStringList> menus;
  // The runner takes the place of the open menu and is called during pick_mod. It triggers the
  // entry itself, because this menu acts through its actions. The former runner is put back right
  // after.
  MenuRunner prev = set_menu_runner([&](QMenu& m, const QPoint&) -> QAction* {
    QStringList texts;
    for (QAction* a : m.actions()) texts << a->text();
    menus.push_back(texts);
    // Calling first() on an empty list is not allowed, so an empty menu returns early and shows up
    // as a failed check below.
    if (m.actions().isEmpty()) return nullptr;
    m.actions().first()->trigger();  // "Sans module", as the open menu would
    return m.actions().first();
  });
  win.pick_mod();
  set_menu_runner(prev);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_TRUE(menus[0].first().contains("Sans module"));
  EXPECT_EQ(stored()["cours"][0]["module"], "");
  EXPECT_EQ(win.mod_btn->text(), "📂  Sans module  ▾");
  win.choose("Anatomie > Cœur");
  EXPECT_EQ(stored()["cours"][0]["module"], "Anatomie > Cœur");
  // The button shows the last part of the path, while the filter shows the whole path with its own
  // separator.
  EXPECT_EQ(win.mod_btn->text(), "📂  Cœur  ▾");
  EXPECT_EQ(win.flt->itemText(1), "📂 Anatomie › Cœur");
  win.choose("Bio & Co");  // shown as written, no shortcut letter
  // Qt reads a single & in a button text as the mark of a shortcut letter; a doubled one is drawn
  // as a plain &.
  EXPECT_EQ(win.mod_btn->text(), "📂  Bio && Co  ▾");
}

TEST_F(CoursWindowTest, ToolbarKeepsTheSelectionAndHandsTheFocusBack) {
  put_courses(Json::array({course("a", "A", "", "2025-03-03 10:00")}));
  CoursWindow& win = open();
  win.dlg->show();
  win.edit->setPlainText("mot gras");
  QTextCursor c(win.edit->document());
  // "gras" covers 4 to 8. It has to stay selected through the click for the format to apply to it.
  c.setPosition(4);
  c.setPosition(8, QTextCursor::KeepAnchor);
  win.edit->setTextCursor(c);
  // The focus is put elsewhere first, so that finding it in the editor afterwards proves it was
  // handed back.
  win.title->setFocus();
  // Looks a toolbar button up by its label. A missing one is reported by name and gives null,
  // which the caller tests before use.
  auto button = [&](const QString& text) {
    for (QPushButton* b : win.right->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << text.toStdString();
    return static_cast<QPushButton*>(nullptr);
  };
  QPushButton* bold = button("G");
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->focusPolicy(), Qt::NoFocus);
  bold->click();
  EXPECT_EQ(win.edit->textCursor().selectedText(), "gras");
  EXPECT_EQ(win.edit->textCursor().charFormat().fontWeight(), 700);
  // focusWidget() on the dialog tells which child holds its focus even when the dialog is not the
  // active window.
  EXPECT_EQ(win.dlg->focusWidget(), win.edit);
  EXPECT_TRUE(button("I")->font().italic());
  EXPECT_TRUE(button("S")->font().underline());
  EXPECT_TRUE(button("abc")->font().strikeOut());

  // Unlike the runner in ModuleChoiceIsWrittenAtOnce, this one only returns the chosen action:
  // heading_menu and marker_menu act on the returned value. It serves both menus, since each
  // contains just one of the two labels.
  MenuRunner prev = set_menu_runner([](QMenu& m, const QPoint&) -> QAction* {
    for (QAction* a : m.actions())
      if (a->text() == "Texte normal" || a->text() == "Rose") return a;
    return nullptr;
  });
  win.heading_menu();
  EXPECT_EQ(win.edit->textCursor().charFormat().fontWeight(), 400);
  win.marker_menu();
  EXPECT_EQ(win.edit->textCursor().charFormat().background().color().name(), "#fbcfe8");
  set_menu_runner(prev);

  // Three images, the second unreadable: two pictures and one warning naming it.
  QImage im(30, 20, QImage::Format_RGB32);
  im.fill(Qt::red);
  ASSERT_TRUE(im.save(tmp.path() + "/un.png"));
  ASSERT_TRUE(im.save(tmp.path() + "/trois.png"));
  // deux.png is never created, so it stands for the unreadable file. It is in the middle to show
  // that the loop goes on after a failure.
  FilesChooser prev_files = set_files_chooser([&](QWidget*, const QString& caption, const QString&) {
    EXPECT_EQ(caption, "Insérer des images");
    return QStringList{tmp.path() + "/un.png", tmp.path() + "/deux.png", tmp.path() + "/trois.png"};
  });
  win.insert_images();
  set_files_chooser(prev_files);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Image");
  EXPECT_TRUE(boxes[0].text.startsWith("Image illisible\u00a0: deux.png\n"));
  EXPECT_EQ(win.edit->toPlainText().count(QChar(OBJ)), 2);
}

// 20,000 nested elements: the page opens flattened with its text, and a paste of them is refused
// with a word, leaving the page as it was.
TEST_F(CoursWindowTest, DeepHtmlIsFlattenedAtOpeningAndRefusedAtPaste) {
  QString deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  deep += "<b>Valve</b> mitrale";
  for (int i = 0; i < 20000; ++i) deep += "</div>";
  put_courses(Json::array({course("a", "A", "", "2025-03-03 10:00", deep.toUtf8().constData()),
                           course("b", "B", "", "2025-03-01 10:00", "<p>Le cœur</p>")}));
  CoursWindow& win = open();
  EXPECT_EQ(win.title->text(), "A");
  EXPECT_EQ(win.edit->toPlainText(), "Valve mitrale");
  // The flattening is announced by a toast, which asks for no answer, and so no box is recorded.
  ASSERT_TRUE(current_toast(win.dlg));
  EXPECT_EQ(
      current_toast(win.dlg)->text(),
      "Mise en forme simplifiée\u00a0: cette page imbriquait plus de 100 niveaux. Son texte est gardé.");
  EXPECT_TRUE(boxes.empty());

  win.lst->setCurrentRow(1);
  ASSERT_EQ(win.title->text(), "B");
  // Showing it changed nothing: the stored page stays as it was until the student edits it.
  EXPECT_EQ(QString::fromStdString(stored()["cours"][0]["html"].get<std::string>()), deep);
  win.edit->moveCursor(QTextCursor::End);
  // The clipboard takes ownership of the object, so it is not deleted here, and the second paste
  // needs a new one.
  auto* md = new QMimeData;
  md->setHtml(deep);
  QGuiApplication::clipboard()->setMimeData(md);
  win.edit->paste();
  EXPECT_EQ(win.edit->toPlainText(), "Le cœur");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Coller");
  EXPECT_EQ(boxes[0].text,
            "Ce contenu n'est pas collé\u00a0: sa mise en forme imbrique plus de 100 niveaux, bien plus "
            "qu'une vraie page.");
  // A page's own depth still pastes.
  md = new QMimeData;
  // Two nested blocks are far below the limit of 100, so the text goes in at the caret and the
  // number of boxes stays at one.
  md->setHtml("<div><div><b>gras</b></div></div>");
  QGuiApplication::clipboard()->setMimeData(md);
  win.edit->paste();
  EXPECT_EQ(win.edit->toPlainText(), "Le cœurgras");
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace korvane::cours
