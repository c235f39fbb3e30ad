/*
 * Registers the garden's window under "jardin" and adapts the controller to what the garden asks
 * of its host: whether its tune exists, the loan of the music player and a line in the error
 * journal. The host can live on the opener's stack because jardin_dialog returns only once the
 * window has closed.
 */
#include "ui/controller/zen_wiring.h"
#include "ui/controller/services.h"

#include "core/music/catalogue.h"
#include "core/startup/journal.h"
#include "core/state/state.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/errors.h"
#include "ui/music/music.h"
#include "ui/zen/jardin.h"

namespace korvane {

namespace {

// The garden is modal: its host lives on the stack of the opening, until the window has closed.
class AppZenHost : public ControllerHost<ZenHost> {
 public:
  using ControllerHost::ControllerHost;
  bool tune_exists() const override { return music::exists(BAMBOU); }
  void borrow(std::optional<std::string> track) override {
    // No track is passed on as an empty view, and without a music player the request is dropped.
    if (app_.music) app_.music->borrow(track ? std::string_view(*track) : std::string_view());
  }
  void journal(const std::string& entry) override {
    if (ErrorJournal* j = error_journal()) j->append_entry(entry + "\n");
  }
};

}  // namespace

void wire_zen(ControllerServices& s) {
  add_window(
      s, "jardin",
      [](KorvaneApp& app, QWidget* parent) {
        AppZenHost host(app);
        jardin_dialog(host, parent);
      },
      QStringLiteral("🪷  Jardin zen"));
}

}  // namespace korvane
