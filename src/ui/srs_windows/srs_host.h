#pragma once

// What the windows around a review session need of the program: the state, the theme, the main
// window, the effects and the neighbouring windows they hand over to. The controller fills it
// (ui/controller/srs_windows_wiring.h); tests fill it with doubles. Every entry is a value, so a
// deferred offer keeps what it calls after the window that made it is gone.

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace korvane {

class AppState;
class Theme;

struct BadgeText {
  QString icon;
  QString name;
  QString how;
};

struct SrsWindowsHost {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  QWidget* main_window = nullptr;
  // Confetti over a window (nothing when animations are off).
  std::function<void(QWidget* over)> confetti = [](QWidget*) {};
  // A short sound: "succes" or "badge".
  std::function<void(const QString& kind)> sfx = [](const QString&) {};
  // Whether a game of the mini-game is open to the student now.
  std::function<bool()> can_play = [] { return false; };
  std::function<BadgeText(const std::string& id)> describe = [](const std::string& id) {
    return BadgeText{QStringLiteral("🏅"), QString::fromStdString(id), QString()};
  };
  // The mini-game over the main window.
  std::function<void()> open_minijeu = [] {};
  // The study-ahead window for a module, as the summary offers it (no congratulation).
  std::function<void(const std::string& module)> open_ahead = [](const std::string&) {};
  // A review session over the cards of the module due within `days` days.
  std::function<void(const std::string& module, int days)> start_srs_ahead = [](const std::string&, int) {};
};

}  // namespace korvane
