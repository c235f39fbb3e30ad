#pragma once

// What the AI windows and jobs need of the program around them; the controller fills it.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

class AppLink;
class AppState;
class Theme;

class AiHost : public AppHost {
 public:
  virtual void pack_readonly(QWidget* parent, const QString& what) = 0;
  virtual void refresh_current() = 0;
  virtual void sfx(const QString& kind) = 0;
  // The platform's file-open dialog; empty when cancelled.
  virtual QString open_file(QWidget* parent, const QString& caption, const QString& filter) {
    (void)parent, (void)caption, (void)filter;
    return {};
  }
  // The module chooser under `anchor`: `choose` receives the full name picked or typed (a new
  // name is only named, not created).
  virtual void pick_module(QWidget* anchor, const std::optional<std::string>& current,
                           std::function<void(const std::string&)> choose, const QString& new_name) {
    (void)anchor, (void)current, (void)choose, (void)new_name;
  }
};

}  // namespace korvane
