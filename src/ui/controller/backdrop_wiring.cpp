/*
 * Chooses and builds the background of a page and passes visiting cats on to it. make_backdrop
 * reads the stored choice and returns either a CloudSky with its own host or a Backdrop fed with
 * colours and settings. Visits come in through the service slot and reach only a CloudSky.
 */
#include "ui/controller/backdrop_wiring.h"
#include "ui/controller/services.h"

#include <memory>
#include <optional>

#include "core/config/settings.h"
#include "core/play/pet.h"
#include "core/server/friends.h"
#include "core/state/state.h"
#include "core/theme/backdrops.h"
#include "platform/paths.h"
#include "ui/backdrop/backdrop.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/sky/cloud_sky.h"

namespace korvane {

namespace {

// What the animated sky asks of the controller: the student's cat, the pet window and the offer
// of economy mode, read through the run's state and clock. Each sky owns its own; the controller
// outlives every page and its sky.
class AppSkyHost : public ControllerHost<SkyHost> {
 public:
  using ControllerHost::ControllerHost;
  std::optional<pet::PetLook> pet_look() const override { return pet::look(*app_.state); }
  void open_pet(QWidget* over) override { app_.open("pet", over); }
  bool offers_sky_eco() const override { return true; }
  void offer_sky_eco() override { app_.offer_sky_eco(); }
  const Clock& clock() const override { return app_.state->clock(); }
};

PageBackground* make_sky(KorvaneApp& app, QWidget* parent) {
  return new CloudSky(std::make_unique<AppSkyHost>(app), parent);
}

}  // namespace

std::string plates_dir() {
  return APP_DIR() + "/fonds/anatomie";
}

PageBackground* make_backdrop(KorvaneApp& app, QWidget* parent) {
  const std::string key = backdrops::current(settings::BACKDROP.read(app.state->config));
  if (key == "ciel") return make_sky(app, parent);
  const Theme& theme = *app.theme;
  // Colours and theme flags are copied at this moment, so this look does not follow a later theme
  // change.
  backdrop::Look look{theme.dark(), theme.prestige(), QColor(theme.role("accent")),
                      QColor(theme.role("bg_panel"))};
  BackdropEnv env;
  // Eco mode and animations are passed as functions, unlike the colours, so each call reads the
  // setting as it is then. They hold app by reference, which must outlive the background.
  env.eco = [&app] { return settings::SKY_MODE.read(app.state->config) == "eco"; };
  env.animations = [&app] { return settings::ANIMATIONS.read(app.state->config); };
  env.plates_dir = plates_dir();
  return new Backdrop(std::move(env), std::move(look), key, parent);
}

// The cast gives null for a null pointer or another kind of background, and the answer is then
// false without a visit being tried. Otherwise the sky itself decides.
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
