#pragma once

// What the AI windows and jobs need of the program around them; the controller fills it.

#include <QString>

class QWidget;

namespace korvane {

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
};

}  // namespace korvane
