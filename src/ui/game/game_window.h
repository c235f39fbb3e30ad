#pragma once

// The "Jeu du chat" window: a large modal window with the live counters on top, the play area
// in the middle and the hint line and the way back at the bottom. It offers a game when one is in
// reserve, spends it as the game starts, pays out and announces the rewards at the end, and lends
// the game's own tune while a game runs. However it closes, the play area stops and the student's
// music comes back; a game left half-way stays paid for.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace korvane {

class AppState;
class GameView;
class Theme;

// What the game window needs of the program; the controller fills it.
struct GameHost {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  // The parent of the window when none is given.
  QWidget* main_window = nullptr;
  // Whether the student's music is on.
  std::function<bool()> music_on = [] { return false; };
  // Plays a track in place of the chosen music (from its start when asked); an empty track gives
  // the chosen music, or silence, back.
  std::function<void(std::string_view track, bool restart)> borrow = [](std::string_view, bool) {};
  // A short sound ("succes").
  std::function<void(const QString& kind)> sfx = [](const QString&) {};
  // The new-badge message with its sound.
  std::function<void(const std::vector<std::string>& ids, QWidget* parent)> announce =
      [](const std::vector<std::string>&, QWidget*) {};
  // The cat changed: the skies redraw it.
  std::function<void()> refresh_pet = [] {};
  // The play area's clock and seed; the program's clock and an unpredictable seed when unset.
  ClockRef clock;
  std::optional<uint32_t> seed;
};

// The window and its parts, built and connected but not shown.
class GameWindow {
 public:
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  ~GameWindow();

  // None when no cat is adopted: there is nobody to play with.
  static std::unique_ptr<GameWindow> build(GameHost& host, QWidget* parent = nullptr);

  // The header's counters from the play area and the record.
  void bar();
  // What is offered: the start button or the lock line, and the hint.
  void buttons();
  // The student asks for a game: one is spent, or nothing happens.
  void play();
  // The play area ended a game with these points.
  void ended(int points);
  // The window has closed: the play area stops and the music is given back.
  void closed();

  std::unique_ptr<QDialog> dlg;
  QLabel* score = nullptr;
  QLabel* clock = nullptr;
  QLabel* rain = nullptr;
  QLabel* rec = nullptr;
  GameView* view = nullptr;
  QLabel* left = nullptr;
  QPushButton* back = nullptr;

 private:
  explicit GameWindow(GameHost& host) : host_(host) {}
  GameHost& host_;
};

// "Jeu du chat", run modally; returns once it has closed.
void game_dialog(GameHost& host, QWidget* parent = nullptr);

// The header texts.
QString points_text(int score);
QString seconds_text(double left);
QString drops_text(int rain);

}  // namespace korvane
