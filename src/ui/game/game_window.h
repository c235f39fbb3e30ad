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
#include "ui/kit/app_host.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace korvane {

class GameView;

// What the game window needs of the program; the controller fills it.
// The main window is the parent of the window when none is given.
class GameHost : public AppHost {
 public:
  // Whether the student's music is on.
  virtual bool music_on() const = 0;
  // Plays a track in place of the chosen music (from its start when asked); an empty track gives
  // the chosen music, or silence, back.
  virtual void borrow(std::string_view track, bool restart) = 0;
  // A short sound ("succes").
  virtual void sfx(const QString& kind) = 0;
  // The new-badge message with its sound.
  virtual void announce(const std::vector<std::string>& ids, QWidget* parent) = 0;
  // The cat changed: the skies redraw it.
  virtual void refresh_pet() = 0;
  // The play area's clock and seed; none: the program's clock and an unpredictable seed.
  virtual ClockRef play_clock() const { return {}; }
  virtual std::optional<uint32_t> play_seed() const { return std::nullopt; }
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
