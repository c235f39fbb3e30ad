#include "ui/controller/badges_wiring.h"

#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/music/music.h"

namespace korvane {

BadgesHost badges_host(KorvaneApp& app) {
  BadgesHost h;
  h.state = app.state.get();
  h.theme = app.theme.get();
  h.main_window = app.window.get();
  h.sfx = [&app](const QString& kind) {
    if (app.music) app.music->sfx(kind.toStdString());
  };
  return h;
}

}  // namespace korvane
