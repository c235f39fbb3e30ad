/*
 * Tests the image manager dialog, which edits a list of picture paths and returns it when closed.
 * Each test stores a callback in `drive`, which handles the open dialog, and compares `paths`, the
 * row labels and the `renders` counter, which shows whether an action redrew the list. Pastes and
 * drops finish on a worker, so those checks run the event loop until the path arrives. The file
 * chooser, modal runner and annotation functions are shared hooks, and a test that replaces one
 * has to see it put back.
 */
#include "ui/images/image_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "../../support/event_loop.h"
#include "images_fixture.h"
#include "ui/images/annotation.h"
#include "ui/images/crop_canvas.h"

namespace korvane {
namespace {

class ManagerTest : public ImagesTest {
 protected:
  void SetUp() override {
    ImagesTest::SetUp();
    a = picture("a.png", 200, 100);
    b = picture("b.png", 30, 30);
  }
  void TearDown() override {
    // The annotation hook lives outside the fixture, and a test may leave callbacks in it that
    // refer to this object. Restoring it here also covers a test that stopped at a failed ASSERT.
    annotation_seam() = annotation_standin();
    ImagesTest::TearDown();
  }
  static QStringList names(const ImageManager& m) {
    QStringList out;
    for (QLabel* l : m.panel->findChildren<QLabel*>("name")) out << l->text();
    return out;
  }
  // The first match in the panel belongs to the topmost row that has such a button; null when no
  // row has one.
  static QPushButton* first_button(ImageManager& m, const QString& text) {
    for (QPushButton* p : m.panel->findChildren<QPushButton*>())
      if (p->text() == text) return p;
    return nullptr;
  }
  QString a, b;
};

TEST(ImageNames, CutPast34CodePoints) {
  // 30 + 4 characters make 34 and stay whole; 31 + 4 make 35, so the first 31 are kept and the
  // dots bring the name back to 34.
  const QString n34 = QString(30, u'x') + ".png", n35 = QString(31, u'x') + ".png";
  EXPECT_EQ(shown_name("/images/" + n34), n34);
  EXPECT_EQ(shown_name("/images/" + n35), QString(31, u'x') + "...");
  EXPECT_EQ(shown_name("C:\\images\\<b>.png"), "<b>.png");
  const QString emoji = QString::fromUtf8("🫀") + QString(33, u'y');  // 34 code points, 35 UTF-16 units
  EXPECT_EQ(shown_name("/i/" + emoji), emoji);
}

TEST_F(ManagerTest, ThumbnailsFitTheBoxOnWhite) {
  // The box is 72 × 72 and the proportions are kept: 200 × 100 shrinks to 72 × 36, while 30 × 30
  // is enlarged to fill it.
  EXPECT_EQ(_thumb(a)->size(), QSize(72, 36));
  EXPECT_EQ(_thumb(b)->size(), QSize(72, 72));
  EXPECT_FALSE(_thumb(dir("absent.png")).has_value());
  QImage clear(10, 10, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const QString c = testing::write_picture(dir("c.png"), clear);
  EXPECT_EQ(_thumb(c)->toImage().pixelColor(30, 30), QColor(Qt::white));
}

TEST_F(ManagerTest, WorksOnACopyAndReturnsItHoweverClosed) {
  const QStringList given{a, b, dir("disparue.png")};
  drive = [&](QDialog& d) {
    auto& m = static_cast<ImageManager&>(d);
    EXPECT_EQ(names(m), QStringList({"a.png", "b.png", "disparue.png"}));
    QStringList thumbs;
    for (QLabel* l : m.panel->findChildren<QLabel*>("thumb")) thumbs << l->text();
    EXPECT_EQ(thumbs, QStringList({"", "", "⚠️"}));
    const int renders = m.renders;
    // The first row can't go up nor the last one down; such a move is ignored without a redraw.
    m.move(0, -1);
    m.move(2, 1);
    EXPECT_EQ(m.renders, renders);
    first_button(m, "⬇")->click();  // the first row goes down
    EXPECT_EQ(m.paths, QStringList({b, a, dir("disparue.png")}));
    m.remove(2);
    EXPECT_EQ(given.size(), 3);  // the caller's list is untouched
  };
  // The callback accepts nothing, yet the edits come back: the two pictures swapped and the
  // missing file removed.
  EXPECT_EQ(image_manager(app, "Images de la question", given), QStringList({b, a}));
  EXPECT_TRUE(QFileInfo::exists(a));

  drive = [&](QDialog& d) {
    auto& m = static_cast<ImageManager&>(d);
    EXPECT_EQ(names(m), QStringList());
    EXPECT_EQ(m.panel->findChildren<QLabel*>().first()->text(), "Aucune image pour l'instant.");
  };
  EXPECT_EQ(image_manager(app, "Images", {}), QStringList());
}

TEST_F(ManagerTest, AddFilesWarnsOncePerUnreadableFile) {
  const QString bad = testing::write_bytes(dir("<faux>.png"), "rien");
  const QString c = picture("c.jpg", 20, 20, "jpeg");
  const QByteArray whole = testing::detailed("jpeg");
  // Half a JPEG still starts like a valid picture, so it checks that a truncated file is refused
  // with its own message.
  const QString cut = testing::write_bytes(dir("coupee.jpg"), whole.left(whole.size() / 2));
  QStringList choose = {a, bad, cut, c};
  // `choose` is captured by reference, so changing it later changes what the next call to the
  // chooser returns.
  const auto previous = set_files_chooser([&](QWidget*, const QString& caption, const QString& filter) {
    EXPECT_EQ(caption, "Choisir des images");
    EXPECT_TRUE(filter.startsWith("Images (*.png"));
    return choose;
  });
  drive = [&](QDialog& d) {
    auto& m = static_cast<ImageManager&>(d);
    const int renders = m.renders;
    button(m, "📁 Ajouter des images")->click();
    // Four files chosen, two accepted, but only one redraw for the whole batch.
    EXPECT_EQ(m.renders, renders + 1);
    EXPECT_EQ(names(m), QStringList({"a.png", "c.jpg"}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Erreur");
    EXPECT_TRUE(boxes[0].text.startsWith("Image illisible\u00a0:\n<faux>.png\n"));
    EXPECT_EQ(boxes[1].text,
              "Image illisible\u00a0:\ncoupee.jpg\nImage incomplète\u00a0: le fichier s'arrête avant la fin "
              "de l'image.");
    // Neither entry can be added, the second being a directory with a picture's name. Two more
    // warnings make 4, and the list isn't redrawn.
    choose = {bad, dir("dossier.png")};
    QDir().mkpath(dir("dossier.png"));
    m.add_files();
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_EQ(m.renders, renders + 1);
    for (const QString& p : m.paths) EXPECT_TRUE(p.startsWith(QDir(app.images_dir).absolutePath()));
  };
  EXPECT_EQ(image_manager(app, "Images", {}).size(), 2);
  set_files_chooser(previous);
}

TEST_F(ManagerTest, PasteDropCropAndAnnotate) {
  drive = [&](QDialog& d) {
    auto& m = static_cast<ImageManager&>(d);
    QApplication::clipboard()->setText("rien qu'un texte");
    m.paste();
    ASSERT_TRUE(testing::run_until(m, [&] { return !boxes.empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Presse-papiers");
    EXPECT_EQ(m.paths, QStringList({a}));
    QApplication::clipboard()->setImage(testing::two_colours(8, 8));
    m.paste();
    EXPECT_EQ(m.paths.size(), 1);  // taken in on a worker: the paste returned first
    ASSERT_TRUE(testing::run_until(m, [&] { return m.paths.size() == 2; }));
    EXPECT_EQ(QFileInfo(m.paths[1]).fileName(), "image_collee.png");

    // A drop anywhere in the window, here on the header label, reaches the dialog.
    auto* md = new QMimeData;
    // The test owns the mime data, since the events only point to it. It is deleted before the
    // import is awaited, so the dialog must read the paths while handling the drop.
    md->setUrls({QUrl::fromLocalFile(b)});
    QDragEnterEvent entry(QPoint(3, 3), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m, &entry);
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m, &drop);
    delete md;
    ASSERT_TRUE(testing::run_until(m, [&] { return m.paths.size() == 3; }));
    EXPECT_EQ(QFileInfo(m.paths[2]).fileName(), "b.png");

    // A crop that cuts nothing gives the same path back, redrawn.
    const int renders = m.renders;
    // Opens a second dialog inside this one; the runner installed below confirms it with the frame
    // untouched.
    m.crop(0);
    EXPECT_EQ(m.paths[0], a);
    EXPECT_EQ(m.renders, renders + 1);

    // The stand-in annotation says it is not there yet and changes nothing.
    m.annotate(0);
    EXPECT_EQ(boxes.back().text, ANNOTATION_LATER);
    EXPECT_EQ(m.paths[0], a);
    // From here annotating gives `b`, and a file counts as annotated by its name alone. Row 0
    // becomes b.png and row 2 is the dropped b.png, hence the two marks below.
    annotation_seam().annotate_dialog = [&](const QString&, QWidget*) { return std::optional<QString>(b); };
    annotation_seam().is_annotated = [](const QString& p) { return QFileInfo(p).fileName() == "b.png"; };
    m.annotate(0);
    EXPECT_EQ(m.paths[0], b);
    int marks = 0;
    for (QLabel* l : m.panel->findChildren<QLabel*>())
      if (l->text() == "✏️ annotée") ++marks;
    EXPECT_EQ(marks, 2);
  };
  // Crop dialogs opened from the manager come through this runner too. They are recognised by
  // their canvas and confirmed directly, because `drive` casts its dialog to ImageManager and
  // would be wrong for them.
  const auto crop_runner = set_modal_runner([&, outer = ModalRunner()](QDialog& d) mutable {
    ++modal_runs;
    d.show();
    if (d.findChild<CropCanvas*>())
      button(d, "✂️ Rogner")->click();
    else if (drive)
      drive(d);
    // A dialog that its callback left open is rejected, so the run always ends.
    if (d.isVisible()) d.reject();
    return d.result();
  });
  image_manager(app, "Images", {a});
  set_modal_runner(crop_runner);
}

}  // namespace
}  // namespace korvane
