/*
 * Opens the cat game over the controller and registers it as the tool window "minijeu". The host
 * passes the game's music, sounds, badge announcements and pet refreshes on to the controller. The
 * tool entry leads to one of three places depending on the cat: its teaser, its adoption or the
 * game.
 */
#include "ui/controller/game_wiring.h"
#include "ui/controller/services.h"

#include "core/dashboard/tools_texts.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/controller/badges_wiring.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/widgets.h"
#include "ui/music/music.h"
#include "ui/play/badges.h"

namespace korvane {

namespace {

class AppGameHost : public ControllerHost<GameHost> {
 public:
  using ControllerHost::ControllerHost;
  // Without a music unit the answer is false, and borrow and sfx do nothing, so the game can run
  // silently.
  bool music_on() const override { return app_.music && app_.music->is_on(); }
  void borrow(std::string_view track, bool restart) override {
    if (app_.music) app_.music->borrow(track, restart);
  }
  void sfx(const QString& kind) override { play_sfx(kind); }
  void announce(const std::vector<std::string>& ids, QWidget* parent) override {
    badges::announce(badges_host(app_), ids, parent);
  }
  void refresh_pet() override { app_.refresh_pet(); }
};

}  // namespace

GameHost& game_host(KorvaneApp& app) {
  return app.feature_host<AppGameHost>();
}

void open_game(KorvaneApp& app, QWidget* parent) {
  game_dialog(game_host(app), parent);
}

void wire_game(ControllerServices& s) {
  s.game_dialog = [](KorvaneApp& app, QWidget* parent) { open_game(app, parent); };
  // The game is played with the student's cat: announced before the cat's day, and the cat is
  // adopted first.
  add_window(
      s, "minijeu",
      [](KorvaneApp& app, QWidget* parent) {
        // The release is tested before the adoption: a student without a cat sees the teaser
        // before the cat's day, and the invitation to adopt after it.
        if (!pet::released(*app.state)) {
          app.services.pet_teaser_dialog(app);
          return;
        }
        if (!pet::adopted(*app.state)) {
          info(parent ? parent : app.window.get(), QStringLiteral("Jeu du chat"),
               QStringLiteral("Le jeu se joue avec votre chat\u00a0: adoptez-le d'abord\u00a0! 🐱"));
          // The pet window takes the place of the game for this call; once the cat is adopted, the
          // student opens the game again.
          app.open("pet", parent);
          return;
        }
        // Goes through the slot rather than open_game, so a replaced game window is used here too.
        app.services.game_dialog(app, parent);
      },
      [](KorvaneApp& app) {
        return tools_texts::minijeu_entry(pet::released(*app.state), minijeu::tokens(*app.state));
      });
}

}  // namespace korvane
