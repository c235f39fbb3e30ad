#include "ui/controller/backdrop_wiring.h"
#include "ui/controller/services.h"

#include "core/config/settings.h"
#include "core/play/pet.h"
#include "core/server/friends.h"
#include "core/state/state.h"
#include "core/theme/backdrops.h"
#include "platform/paths.h"
#include "ui/backdrop/backdrop.h"
#include "ui/controller/korvane_app.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/sky/cloud_sky.h"

namespace korvane {

namespace {

// What the animated sky asks of the controller: the student's cat, the pet window and the offer
// of economy mode, read through the run's state and clock.
SkyHost sky_host(KorvaneApp& app) {
  SkyHost host;
  host.app = app.link();
  host.pet_look = [&app] { return pet::look(*app.state); };
  host.open_pet = [&app](QWidget* parent) { app.open("pet", parent); };
  host.offer_sky_eco = [&app] { app.offer_sky_eco(); };
  // The state outlives its pages and their skies: a reference to its clock, owning nothing.
  host.clock = ClockRef(ClockRef(), &app.state->clock());
  return host;
}

PageBackground* make_sky(KorvaneApp& app, QWidget* parent) {
  return new CloudSky(sky_host(app), parent);
}

}  // namespace

std::string plates_dir() {
  return APP_DIR() + "/fonds/anatomie";
}

PageBackground* make_backdrop(KorvaneApp& app, QWidget* parent) {
  const std::string key = backdrops::current(settings::BACKDROP.read(app.state->config));
  if (key == "ciel") return make_sky(app, parent);
  const Theme& theme = *app.theme;
  backdrop::Look look{theme.dark(), theme.prestige(), QColor(theme.role("accent")),
                      QColor(theme.role("bg_panel"))};
  BackdropEnv env;
  env.eco = [&app] { return settings::SKY_MODE.read(app.state->config) == "eco"; };
  env.animations = [&app] { return settings::ANIMATIONS.read(app.state->config); };
  env.plates_dir = plates_dir();
  return new Backdrop(std::move(env), std::move(look), key, parent);
}

bool sky_start_visit(PageBackground* background, const amis::FriendVisit& visit) {
  auto* sky = qobject_cast<CloudSky*>(background);
  return sky && sky->start_visit(visit.look, QString::fromStdString(visit.text));
}

void wire_backdrop(ControllerServices& s) {
  s.sky_start_visit = [](PageBackground* background, const amis::FriendVisit& visit) {
    return korvane::sky_start_visit(background, visit);
  };
}

}  // namespace korvane
