#include "ui/controller/srs_windows_wiring.h"
#include "ui/controller/services.h"
#include "ui/fsrs_stats/stats_window.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/srs_settings.h"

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
  h.open_minijeu = [&app] { app.open("minijeu"); };
  h.open_ahead = [&app](const std::string& module) { app.services.ahead_dialog(app, module, false); };
  h.start_srs_ahead = [&app](const std::string& module, int days) { app.start_srs_ahead(module, days); };
  return h;
}

void wire_srs_windows(ControllerServices& s) {
  s.ahead_dialog = [](KorvaneApp& app, const std::string& module, bool bravo) {
    ahead_dialog(srs_windows_host(app), module, bravo);
  };
  s.srs_settings_dialog = [](KorvaneApp& app) { srs_settings_dialog(srs_windows_host(app)); };
  s.stats_dialog = [](KorvaneApp& app) {
    FsrsStatsApp host{*app.state, *app.theme, *app.link()};
    stats_dialog(host);
  };
  s.regularity_dialog = [](KorvaneApp& app) { regularity_dialog(srs_windows_host(app)); };
  add_window(
      s, "regularity", [](KorvaneApp& app, QWidget*) { app.services.regularity_dialog(app); },
      QStringLiteral("📅  Régularité"));
  add_window(
      s, "srs_settings", [](KorvaneApp& app, QWidget*) { app.services.srs_settings_dialog(app); },
      QStringLiteral("🧠  Réglages de la révision (FSRS)"));
  add_window(
      s, "srs_stats", [](KorvaneApp& app, QWidget*) { app.services.stats_dialog(app); },
      QStringLiteral("📈  Statistiques FSRS et optimiseur"));
  // The cards ahead of their day, for the current module.
  add_window(s, "ahead", [](KorvaneApp& app, QWidget*) {
    if (auto module = app.need_module()) app.services.ahead_dialog(app, *module, false);
  });
}

}  // namespace korvane
