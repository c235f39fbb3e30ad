#pragma once

// The "Menu & outils" popup that the dashboard and the home page open above their tools button:
// the lines the program hands over (its tool windows under their section heads and submenus),
// among which the popup draws its own display, companion, pause and music settings.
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

// One line of the popup as the program hands it over. A head is a greyed title; an entry runs
// launch(key) once the popup has closed; a submenu holds its own lines. The popup's own settings
// stand where the program places them: the display submenu, the companion submenu, the pause
// reminder's tick and the music submenu (left out when no music is shipped).
struct ToolsMenuItem {
  enum class Kind { head, entry, separator, submenu, display, companion, pause_hint, music };
  Kind kind = Kind::entry;
  QString text;                      // head, entry, submenu
  std::string key;                   // entry
  std::vector<ToolsMenuItem> items;  // submenu
};

// What the popup needs of the controller. GUI thread only.
class ToolsHost : public AppHost {
 public:
  // The object the recorded choices run on; it outlives every page.
  virtual QObject* context() const = 0;

  // The popup's lines as of now, read each time it is built.
  virtual std::vector<ToolsMenuItem> menu_items() const = 0;
  // An entry's window or flow, by the key its line carries.
  virtual void launch(const std::string& key) = 0;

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
