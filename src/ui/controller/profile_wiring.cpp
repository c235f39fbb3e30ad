#include "ui/controller/profile_wiring.h"

#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/standins.h"
#include "ui/play/profile_dialog.h"

namespace korvane {

ProfileHost profile_host(KorvaneApp& app) {
  ProfileHost h;
  h.state = app.state.get();
  h.theme = app.theme.get();
  h.main_window = app.window.get();
  h.catalogue = plain_profile_catalogue();
  return h;
}

void open_profile_dialog(KorvaneApp& app, std::function<void()> on_saved) {
  profile_dialog(profile_host(app), std::move(on_saved));
}

}  // namespace korvane
