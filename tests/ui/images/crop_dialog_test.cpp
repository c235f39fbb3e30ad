/*
 * Runs the crop dialog through the fixture's modal hook: each test stores a callback in `drive`,
 * which acts on the open dialog, then checks what `crop_dialog` returns. The result has three
 * meanings: the source path when nothing is cut, a new file's path after a real crop, and no value
 * when the user gives up or the picture can't be read.
 */
#include "ui/images/crop_dialog.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include "images_fixture.h"
#include "ui/images/crop_canvas.h"

namespace korvane {
namespace {

class CropDialogTest : public ImagesTest {
 protected:
  void SetUp() override {
    ImagesTest::SetUp();
    src = picture("planche.png", 120, 80);
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    src_bytes = f.readAll();
  }
  // Runs the dialog: sets the frame when given, then clicks `press` (none: closes it).
  std::optional<QString> run(std::optional<imaging::Frame> frame, const QString& press, bool skip = false) {
    // `drive` is a fixture member and outlives this call, so the frame and the button text are
    // captured by copy. A failed ASSERT in here leaves only the callback, not the test.
    drive = [&, frame, press](QDialog& d) {
      auto* canvas = d.findChild<CropCanvas*>();
      ASSERT_NE(canvas, nullptr);
      if (frame) canvas->rect_ = *frame;
      if (!press.isEmpty()) {
        QPushButton* b = button(d, press);
        ASSERT_NE(b, nullptr) << press.toStdString();
        b->click();
      }
    };
    return crop_dialog(app, src, nullptr, CROP_TITLE, skip);
  }
  QString src;
  QByteArray src_bytes;
};

TEST_F(CropDialogTest, WholePictureGivesTheSourceAndACropANewFile) {
  EXPECT_EQ(run(std::nullopt, "✂️ Rogner"), src);
  // The frame is within a pixel of the 120 × 80 borders, so it counts as whole and no file is
  // written.
  EXPECT_EQ(run(imaging::Frame{0.3, 0.2, 119.6, 80}, "✂️ Rogner"), src);
  EXPECT_TRUE(stored_files().isEmpty());

  const auto cut = run(imaging::Frame{10, 10, 70, 50}, "✂️ Rogner");
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(QFileInfo(*cut).fileName(), "planche_rogne.png");
  EXPECT_EQ(QImage(*cut).size(), QSize(60, 40));
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), src_bytes);  // the source is never touched

  // A frame put back to the whole picture by the reset writes nothing either.
  drive = [&](QDialog& d) {
    // Starts from a real crop, so that the source path returned at the end can only come from the
    // reset.
    d.findChild<CropCanvas*>()->rect_ = {10, 10, 30, 30};
    button(d, "↺ Toute l'image")->click();
    EXPECT_TRUE(d.findChild<QLabel*>("size")->text().startsWith("Sélection\u00a0: 120 × 80 px"));
    button(d, "✂️ Rogner")->click();
  };
  EXPECT_EQ(crop_dialog(app, src), src);
}

TEST_F(CropDialogTest, CancelSkipAndUnreadable) {
  EXPECT_EQ(run(imaging::Frame{10, 10, 70, 50}, "Annuler"), std::nullopt);
  EXPECT_EQ(run(imaging::Frame{10, 10, 70, 50}, ""), std::nullopt);  // closed or Escape
  // Skipping ignores the drawn frame and gives the source, so the caller can carry on; cancelling
  // gives no value.
  EXPECT_EQ(run(imaging::Frame{10, 10, 70, 50}, "Continuer sans rogner", true), src);
  EXPECT_TRUE(stored_files().isEmpty());

  const int runs = modal_runs;
  const QString bad = testing::write_bytes(dir("faux.png"), "rien");
  EXPECT_EQ(crop_dialog(app, bad), std::nullopt);
  // An unreadable picture is reported before any dialog opens, so the run count stays put.
  EXPECT_EQ(modal_runs, runs);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Erreur");
  EXPECT_TRUE(boxes[0].text.startsWith("Image illisible\u00a0: "));
}

TEST_F(CropDialogTest, BarSizeAndSizeLine) {
  // Halves round to the even neighbour: 100.5 gives 100, 101.5 gives 102 and 0.5 gives 0.
  EXPECT_EQ(crop_size_line(100.5, 80, 1200, 800),
            "Sélection\u00a0: 100 × 80 px   (image d'origine\u00a0: 1200 × 800 px)");
  EXPECT_EQ(crop_size_line(101.5, 0.5, 1, 1),
            "Sélection\u00a0: 102 × 0 px   (image d'origine\u00a0: 1 × 1 px)");

  // The low screen limits the height to 728 - 60 = 668; the tall one leaves room for the full 800.
  const std::pair<QRect, QSize> sizes[] = {{{0, 0, 1366, 728}, {960, 668}}, {{0, 0, 1920, 1040}, {960, 800}}};
  for (const auto& [screen, want] : sizes) {
    area = screen;
    drive = [&, want](QDialog& d) { EXPECT_EQ(d.size(), want); };
    crop_dialog(app, src);
  }
  for (const bool skip : {false, true}) {
    drive = [&, skip](QDialog& d) {
      QStringList texts;
      for (QPushButton* b : d.findChildren<QPushButton*>()) texts << b->text();
      const QStringList want =
          skip ? QStringList{"↺ Toute l'image", "Continuer sans rogner", "✂️ Rogner puis continuer"}
               : QStringList{"↺ Toute l'image", "Annuler", "✂️ Rogner"};
      EXPECT_EQ(texts, want);
      // The size line follows a drag.
      auto* canvas = d.findChild<CropCanvas*>();
      canvas->grab();  // painted: the picture fitted to the canvas
      const QPoint a = canvas->to_canvas(10, 10).toPoint(), b = canvas->to_canvas(60, 40).toPoint();
      QTest::mousePress(canvas, Qt::LeftButton, {}, a);
      QTest::mouseMove(canvas, b);
      // The points were rounded to widget pixels, so the expected text is computed from the actual
      // frame rather than from 50 × 30. It is read before the release, which proves that a move
      // alone updates the line.
      EXPECT_EQ(
          d.findChild<QLabel*>("size")->text(),
          crop_size_line(canvas->rect_[2] - canvas->rect_[0], canvas->rect_[3] - canvas->rect_[1], 120, 80));
      // Without this, a drag that did nothing would also pass the comparison above.
      EXPECT_FALSE(d.findChild<QLabel*>("size")->text().startsWith("Sélection\u00a0: 120"));
      QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
    };
    crop_dialog(app, src, nullptr, CROP_TITLE, skip);
  }
}

}  // namespace
}  // namespace korvane
