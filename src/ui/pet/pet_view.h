#pragma once

// The large animated cat of the pet window: it breathes, blinks, purrs with hearts when stroked,
// eats from its bowl and sparkles when it grows wild. It only shows the look it is handed and never
// reads the pet record. Its 33 ms timer runs from construction until the owner stops it or the
// view dies.

#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/play/pet.h"
#include "core/play/pet_motion.h"

namespace korvane {

class PetView : public QWidget {
  Q_OBJECT

 public:
  explicit PetView(std::optional<pet::PetLook> look, int size = 230, QWidget* parent = nullptr,
                   double zoom = 1.0, pet_view::Uniform rnd = {});

  void set_look(std::optional<pet::PetLook> look);
  const std::optional<pet::PetLook>& look() const { return look_; }
  double zoom() const { return zoom_; }

  void pet_it();
  void feed_anim();
  void transform_anim();
  // One tick of the animation; the timer calls it.
  void step();

  pet_view::Motion& motion() { return m_; }
  const pet_view::Motion& motion() const { return m_; }
  QTimer* timer() const { return timer_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  std::optional<pet::PetLook> look_;
  double zoom_;
  pet_view::Motion m_;
  pet_view::Uniform rnd_;
  QTimer* timer_;
};

}  // namespace korvane
