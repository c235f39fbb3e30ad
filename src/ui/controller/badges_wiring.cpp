/*
 * Gives the badge windows their way to the controller: badges_host hands out the host kept for
 * this class, whose own method here sends sounds to play_sfx.
 */
#include "ui/controller/badges_wiring.h"

#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/music/music.h"

namespace korvane {

namespace {

class AppBadgesHost : public ControllerHost<BadgesHost> {
 public:
  using ControllerHost::ControllerHost;
  void sfx(const QString& kind) override { play_sfx(kind); }
};

}  // namespace

BadgesHost& badges_host(KorvaneApp& app) {
  return app.feature_host<AppBadgesHost>();
}

}  // namespace korvane
