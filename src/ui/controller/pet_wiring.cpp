/*
 * Connects the pet windows to the controller through a host that forwards their requests to it.
 * The registered "pet" entry chooses between the teaser and the pet window, and the latter passes
 * through adoption before care.
 */
#include "ui/controller/pet_wiring.h"
#include "ui/controller/services.h"

#include "core/dashboard/tools_texts.h"
#include "core/play/pet.h"
#include "core/server/friends.h"
#include "core/state/state.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/pet/adoption.h"
#include "ui/pet/care.h"
#include "ui/pet/teaser.h"

namespace korvane {

namespace {

class AppPetHost : public ControllerHost<PetHost> {
 public:
  using ControllerHost::ControllerHost;
  void refresh_pet() override { app_.refresh_pet(); }
  bool friends_available() override { return amis::available(*app_.state); }
  void friends_dialog(QWidget* parent) override { app_.services.friends_dialog(app_, parent); }
};

PetHost& pet_host(KorvaneApp& app) {
  // The same accessor serves the teaser, adoption and care dialogs.
  return app.feature_host<AppPetHost>();
}

}  // namespace

void open_pet_teaser(KorvaneApp& app) {
  teaser_dialog(pet_host(app));
}

bool ensure_adopted(KorvaneApp& app) {
  PetHost& host = pet_host(app);
  // The adoption form opens only when no cat is adopted yet, and its answer then becomes the
  // result; cancelling it therefore also stops open_pet_window before the care view.
  return pet::adopted(host.state()) || adoption_dialog(host);
}

void open_pet_window(KorvaneApp& app) {
  if (ensure_adopted(app)) care_dialog(pet_host(app));
}

void wire_pet(ControllerServices& s) {
  s.pet_teaser_dialog = [](KorvaneApp& app) { open_pet_teaser(app); };
  s.pet_dialog = [](KorvaneApp& app) { open_pet_window(app); };
  // Before its opening day the cat is announced instead.
  add_window(
      s, "pet",
      [](KorvaneApp& app, QWidget*) {
        // Tested at each opening, so a run that spans the release switches without a restart.
        if (pet::released(*app.state))
          app.services.pet_dialog(app);
        else
          app.services.pet_teaser_dialog(app);
      },
      [](KorvaneApp& app) {
        return tools_texts::pet_entry(
            pet::released(*app.state),
            QString::fromStdString(pet::day_label(pet::release_date(app.state->config))));
      });
}

}  // namespace korvane
