#pragma once

// What the AI windows and jobs need of the program around them; the controller fills it.

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace korvane {

class AppLink;
class AppState;
class Theme;

class AiHost {
 public:
  virtual ~AiHost() = default;
  virtual QWidget* main_window() const = 0;
  virtual AppState& state() const = 0;
  virtual const Theme& theme() const = 0;
  virtual void pack_readonly(QWidget* parent, const QString& what) = 0;
  virtual void refresh_current() = 0;
  virtual void sfx(const QString& kind) = 0;
  // What the kit's busy window reads of the controller.
  virtual const AppLink* link() const { return nullptr; }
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
