/*
 * Runs the real game dialog under a replaced modal runner, which starts a game and rejects the
 * dialog halfway, then checks what the abandoned game leaves in the configuration and the music.
 */
#include <QDialog>
#include <QLabel>

#include "core/play/minijeu.h"
#include "fixture.h"
#include "ui/game/game_view.h"
#include "ui/kit/dialogs.h"
#include "ui/music/music.h"

namespace korvane {
namespace {

using GameWiring = ControllerTest;

TEST_F(GameWiring, TheGameOpensThroughTheControllerAndAGameLeftHalfWayStaysPaid) {
  services.game_dialog = default_services().game_dialog;
  KorvaneApp& a = make();
  settle();
  a.state->config["pet_release"] = "2000-01-01";
  a.state->config["pet"] = {{"name", "Mochi"}, {"coat", "tigre"}, {"hidden", true}};
  a.state->config["minijeu"] = {{"tokens", 2}};
  const Json pet_before = a.state->config["pet"];
  QString title, hint;
  bool ran = false;
  // Called in place of the dialog's event loop, so the click and the checks happen inside open().
  const ModalRunner previous = set_modal_runner([&](QDialog& dlg) {
    ran = true;
    title = dlg.windowTitle();
    auto* view = dlg.findChild<GameView*>();
    EXPECT_NE(view, nullptr);
    if (view) {
      EXPECT_EQ(view->model.look.coat, "tigre");
      emit view->play_clicked();
      EXPECT_TRUE(view->model.running);
    }
    if (auto* left = dlg.findChild<QLabel*>(QStringLiteral("left"))) hint = left->text();
    dlg.reject();
    return dlg.result();
  });
  a.open("minijeu");
  // Put back before the ASSERT, whose early return would leave a runner holding references to dead
  // locals.
  set_modal_runner(previous);
  ASSERT_TRUE(ran);
  EXPECT_EQ(title, "Jeu du chat");
  EXPECT_EQ(hint, "Souris ou ←/→ pour déplacer le chat");
  // Two tokens less the one spent by play_clicked.
  EXPECT_EQ(minijeu::tokens(*a.state), 1);
  EXPECT_EQ(a.state->config["pet"], pet_before);
  ASSERT_TRUE(a.music);
  EXPECT_NE(a.music->playing(), "jeu_chat");  // the student's music is back
  settle();
}

}  // namespace
}  // namespace korvane
