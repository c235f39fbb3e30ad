#pragma once

// The student's cat seated on a cushion in the corner of the review card, reading its book: it
// looks up at the answer, purrs and sends hearts on good grades, nods on hard ones, tilts its head
// on a miss and falls asleep when nothing happens. A left click strokes it; a right click offers to
// hide it for reviews. Its 40 ms timer runs only while it is shown.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/play/pet.h"
#include "core/play/study_motion.h"

class QAction;
class QMenu;
class QTimer;

namespace korvane {

class AppState;

class StudyCat : public QWidget {
  Q_OBJECT
 public:
  // Every random draw of the widget comes from `rnd`.
  StudyCat(AppState& state, const pet::PetLook& look, QWidget* parent = nullptr,
           study::Uniform rnd = study::system_uniform());

  void wake();
  void react(srs::Grade grade);
  void react(study::Cue cue);
  void set_look(const pet::PetLook& look);
  // Clamped to [0.8, 2.5]; true when the widget's size changed.
  bool set_scale(double k);

  std::optional<pet::PetLook> look;
  double k = 1.0;
  study::Motion motion;
  QTimer* timer = nullptr;
  // Runs the hide menu at a screen position and gives the chosen entry; the real menu by default.
  std::function<QAction*(QMenu&, const QPoint&)> run_menu;

  // The cat's name as plain text.
  QString name() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // One animation step of FPS_MS.
  void _step();
  void _hide_me();

  study::Uniform _rnd;
  AppState& state_;
  // Every frame is painted whole into this picture, unclipped, so that its fills go straight into
  // its pixels, then copied onto the widget. Kept to spare an allocation per frame.
  QImage frame_;
};

}  // namespace korvane
