#pragma once

// What every feature window reads of the running program, whatever its own host adds: the
// student's data, the active theme, the main window and what the widget kit reads of the
// controller. Each feature's host derives from it and declares only its own calls.

class QWidget;

namespace korvane {

class AppLink;
class AppState;
class Theme;

class AppHost {
 public:
  virtual ~AppHost() = default;
  virtual AppState& state() const = 0;
  virtual const Theme& theme() const = 0;
  // The main window: parent of the windows and boxes opened without one; null before it exists.
  virtual QWidget* main_window() const = 0;
  // What the kit's animations and busy windows read of the controller; null: their defaults.
  virtual const AppLink* link() const { return nullptr; }
};

}  // namespace korvane
