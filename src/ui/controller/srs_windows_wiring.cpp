#include "ui/controller/srs_windows_wiring.h"

#include "core/play/badges.h"
#include "core/play/minijeu.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/anim.h"
#include "ui/music/music.h"

namespace korvane {

SrsWindowsHost srs_windows_host(KorvaneApp& app) {
  SrsWindowsHost h;
  h.state = app.state.get();
  h.theme = app.theme.get();
  h.main_window = app.window.get();
  h.confetti = [&app](QWidget* over) { korvane::confetti(app.link(), over); };
  h.sfx = [&app](const QString& kind) {
    if (app.music) app.music->sfx(kind.toStdString());
  };
  h.can_play = [&app] { return minijeu::can_play(*app.state); };
  h.describe = [](const std::string& id) {
    const badges::Description d = badges::describe(id);
    return BadgeText{QString::fromStdString(d.icon), QString::fromStdString(d.name),
                     QString::fromStdString(d.text)};
  };
  h.open_minijeu = [&app] { app.open_minijeu(); };
  h.open_ahead = [&app](const std::string& module) { app.services.ahead_dialog(app, module, false); };
  h.start_srs_ahead = [&app](const std::string& module, int days) { app.start_srs_ahead(module, days); };
  return h;
}

}  // namespace korvane
