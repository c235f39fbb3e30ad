#pragma once

// What the tool windows, the corner bar and the floating stopwatch need of the controller (the
// tools popup has its own host in the kit). The controller implements it; tests may give a double.

#include <string_view>

#include "ui/kit/app_host.h"

class QPushButton;
class QWidget;

namespace korvane {

class AppState;
class Theme;

class ToolWindowsHost : public AppHost {
 public:
  virtual void show_home() = 0;
  virtual void open_tour() = 0;
  virtual void toggle_fullscreen() = 0;
  // Keeps the short text and tooltip of a full-screen button in step with the window.
  virtual void register_fullscreen_button(QPushButton* button) = 0;
  // Opens the floating stopwatch (or brings it back) and returns it.
  virtual QWidget* open_chrono() = 0;
  // A short sound by name, when the student allows sounds.
  virtual void sfx(std::string_view kind) = 0;
};

}  // namespace korvane
