/*
 * Connects the tools popup and the tool windows to the controller. ControllerTools answers the
 * popup's questions and switches, ControllerToolWindows does the same for the windows, and both
 * forward to KorvaneApp. wire_tools fills the dialog slots and registers the windows under the
 * keys that the popup's table uses; a line chosen in the popup comes back through launch, which
 * opens that key. The KorvaneApp methods at the end show the popup and copy a pack's picture into
 * the image store.
 */
#include "ui/controller/tools_wiring.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/config/settings.h"
#include "core/cours/store.h"
#include "core/error.h"
#include "core/images/intake.h"
#include "core/music/catalogue.h"
#include "core/packs/library.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/review/images.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/tools/about.h"
#include "platform/paths.h"
#include "ui/controller/companion_wiring.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/services.h"
#include "ui/controller/tools_menu_table.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/kit/theme.h"
#include "ui/music/music.h"
#include "ui/tools/about_window.h"
#include "ui/tools/calendar_window.h"
#include "ui/tools/chrono_widget.h"
#include "ui/tools/connexion_window.h"
#include "ui/tools/help_window.h"
#include "ui/tools/shortcuts_window.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/tools_host.h"
#include "ui/tools/tour.h"

namespace korvane {

namespace {

class ControllerTools : public ControllerHost<ToolsHost> {
 public:
  using ControllerHost::ControllerHost;
  // The main window is the context object, and it is null as long as the app has no window.
  QObject* context() const override { return app_.window.get(); }

  std::vector<ToolsMenuItem> menu_items() const override { return tools_menu_items(app_); }
  void launch(const std::string& key) override { app_.open(key); }

  void change_theme(const std::string& key) override { app_.change_theme(key); }
  void toggle_fullscreen() override { app_.toggle_fullscreen(); }
  void toggle_animations(bool on) override { app_.toggle_animations(on); }
  void set_backdrop(const std::string& key) override { app_.set_backdrop(key); }
  void set_sky_eco(bool on) override { app_.set_sky_eco(on); }
  void toggle_sky(bool on) override {
    // With a dashboard open, the switch is left to the page. Without one, the setting is written
    // and saved here, otherwise the choice would be lost. The home page is refreshed in both
    // cases, if it exists.
    if (app_.dashboard) {
      app_.dashboard->toggle_sky(on);
    } else {
      settings::SHOW_SKY.write(app_.state->config, on);
      app_.state->save_config(app_.window.get());
    }
    if (app_.home) app_.home->refresh();
  }

  void set_chibi(bool on) override { chibi::set_enabled(chibi_home(app_), on); }
  void set_chibi_review(bool on) override { chibi::set_review_enabled(*app_.state, on, app_.window.get()); }

