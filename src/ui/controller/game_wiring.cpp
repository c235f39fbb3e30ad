#include "ui/controller/game_wiring.h"
#include "ui/controller/services.h"

#include "core/dashboard/tools_texts.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/controller/badges_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/widgets.h"
#include "ui/music/music.h"
#include "ui/play/badges.h"

namespace korvane {

GameHost game_host(KorvaneApp& app) {
  GameHost h;
  h.state = app.state.get();
  h.theme = app.theme.get();
  h.main_window = app.window.get();
  h.music_on = [&app] { return app.music && app.music->is_on(); };
  h.borrow = [&app](std::string_view track, bool restart) {
    if (app.music) app.music->borrow(track, restart);
  };
  h.sfx = [&app](const QString& kind) {
    if (app.music) app.music->sfx(kind.toStdString());
  };
  h.announce = [&app](const std::vector<std::string>& ids, QWidget* parent) {
    badges::announce(badges_host(app), ids, parent);
  };
  h.refresh_pet = [&app] { app.refresh_pet(); };
  return h;
}

void open_game(KorvaneApp& app, QWidget* parent) {
  GameHost host = game_host(app);
  game_dialog(host, parent);
}

void wire_game(ControllerServices& s) {
  s.game_dialog = [](KorvaneApp& app, QWidget* parent) { open_game(app, parent); };
  // The game is played with the student's cat: announced before the cat's day, and the cat is
  // adopted first.
  add_window(
      s, "minijeu",
      [](KorvaneApp& app, QWidget* parent) {
        if (!pet::released(*app.state)) {
          app.services.pet_teaser_dialog(app);
          return;
        }
        if (!pet::adopted(*app.state)) {
          info(parent ? parent : app.window.get(), QStringLiteral("Jeu du chat"),
               QStringLiteral("Le jeu se joue avec votre chat\u00a0: adoptez-le d'abord\u00a0! 🐱"));
          app.open("pet", parent);
          return;
        }
        app.services.game_dialog(app, parent);
      },
      [](KorvaneApp& app) {
        return tools_texts::minijeu_entry(pet::released(*app.state), minijeu::tokens(*app.state));
      });
}

}  // namespace korvane
