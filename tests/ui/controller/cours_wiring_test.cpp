/*
 * Opens the default course dialog through the controller's services with a scripted modal runner,
 * then reads the course file back to check that the typed page was written by the time the call
 * returned.
 */
#include "ui/controller/cours_wiring.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "fixture.h"
#include "ui/cours/cours_edit.h"
#include "ui/cours/cours_window.h"
#include "ui/kit/dialogs.h"

namespace korvane {
namespace {

using CoursWiring = ControllerTest;

TEST_F(CoursWiring, OpensTheCourseWindowOverTheControllerAndWritesOnClose) {
  services.cours_dialog = default_services().cours_dialog;
  KorvaneApp& a = make();
  settle();
  int runs = 0;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    ++runs;
    EXPECT_EQ(d.windowTitle(), "Mes cours");
    EXPECT_EQ(d.parentWidget(), a.window.get());
    auto* w = d.findChild<cours::CoursWindow*>();
    EXPECT_TRUE(w);
    // ASSERT_TRUE cannot be used in a lambda that returns a value, hence this test after
    // EXPECT_TRUE.
    if (w) {
      w->new_course();
      w->edit->insertPlainText("Première page");
    }
    // Zero equals QDialog::Rejected, so the page must reach the file without the dialog being
    // accepted.
    return 0;
  });
  a.services.cours_dialog(a, nullptr, std::nullopt);
  set_modal_runner(previous);
  EXPECT_EQ(runs, 1);
  const auto loaded = cours::load_all(cours::COURS_FILE());
  ASSERT_EQ(loaded.store["cours"].size(), 1u);
  EXPECT_EQ(loaded.store["cours"][0]["texte"], "Première page");
}

}  // namespace
}  // namespace korvane
