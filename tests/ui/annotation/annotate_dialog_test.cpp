#include "ui/annotation/annotate_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>

#include "../../support/modal_seams.h"
#include "../../support/pictures.h"
#include "core/annotation/files.h"
#include "ui/annotation/draw_canvas.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

class AnnotateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.theme = &theme;
    app.window = &window;
    app.images_dir = QDir(root.path()).filePath("images");
    QDir().mkpath(app.images_dir);
    pic = testing::write_picture(QDir(app.images_dir).filePath("coeur.png"), testing::two_colours(1400, 900));
  }
  static DrawCanvas* canvas(QDialog& d) { return d.findChild<DrawCanvas*>("canvas"); }
  static void click(QDialog& d, const QString& name) { d.findChild<QPushButton*>(name)->click(); }
  // A 1400 × 900 picture in a 716 × 466 canvas: scale 0.5, corner at (8, 8).
  static DrawCanvas* sized(QDialog& d) {
    DrawCanvas* c = canvas(d);
    c->resize(716, 466);
    c->layout_now();
    return c;
  }
  static void drag(DrawCanvas* c, QPoint a, QPoint b) {
    QTest::mousePress(c, Qt::LeftButton, {}, a);
    QTest::mouseMove(c, (a + b) / 2);
    QTest::mouseMove(c, b);
    QTest::mouseRelease(c, Qt::LeftButton, {}, b);
  }

  QTemporaryDir root;
  testing::ModalSeams seams{false};
  std::vector<BoxRequest>& boxes = seams.boxes;
  bool& answer = seams.answer;
  std::optional<QString>& text = seams.text;
  std::function<void(QDialog&)>& drive = seams.drive;
  Theme theme{"clair"};
  QWidget window;
  AnnotationApp app;
  QString pic;
};

TEST_F(AnnotateTest, EveryToolDrawsAndSavingGivesANewPicture) {
  text = QStringLiteral("  Aorte  ");
  drive = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Annoter l'image");
    EXPECT_EQ(d.size(), QSize(1880, 980));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    DrawCanvas* c = sized(d);
    EXPECT_DOUBLE_EQ(c->s, 0.5);
    EXPECT_DOUBLE_EQ(c->unit, 4.0);
    EXPECT_EQ(d.findChild<QLabel*>("hint")->text(), annotation_hint("pen"));
    drag(c, {100, 100}, {300, 100});
    for (const char* tool : {"hl", "arrow", "rect", "ellipse"}) {
      click(d, QStringLiteral("tool:") + tool);
      drag(c, {100, 200}, {300, 300});
    }
    click(d, "color:#FFFFFF");
    click(d, "size:3");
    click(d, "tool:text");
    QTest::mouseClick(c, Qt::LeftButton, {}, {400, 50});
    ASSERT_EQ(c->drawing.strokes.size(), 6u);
    const Json& t = c->drawing.strokes[5];
    EXPECT_EQ(t["s"], "Aorte");
    EXPECT_EQ(t["c"], "#FFFFFF");
    EXPECT_EQ(t["w"], 56.0);
    EXPECT_EQ(t["pts"][0], Json::array({784.0, 128.8, 1}));  // 0.8 × w under the click
    EXPECT_EQ(c->drawing.strokes[2]["pts"].size(), 2u);      // a shape keeps its two ends
    EXPECT_EQ(c->drawing.strokes[0]["w"], 8.0);
    click(d, "tool:eraser");
    EXPECT_EQ(d.findChild<QLabel*>("hint")->text(), "Passez sur un trait pour l'effacer");
    QTest::mouseClick(c, Qt::LeftButton, {}, {200, 100});
    EXPECT_EQ(c->drawing.strokes.size(), 5u);
    click(d, "save");
  };
  const auto saved = annotate_dialog(app, pic);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(QFileInfo(*saved).fileName(), "coeur_annote.png");
  EXPECT_TRUE(annotation::is_annotated(*saved));

  // Opening it again starts from the source with its strokes; erasing all and saving gives the source.
  drive = [&](QDialog& d) {
    DrawCanvas* c = canvas(d);
    EXPECT_EQ(c->drawing.strokes.size(), 5u);
    EXPECT_TRUE(c->drawing.undo_stack.empty());
    click(d, "clear");
    click(d, "save");
  };
  EXPECT_EQ(annotate_dialog(app, *saved), QFileInfo(pic).absoluteFilePath());
}