  bool music_available() const override { return music::available(); }
  bool music_exists(const std::string& key) const override { return music::exists(key); }
  std::string music_track() const override { return app_.music->track(); }
  int music_volume() const override { return app_.music->volume(); }
  void set_track(const std::string& key) override {
    app_.music->set_track(key);
    // The dashboard has its own music button, which has to follow a track changed from the popup.
    if (app_.dashboard) app_.dashboard->sync_music_button();
  }
  void set_volume(int value, bool save) override { app_.music->set_volume(value, save); }
  void set_music_review(bool on) override { app_.music->set_review(on); }
  void set_sfx(bool on) override { app_.music->set_sfx(on); }
};

}  // namespace

std::unique_ptr<ToolsHost> make_tools_host(KorvaneApp& app) {
  return std::make_unique<ControllerTools>(app);
}

// ---------------------------------------------------------------- the tool windows

namespace {

class ControllerToolWindows : public ControllerHost<ToolWindowsHost> {
 public:
  using ControllerHost::ControllerHost;
  void show_home() override { app_.show_home(); }
  void open_tour() override { app_.open("tour"); }
  void toggle_fullscreen() override { app_.toggle_fullscreen(); }
  void register_fullscreen_button(QPushButton* button) override {
    app_.register_fullscreen_button(button, true);
  }
  QWidget* open_chrono() override {
    // Opening goes through the registered key, and the widget is then fetched separately because
    // open is not used here for a result.
    app_.open("chrono");
    return chrono_window();
  }
  void sfx(std::string_view kind) override {
    // Unlike the popup's music methods, this one accepts an app without a music player and then
    // plays nothing.
    if (app_.music) app_.music->sfx(kind);
  }
};

// The tour's pages as of now: step 15 follows the pet's release.
std::vector<TourPage> current_tour_pages(const AppState& state) {
  // Computed at each opening, so the text changes from the arrival date to the availability notice
  // as soon as released() answers true.
  return tour_pages(pet::released(state) ? std::string("disponible maintenant")
                                         : "arrive le " + pet::release_label(state));
}

QString tour_picture_dir() {
  return QString::fromStdString(APP_DIR()) + "/tour";
}

}  // namespace

// Makes a new host at each call. Those who take the shared pointer, such as the chrono and the
// corner bar, can keep the host alive; the dialogs below get only a reference to a temporary,
// which lives until their call returns and must not be kept longer.
std::shared_ptr<ToolWindowsHost> tool_windows_host(KorvaneApp& app) {
  return std::make_shared<ControllerToolWindows>(app);
}

void wire_tools(ControllerServices& s) {
  add_window(
      s, "chrono", [](KorvaneApp& app, QWidget*) { korvane::open_chrono(tool_windows_host(app)); },
      QStringLiteral("⏱️  Chrono · Pomodoro"));
  // A pack key changed here verifies the packs opened from now on; the packs open now are checked
  // against it before it is saved.
  add_window(
      s, "connexion",
      [](KorvaneApp& app, QWidget*) {
        // The dialog runs first, and the key is reread from the settings only if it returned true
        // and a pack library exists. The library is tested again because the dialog also accepts a
        // null one.
        if (connexion_dialog(*app.state, app.window.get(), app.pack_library.get()) && app.pack_library)
          app.pack_library->set_key(settings::PACK_KEY.read(app.state->config));
      },
      QStringLiteral("🔌  Connexion…"));
  s.todo_dialog = [](KorvaneApp& app) { korvane::todo_dialog(*tool_windows_host(app)); };
  s.calendar_dialog = [](KorvaneApp& app) { korvane::calendar_dialog(*tool_windows_host(app)); };
  s.tour_dialog = [](KorvaneApp& app) {
    korvane::tour_dialog(*tool_windows_host(app), current_tour_pages(*app.state), tour_picture_dir());
  };
  s.tour_maybe_show = [](KorvaneApp& app) {
    korvane::tour_maybe_show(*tool_windows_host(app), current_tour_pages(*app.state), tour_picture_dir());
  };
  s.shortcuts_dialog = [](KorvaneApp& app) { return korvane::shortcuts_dialog(*tool_windows_host(app)); };
  s.help_dialog = [](KorvaneApp& app) { korvane::help_dialog(*tool_windows_host(app)); };
  s.about_dialog = [](KorvaneApp& app) {
    korvane::about_dialog(*tool_windows_host(app), app_file(TERMS_FILE_NAME));
  };
  // Turns a slot that takes only the app into a window opener that also receives a parent and
  // ignores it. It keeps a pointer to the member, not a copy of the function, so the slot is read
  // when the window opens: one replaced after wire_tools has run is still the one called.
  auto plain = [](std::function<void(KorvaneApp&)> ControllerServices::*slot) {
    return [slot](KorvaneApp& app, QWidget*) { (app.services.*slot)(app); };
  };
  add_window(s, "todo", plain(&ControllerServices::todo_dialog), QStringLiteral("📋  To-Do"));
  add_window(s, "calendar", plain(&ControllerServices::calendar_dialog), QStringLiteral("📅  Calendrier"));
  add_window(s, "help", plain(&ControllerServices::help_dialog), QStringLiteral("📖  Aide"));
  add_window(s, "tour", plain(&ControllerServices::tour_dialog), QStringLiteral("🧭  Visite guidée"));
  add_window(s, "about", plain(&ControllerServices::about_dialog),
             QStringLiteral("ℹ️  À propos / conditions"));
  // Saved shortcuts take effect in pages built anew.
  add_window(
      s, "shortcuts",
      [](KorvaneApp& app, QWidget*) {
        // The rebuild is skipped when the dialog returns false, so closing it without a saved
        // change leaves the pages as they are.
        if (app.services.shortcuts_dialog(app)) app.rebuild_keep_view();
      },
      QStringLiteral("⌨️  Raccourcis"));
}

// ---------------------------------------------------------------- the controller's side

void KorvaneApp::show_tools_menu(QWidget* anchor) {
  // Without an anchor there is no widget to attach the popup to, and the call does nothing.
  if (anchor) korvane::show_tools_menu(*tools_, anchor);
}

// Returns the stored picture's path, or an empty string when the bytes can't be read, the
// temporary file can't be written or the store refuses the picture. Callers need to test for the
// empty string, as these failures raise no exception.
std::string KorvaneApp::import_pack_picture(const std::string& pack_path) {
  const QString ref = QString::fromStdString(pack_path);
  const QByteArray bytes = pack_image_bytes(ref);
  if (bytes.isEmpty()) return {};
  // The store copies a file: the pack's bytes pass through a file named like the picture.
  QTemporaryDir tmp;
  // The folder and its file are removed when this function returns, on each path, so the copy into
  // the store must be finished by then.
  if (!tmp.isValid()) return {};
  // The first seven characters of the reference are dropped before the file name is taken: if
  // "dossier/coeur.png" follows them, the name is "coeur.png". A reference that ends in a slash
  // gives no name and falls back to "image.png".
  QString name = QFileInfo(ref.mid(7)).fileName();
  if (name.isEmpty()) name = QStringLiteral("image.png");
  const QString path = tmp.filePath(name);
  QFile f(path);
  // A partial write counts as a failure, so a truncated picture never reaches the store.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  // Closing flushes the buffered bytes to disk; without it take_in could read an incomplete file.
  f.close();
  try {
    return images::take_in(path).toStdString();
  } catch (const Error&) {
    return {};
  }
}

}  // namespace korvane
