#pragma once

// The "Menu & outils" popup that the dashboard and the home page open above their tools button:
// every tool window, the pause and help submenus, and the display, companion and music settings.
// No choice acts while the popup is open: each is recorded and run, in the order chosen, from a
// zero-delay timer once the popup has closed, because a theme or background change rebuilds the
// very page that owns the button and the popup. Only the volume slider acts at once.

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/app_host.h"

class QMenu;
class QObject;
class QSlider;
class QWidget;

namespace korvane {

class AppState;
class Theme;

// What the popup needs of the controller. GUI thread only.
class ToolsHost : public AppHost {
 public:
  // The object the recorded choices run on; it outlives every page.
  virtual QObject* context() const = 0;

  // A tool window or flow by name: "cours", "chrono", "todo", "calendar", "ai", "regularity",
  // "srs_settings", "srs_stats", "import", "export", "backup", "auto_backup", "restore", "pet",
  // "profile", "jardin", "minijeu", "help", "shortcuts", "tour", "about".
  virtual void launch(const std::string& what) = 0;

  // Opening days and the game count, read when the popup is built.
  virtual bool cours_released() const = 0;
  virtual QString cours_label() const = 0;
  virtual bool pet_released() const = 0;
  virtual QString pet_label() const = 0;
  virtual int game_tokens() const = 0;

  // Display.
  virtual void change_theme(const std::string& key) = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void toggle_animations(bool on) = 0;
  virtual void set_backdrop(const std::string& key) = 0;
  virtual void set_sky_eco(bool on) = 0;
  // The page background on or off: through the dashboard when it exists, else the setting alone;
  // then the home page follows.
  virtual void toggle_sky(bool on) = 0;

  // The floating companion.
  virtual void set_chibi(bool on) = 0;
  virtual void set_chibi_review(bool on) = 0;

  // Music.
  virtual bool music_available() const = 0;
  virtual bool music_exists(const std::string& key) const = 0;
  virtual std::string music_track() const = 0;
  virtual int music_volume() const = 0;
  // Sets the track, then brings the dashboard's music button in line when the dashboard exists.
  virtual void set_track(const std::string& key) = 0;
  virtual void set_volume(int value, bool save) = 0;
  virtual void set_music_review(bool on) = 0;
  virtual void set_sfx(bool on) = 0;
};

// One opening of the popup, built and not shown: the menu (a child of the anchor), the choices
// recorded so far and the volume slider (null without music).
struct ToolsMenu {
  QMenu* menu = nullptr;
  std::shared_ptr<std::vector<std::function<void()>>> pending;
  QSlider* volume = nullptr;
};
ToolsMenu build_tools_menu(ToolsHost& app, QWidget* anchor);

// Builds the popup, runs it just above the anchor, and once it has closed schedules the recorded
// choices in order.
void show_tools_menu(ToolsHost& app, QWidget* anchor);

// How the popup is run modally (default: QMenu::exec); tests install their own. Returns the
// previous runner.
using ToolsMenuRunner = std::function<void(QMenu*, const QPoint&)>;
ToolsMenuRunner set_tools_menu_runner(ToolsMenuRunner runner);

}  // namespace korvane
