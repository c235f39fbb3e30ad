/*
 * Animates the cat widget: a timer calls step(), which advances the motion state and schedules a
 * repaint, and paintEvent() draws the current look in that motion. Strokes, meals and
 * transformations go to the same motion state.
 */
#include "ui/pet/pet_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "art/cat/pet_scene.h"

namespace korvane {

// An empty rnd is replaced by the system source, so the motion always has a generator to call.
PetView::PetView(std::optional<pet::PetLook> look, int size, QWidget* parent, double zoom,
                 pet_view::Uniform rnd)
    : QWidget(parent),
      look_(std::move(look)),
      zoom_(zoom),
      rnd_(rnd ? std::move(rnd) : study::system_uniform()),
      timer_(new QTimer(this)) {
  setFixedSize(size, pet_view::view_height(size));
  connect(timer_, &QTimer::timeout, this, &PetView::step);
  timer_->start(pet_view::TICK_MS);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Caresser"));
}

void PetView::set_look(std::optional<pet::PetLook> look) {
  look_ = std::move(look);
  update();
}

void PetView::pet_it() {
  m_.pet_it(rnd_, width(), height());
}
void PetView::feed_anim() {
  m_.feed_anim();
}
void PetView::transform_anim() {
  m_.transform_anim();
}

void PetView::step() {
  m_.step(look_, rnd_, width(), height());
  update();
}

void PetView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pet_it();
}

void PetView::paintEvent(QPaintEvent*) {
  // Without a look nothing is painted, though the timer keeps ticking.
  if (!look_) return;
  QPainter p(this);
  pet_view::paint_scene(p, look_, m_, width(), height(), zoom_);
}

}  // namespace korvane
