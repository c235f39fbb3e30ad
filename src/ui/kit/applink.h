#pragma once

#include <functional>

#include "core/storage/fiche.h"

class QWidget;

namespace korvane {

class Theme;

// What the widget kit and the effects read of the controller (the `app` every window is given):
// its configuration, its theme and its main window. The controller implements it; tests give a
// small double.
class AppLink {
 public:
  virtual ~AppLink() = default;
  // The configuration map of the run, or null while the state is not built.
  virtual const Json* config() const = 0;
  // The run's one theme, or null.
  virtual const Theme* theme() const = 0;
  // The main window, or null.
  virtual QWidget* window() const = 0;
  // Changes the configuration and saves it (what the kit remembers of the student's choices, such
  // as the size given to a window); nothing while the state is not built.
  virtual void change_config(const std::function<void(Json&)>& change) const { (void)change; }
};

// Windows built by the controller carry it, so that dialogs opened on them find it.
void set_app_of(QWidget* widget, AppLink* app);
// The controller carried by widget itself, or null.
AppLink* app_of(const QWidget* widget);

}  // namespace korvane
