#include "ui/controller/game_wiring.h"
#include "ui/controller/services.h"

#include "ui/controller/badges_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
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
}

}  // namespace korvane
