#include "ui/controller/tools_wiring.h"

#include "core/state/state.h"
#include "platform/paths.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/music.h"
#include "ui/controller/services.h"
#include "ui/controller/standins.h"
#include "ui/play/pet.h"
#include "ui/tools/calendar_window.h"
#include "ui/tools/chrono_widget.h"
#include "ui/tools/shortcuts_window.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/tools_host.h"
#include "ui/tools/tour.h"

namespace korvane {

namespace {

class ControllerTools : public ToolsHost {
 public:
  explicit ControllerTools(KorvaneApp& app) : app_(app) {}
  QWidget* main_window() const override { return app_.window.get(); }
  const Theme& theme() const override { return *app_.theme; }
  AppState& state() const override { return *app_.state; }
  void show_home() override { app_.show_home(); }
  void open_tour() override { app_.open_tour(); }
  void toggle_fullscreen() override { app_.toggle_fullscreen(); }
  void register_fullscreen_button(QPushButton* button) override {
    app_.register_fullscreen_button(button, true);
  }
  QWidget* open_chrono() override {
    app_.open_chrono();
    return chrono_window();
  }
  void sfx(std::string_view kind) override {
    if (app_.music) app_.music->sfx(kind);
  }

 private:
  KorvaneApp& app_;
};

// The tour's pages as of now: step 15 follows the pet's release.
std::vector<TourPage> current_tour_pages(const AppState& state) {
  return tour_pages(pet::released(state) ? std::string("disponible maintenant")
                                         : "arrive le " + release_label(pet::release_date(state.config)));
}

QString tour_picture_dir() {
  return QString::fromStdString(APP_DIR()) + "/tour";
}

}  // namespace

std::shared_ptr<ToolsHost> tools_host(KorvaneApp& app) {
  return std::make_shared<ControllerTools>(app);
}

void plug_tools(ControllerServices& s) {
  s.open_chrono = [](KorvaneApp& app) { korvane::open_chrono(tools_host(app)); };
  s.todo_dialog = [](KorvaneApp& app) { korvane::todo_dialog(*tools_host(app)); };
  s.calendar_dialog = [](KorvaneApp& app) { korvane::calendar_dialog(*tools_host(app)); };
  s.tour_dialog = [](KorvaneApp& app) {
    korvane::tour_dialog(*tools_host(app), current_tour_pages(*app.state), tour_picture_dir());
  };
  s.tour_maybe_show = [](KorvaneApp& app) {
    korvane::tour_maybe_show(*tools_host(app), current_tour_pages(*app.state), tour_picture_dir());
  };
  s.shortcuts_dialog = [](KorvaneApp& app) { return korvane::shortcuts_dialog(*tools_host(app)); };
}

}  // namespace korvane
