#pragma once

// The cat game's play area as a widget: the game model stepped by a 33 ms frame timer that runs
// only during a game, the pointer and the keys moving the cat, and the frame painted scaled and
// centred. It starts no game by itself: a click on the start button, or Space/Enter while one is
// shown, asks the window through play_clicked, and the window calls play.

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/clock/clock.h"
#include "core/play/game.h"
#include "core/play/pet.h"

namespace korvane {

class GameView : public QWidget {
  Q_OBJECT
 public:
  // A null clock reads the program's; without a seed the generator is seeded unpredictably.
  explicit GameView(const pet::PetLook& look, QWidget* parent = nullptr, ClockRef clock = {},
                    std::optional<uint32_t> seed = {});

  game::Game model;
  QTimer* timer;

  void reset() { model.reset(); }
  void play();
  // Stops the frames without ending the game (the window closing): nothing is announced.
  void stop();
 signals:
  void changed();
  void over(int score);
  void play_clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  // One frame; the timer runs it.
  void _step();
  game::Frame _frame() const;
  // Whether a widget position lies on the shown start button.
  bool _in_button(const QPointF& pos) const;

  // The last frame, at the widget's device size; kept to spare an allocation per frame.
  QImage frame_;
};

}  // namespace korvane
