/*
 * Connects the windows around a review session to the controller. AppSrsWindowsHost turns their
 * calls into calls on KorvaneApp, its state and its services, and srs_windows_host hands out the
 * instance the app keeps. wire_srs_windows fills the dialog slots, then registers windows by key.
 * Their openers go back through app.services, so replacing a slot later also changes what the key
 * opens.
 */
#include "ui/controller/srs_windows_wiring.h"
#include "ui/controller/services.h"
#include "ui/fsrs_stats/stats_window.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/srs_settings.h"

#include "core/play/badges.h"
#include "core/play/minijeu.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/anim.h"
#include "ui/music/music.h"

namespace korvane {

namespace {

class AppSrsWindowsHost : public ControllerHost<SrsWindowsHost> {
 public:
  using ControllerHost::ControllerHost;
  void confetti(QWidget* over) override { throw_confetti(over); }
  void sfx(const QString& kind) override { play_sfx(kind); }
  bool can_play() const override { return minijeu::can_play(*app_.state); }
  BadgeText describe(const std::string& id) const override {
    const badges::Description d = badges::describe(id);
    return BadgeText{QString::fromStdString(d.icon), QString::fromStdString(d.name),
                     QString::fromStdString(d.text)};
  }
  void open_minijeu() override { app_.open("minijeu"); }
  // Goes through the service slot instead of calling the dialog directly, so it opens whatever
  // ahead_dialog holds at that moment. The last argument is false here, as it is for the "ahead"
  // window below.
  void open_ahead(const std::string& module) override { app_.services.ahead_dialog(app_, module, false); }
  void start_srs_ahead(const std::string& module, int days) override { app_.start_srs_ahead(module, days); }
};

}  // namespace

SrsWindowsHost& srs_windows_host(KorvaneApp& app) {
  return app.feature_host<AppSrsWindowsHost>();
}

void wire_srs_windows(ControllerServices& s) {
  s.ahead_dialog = [](KorvaneApp& app, const std::string& module, bool bravo) {
    ahead_dialog(srs_windows_host(app), module, bravo);
  };
  s.srs_settings_dialog = [](KorvaneApp& app) { srs_settings_dialog(srs_windows_host(app)); };
  s.stats_dialog = [](KorvaneApp& app) {
    // The statistics don't use the shared host: they get a small one, built for each opening from
    // the app's state, theme and link, and gone once stats_dialog returns.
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
    // When need_module yields no module, nothing opens.
    if (auto module = app.need_module()) app.services.ahead_dialog(app, *module, false);
  });
}

}  // namespace korvane
