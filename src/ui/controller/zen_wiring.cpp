#include "ui/controller/zen_wiring.h"
#include "ui/controller/services.h"

#include "core/music/catalogue.h"
#include "core/startup/journal.h"
#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/errors.h"
#include "ui/music/music.h"
#include "ui/zen/jardin.h"

namespace korvane {

namespace {

class AppZenHost : public ZenHost {
 public:
  explicit AppZenHost(KorvaneApp& app) : app_(app) {}
  const Theme& theme() const override { return *app_.theme; }
  Json& config() override { return app_.state->config; }
  void save_config(QWidget* parent) override { app_.state->save_config(parent); }
  QWidget* main_window() const override { return app_.window.get(); }
  std::string data_dir() const override { return app_.state->data_dir(); }
  bool tune_exists() const override { return music::exists(BAMBOU); }
  void borrow(std::optional<std::string> track) override {
    if (app_.music) app_.music->borrow(track ? std::string_view(*track) : std::string_view());
  }
  void journal(const std::string& entry) override {
    if (ErrorJournal* j = error_journal()) j->append_entry(entry + "\n");
  }

 private:
  KorvaneApp& app_;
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
