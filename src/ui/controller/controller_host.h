#pragma once

// The calls every feature's host shares, answered once over the controller: a feature's adapter
// derives from ControllerHost<ItsHost> and writes only the calls of its own feature.

#include <QString>

#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/anim.h"
#include "ui/music/music.h"

namespace korvane {

template <class Host>
class ControllerHost : public Host {
 public:
  explicit ControllerHost(KorvaneApp& app) : app_(app) {}
  AppState& state() const override { return *app_.state; }
  const Theme& theme() const override { return *app_.theme; }
  QWidget* main_window() const override { return app_.window.get(); }
  const AppLink* link() const override { return app_.link(); }

 protected:
  // What the hosts that celebrate answer alike: a short sound, silent without music, and confetti.
  void play_sfx(const QString& kind) const {
    if (app_.music) app_.music->sfx(kind.toStdString());
  }
  void throw_confetti(QWidget* over) const { korvane::confetti(app_.link(), over); }

  KorvaneApp& app_;
};

}  // namespace korvane
