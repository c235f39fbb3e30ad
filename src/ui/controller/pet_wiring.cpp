#include "ui/controller/pet_wiring.h"

#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/pet/adoption.h"
#include "ui/pet/teaser.h"

namespace korvane {

namespace {

PetHost pet_host(KorvaneApp& app) {
  return {*app.state, *app.theme, app.window.get(), [&app] { app.refresh_pet(); }};
}

}  // namespace

void open_pet_teaser(KorvaneApp& app) {
  teaser_dialog(pet_host(app));
}

bool ensure_adopted(KorvaneApp& app) {
  const PetHost host = pet_host(app);
  return pet::adopted(host.state) || adoption_dialog(host);
}

}  // namespace korvane