TEST_F(AnnotateTest, CloseGuardAndUnreadablePictures) {
  drive = [&](QDialog& d) { click(d, "save"); };
  EXPECT_EQ(annotate_dialog(app, pic), pic);  // nothing drawn: the picture itself
  EXPECT_TRUE(QDir(app.images_dir).entryList({"*_annote*"}).isEmpty());

  answer = false;
  drive = [&](QDialog& d) {
    DrawCanvas* c = sized(d);
    drag(c, {100, 100}, {300, 100});
    click(d, "cancel");
    EXPECT_TRUE(d.isVisible());
    d.close();  // the title bar
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    QTest::keySequence(&d, QKeySequence::Undo);
    EXPECT_TRUE(c->drawing.strokes.empty());
    QTest::keySequence(&d, QKeySequence("Ctrl+Shift+Z"));
    EXPECT_EQ(c->drawing.strokes.size(), 1u);
    QTest::keySequence(&d, QKeySequence("Ctrl+Z"));
    d.close();  // no step left to lose: closes without asking
    EXPECT_FALSE(d.isVisible());
  };
  boxes.clear();
  EXPECT_EQ(annotate_dialog(app, pic), std::nullopt);
  EXPECT_EQ(boxes.size(), 3u);
  for (const auto& b : boxes) EXPECT_EQ(b.text, "Fermer sans enregistrer le dessin\u00a0?");

  boxes.clear();
  drive = nullptr;
  EXPECT_EQ(annotate_dialog(app, QDir(root.path()).filePath("absent.png")), std::nullopt);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Annoter");
  EXPECT_TRUE(boxes[0].text.startsWith("Image illisible\u00a0: "));
}

TEST_F(AnnotateTest, StylusPressureAndHovering) {
  QImage img(1400, 900, QImage::Format_RGB32);
  img.fill(Qt::white);
  DrawCanvas c(img);
  c.resize(716, 466);
  c.layout_now();
  const auto tablet = [&](QEvent::Type type, QPointF pos, double pressure, Qt::MouseButtons buttons) {
    QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), pos, c.mapToGlobal(pos), pressure, 0, 0, 0,
                   0, 0, {}, Qt::LeftButton, buttons);
    QCoreApplication::sendEvent(&c, &e);
    EXPECT_TRUE(e.isAccepted());
  };
  tablet(QEvent::TabletMove, {100, 100}, 0, Qt::NoButton);  // hovering draws nothing
  EXPECT_FALSE(c.cur.has_value());
  tablet(QEvent::TabletPress, {100, 100}, 0.42, Qt::LeftButton);
  tablet(QEvent::TabletMove, {100.5, 100}, 0.5, Qt::LeftButton);  // under 1.5 logical pixels
  tablet(QEvent::TabletMove, {120, 100}, 0.6, Qt::LeftButton);
  tablet(QEvent::TabletRelease, {120, 100}, 0, Qt::NoButton);
  ASSERT_EQ(c.drawing.strokes.size(), 1u);
  EXPECT_EQ(c.drawing.strokes[0]["pts"], Json::parse("[[184.0,184.0,0.42],[224.0,184.0,0.6]]"));
  // A press more than 5 picture pixels outside is ignored; a shape shorter than 6 pixels dropped.
  c.tool = "rect";
  QTest::mouseClick(&c, Qt::LeftButton, {}, {4, 4});
  EXPECT_FALSE(c.cur.has_value());
  QTest::mousePress(&c, Qt::LeftButton, {}, {200, 200});
  QTest::mouseMove(&c, {205, 200});
  QTest::mouseRelease(&c, Qt::LeftButton, {}, {205, 200});
  EXPECT_EQ(c.drawing.strokes.size(), 1u);
}

// The finished strokes are kept as one picture between frames: every change of the drawing or of
// the view must show at once, and a frame while the pen moves paints only the stroke under it.
TEST(DrawCanvasFrames, KeptStrokesFollowEveryChange) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::white);
  DrawCanvas c(img, Json::parse(R"([{"t":"rect","c":"#0000FF","w":6,"pts":[[100,100,1],[300,200,1]]}])"));
  c.resize(420, 316);  // scale 1
  // The colour at a picture point, through the canvas's current view.
  const auto at = [&](double x, double y) {
    const QImage shot = c.grab().toImage();
    return shot.pixelColor(int(c.ox + x * c.s), int(c.oy + y * c.s)).name().toStdString();
  };
  const auto screen = [&](double x, double y) { return QPoint(int(c.ox + x * c.s), int(c.oy + y * c.s)); };
  EXPECT_EQ(at(100, 150), "#0000ff");  // on the rectangle's left side
  const int builds = c.layer_builds;

  QTest::mousePress(&c, Qt::LeftButton, {}, screen(40, 40));  // the pen, red
  QTest::mouseMove(&c, screen(60, 40));
  QTest::mouseMove(&c, screen(80, 40));
  EXPECT_EQ(at(70, 40), "#e11d48");  // the stroke under the pen shows
  EXPECT_EQ(at(100, 150), "#0000ff");
  EXPECT_EQ(c.layer_builds, builds);  // over the kept strokes
  QTest::mouseRelease(&c, Qt::LeftButton, {}, screen(80, 40));
  EXPECT_EQ(at(70, 40), "#e11d48");

  c.undo();
  EXPECT_EQ(at(70, 40), "#ffffff");
  c.redo();
  EXPECT_EQ(at(70, 40), "#e11d48");
  c.clear();
  EXPECT_EQ(at(70, 40), "#ffffff");
  EXPECT_EQ(at(100, 150), "#ffffff");
  c.undo();
  EXPECT_EQ(at(100, 150), "#0000ff");
  c.resize(620, 460);  // a larger view: the kept strokes follow the new scale
  EXPECT_EQ(at(100, 150), "#0000ff");
  EXPECT_EQ(at(70, 40), "#e11d48");
}

}  // namespace
}  // namespace korvane
