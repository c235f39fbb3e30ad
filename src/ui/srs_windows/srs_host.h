#pragma once

// What the windows around a review session need of the program: the state, the theme, the main
// window, the effects and the neighbouring windows they hand over to. The controller implements
// it (ui/controller/srs_windows_wiring.h) and keeps it for the whole run, so that a deferred offer
// still finds what it calls after the window that made it is gone; tests give doubles.

#include <QString>
#include <string>

#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

struct BadgeText {
  QString icon;
  QString name;
  QString how;
};

class SrsWindowsHost : public AppHost {
 public:
  // Confetti over a window (nothing when animations are off).
  virtual void confetti(QWidget* over) = 0;
  // A short sound: "succes" or "badge".
  virtual void sfx(const QString& kind) = 0;
  // Whether a game of the mini-game is open to the student now.
  virtual bool can_play() const = 0;
  // A badge's icon, name and how it is won; by default a medal and the badge's id.
  virtual BadgeText describe(const std::string& id) const {
    return BadgeText{QStringLiteral("🏅"), QString::fromStdString(id), QString()};
  }
  // The mini-game over the main window.
  virtual void open_minijeu() = 0;
  // The study-ahead window for a module, as the summary offers it (no congratulation).
  virtual void open_ahead(const std::string& module) = 0;
  // A review session over the cards of the module due within `days` days.
  virtual void start_srs_ahead(const std::string& module, int days) = 0;
};

}  // namespace korvane
