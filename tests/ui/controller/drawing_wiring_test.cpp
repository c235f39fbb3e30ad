/*
 * Runs the controller's picture windows without a user: a modal runner shows each dialog, records
 * its title and lets the test act on it through a hook. The test creates an occlusion card from a
 * picture, opens it again for editing, then opens the annotation window, checking the titles and
 * the result of cancelling.
 */
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "../../support/pictures.h"
#include "fixture.h"
#include "ui/annotation/draw_canvas.h"
#include "ui/images/annotation.h"
#include "ui/kit/dialogs.h"
#include "ui/occlusion/mask_canvas.h"

namespace korvane {
namespace {

class DrawingWiringTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    previous_runner_ = set_modal_runner([this](QDialog& d) {
      titles.push_back(d.windowTitle());
      d.show();
      QApplication::setActiveWindow(&d);
      if (drive) drive(d);
      // A dialog the hook already closed keeps its own result; one still open is rejected, so with
      // no hook each window counts as cancelled.
      if (d.isVisible()) d.reject();
      return d.result();
    });
  }
  void TearDown() override {
    // Put back even after a failed assertion, because the installed runner captures this fixture.
    set_modal_runner(previous_runner_);
    ControllerTest::TearDown();
  }
  std::vector<QString> titles;
  std::function<void(QDialog&)> drive;
  ModalRunner previous_runner_;
};

TEST_F(DrawingWiringTest, TheControllerOpensTheMaskEditorAndTheAnnotationWindow) {
  const QString pic = testing::write_picture(QString::fromStdString(IMAGES_DIR()) + "/planche.png",
                                             testing::two_colours(120, 80));
  services.open_file_name = [&](QWidget*, const QString&, const QString&, const QString&) { return pic; };
  KorvaneApp& a = make();
  add_module("Anatomie", {});
  // The crop window (closed at once) answers nothing, so the flow stops there.
  drive = [&](QDialog& d) {
    // The crop window comes first and has no mask canvas: clicking its button lets the flow reach
    // the mask editor, which is why that title is expected at index 1.
    if (d.findChild<MaskCanvas*>("canvas")) {
      d.findChild<MaskCanvas*>("canvas")->edits.rects = {{1, 1, 30, 30}};
      for (auto* b : d.findChildren<QPushButton*>())
        if (b->objectName() == "save") b->click();
    } else {
      for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == "Continuer sans rogner") b->click();
    }
  };
  a.create_occlusion();
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[1], "Créer Image Occlusion — Anatomie");
  const auto list = a.state->data.get("Anatomie");
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]->value("type", ""), "image_occlusion");

  drive = nullptr;
  // Cleared so that the comparison below also proves that exactly one window opened.
  titles.clear();
  EXPECT_FALSE(a.edit_fiche((*list)[0], nullptr, "Anatomie"));
  EXPECT_EQ(titles, std::vector<QString>{"Modifier Image Occlusion — Anatomie"});

  titles.clear();
  drive = [](QDialog& d) { EXPECT_NE(d.findChild<DrawCanvas*>("canvas"), nullptr); };
  EXPECT_EQ(annotate_dialog(pic), std::nullopt);
  EXPECT_EQ(titles, std::vector<QString>{"Annoter l'image"});
  EXPECT_FALSE(is_annotated(pic));
  app.reset();
  EXPECT_FALSE(is_annotated(pic));  // the stand-in is back once the controller ends
}

}  // namespace
}  // namespace korvane
