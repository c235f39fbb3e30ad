/*
 * Connects the game model to Qt: timer ticks and input go in, and the model's callbacks come out
 * as repaints and signals. One frame, an offset and a scale computed from the widget's size,
 * serves both to place the picture and to convert pointer positions into game units. The cursor
 * follows the state: hidden during a game, an arrow at its end, a hand over the start button.
 */
#include "ui/game/game_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <random>

#include "art/game/play_area.h"
#include "core/play/minijeu.h"
#include "ui/kit/layer_paint.h"

namespace korvane {

namespace {

uint32_t unpredictable() {
  return static_cast<uint32_t>(std::random_device{}());
}

}  // namespace

GameView::GameView(const pet::PetLook& look, QWidget* parent, ClockRef clock, std::optional<uint32_t> seed)
    : QWidget(parent),
      model(look, std::move(clock), seed ? *seed : unpredictable()),
      timer(new QTimer(this)) {
  setMinimumSize(560, 310);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  timer->setInterval(minijeu::FPS_MS);
  connect(timer, &QTimer::timeout, this, &GameView::_step);
  model.on_changed = [this] {
    update();
    emit changed();
  };
  model.on_over = [this](int score) {
    // Stopped before over is emitted, so no further frame is requested while listeners handle the
    // end.
    timer->stop();
    setCursor(Qt::ArrowCursor);
    update();
    emit over(score);
  };
}

void GameView::play() {
  model.play();
  setCursor(Qt::BlankCursor);
  timer->start(minijeu::FPS_MS);
  setFocus();
  emit changed();
}

void GameView::stop() {
  timer->stop();
  model.stop();
}

void GameView::_step() {
  if (model.running) model.step();
}

game::Frame GameView::_frame() const {
  return game::frame(width(), height());
}

// Undoes the frame's offset and scale: with ox 40 and s 2, a widget x of 140 is 50 in the game.
bool GameView::_in_button(const QPointF& pos) const {
  const game::Frame f = _frame();
  return model.in_button((pos.x() - f.ox) / f.s, (pos.y() - f.oy) / f.s);
}

void GameView::paintEvent(QPaintEvent* e) {
  // Drawn into a kept picture, where the fills go straight into its pixels, then copied on. The
  // play area is redrawn whole (its sky covers it); the strips beside it stay clear.
  if (fit_picture(frame_, *this, QImage::Format_ARGB32_Premultiplied)) frame_.fill(Qt::transparent);
  {
    QPainter p(&frame_);
    game::paint_play_area(p, model, size());
  }
  const game::Frame f = _frame();
  const QRect area = QRectF(f.ox, f.oy, game::W * f.s, game::H * f.s).toAlignedRect();
  blit_region(this, frame_, e->region() & area & rect());
}

void GameView::mouseMoveEvent(QMouseEvent* e) {
  const game::Frame f = _frame();
  model.point((e->position().x() - f.ox) / f.s);
  if (model.running) return;
  const bool on = _in_button(e->position());
  // Repaints only when the pointer enters or leaves the button, not on each move.
  if (on == model.hover) return;
  model.hover = on;
  setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void GameView::mousePressEvent(QMouseEvent* e) {
  if (!model.running && e->button() == Qt::LeftButton && _in_button(e->position())) emit play_clicked();
}

void GameView::keyPressEvent(QKeyEvent* e) {
  // The model has first claim on a key; what neither it nor the start test takes goes to QWidget.
  if (model.press_key(e->key())) return;
  if (model.starts_play(e->key())) {
    emit play_clicked();
    return;
  }
  QWidget::keyPressEvent(e);
}

void GameView::keyReleaseEvent(QKeyEvent* e) {
  model.release_key(e->key());
}

}  // namespace korvane
