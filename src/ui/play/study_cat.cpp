/*
 * Runs the animated cat as a loop between a timer and the painter. Each tick moves `motion` one
 * step and asks for a repaint, and paintEvent then draws `look` in the pose `motion` holds, at
 * scale `k`. Grades, cues and left clicks change only `motion`, so their effect shows at the next
 * tick. Showing and hiding the widget start and stop the timer, which is why the hide entry of the
 * menu needs no timer call of its own.
 */
#include "ui/play/study_cat.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "art/cat/study_paint.h"
#include "core/companion/companion.h"
#include "core/state/state.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/widgets.h"

namespace korvane {

StudyCat::StudyCat(AppState& state, const pet::PetLook& lk, QWidget* parent, study::Uniform rnd)
    : QWidget(parent), look(lk), _rnd(std::move(rnd)), state_(state) {
  setFixedSize(study::W, study::H);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  // Plain text: a name never turns into mark-up in the tooltip.
  setToolTip(
      QStringLiteral("<p style='white-space:pre'>%1</p>")
          .arg(QString(name() +
                       QStringLiteral(" révise avec vous · clic\u00a0: caresser · clic droit\u00a0: options"))
                   .toHtmlEscaped()));
  timer = new QTimer(this);
  timer->setInterval(study::FPS_MS);
  connect(timer, &QTimer::timeout, this, &StudyCat::_step);
}

QString StudyCat::name() const {
  return look ? QString::fromStdString(look->name) : QString();
}

void StudyCat::wake() {
  motion.wake();
}

void StudyCat::react(srs::Grade grade) {
  motion.react(grade, _rnd);
}

void StudyCat::react(study::Cue cue) {
  motion.react(cue, _rnd);
}

void StudyCat::set_look(const pet::PetLook& lk) {
  look = lk;
  update();
}

// A change under 0.01 counts as none, which spares a new layout. At k = 1.0 a request for 3.0 is
// clamped to 2.5 and gives true; a second request for 3.0 then gives false.
bool StudyCat::set_scale(double value) {
  value = std::clamp(value, 0.8, 2.5);
  if (std::abs(value - k) < 0.01) return false;
  k = value;
  setFixedSize(int(study::W * k), int(study::H * k));
  update();
  return true;
}

void StudyCat::_step() {
  motion.step(_rnd);
  update();
}

// The choice is recorded in the state before the widget hides. The message goes to the enclosing
// window, because this widget is no longer visible to carry it.
void StudyCat::_hide_me() {
  companion::set_study(state_, false, this);
  hide();
  toast(window(),
        name() + QStringLiteral(" ne viendra plus réviser avec vous · réactivable dans ☰ → 🐱 Mon chat"),
        3500);
}

void StudyCat::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    motion.stroke(_rnd);
  } else if (event->button() == Qt::RightButton) {
    QMenu menu(this);
    // Qt menus read a single & as a shortcut mark, so each one in the name is doubled to show as
    // itself.
    QAction* hide_action =
        menu.addAction(QStringLiteral("🙈  Masquer ") + QString(name()).replace('&', QStringLiteral("&&")) +
                       QStringLiteral(" pendant les révisions"));
    const QPoint at = event->globalPosition().toPoint();
    QAction* chosen = run_menu ? run_menu(menu, at) : menu.exec(at);
    // A menu closed without a choice gives null, which never equals the entry, so nothing is
    // hidden.
    if (chosen == hide_action) _hide_me();
  }
}

void StudyCat::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer->start(study::FPS_MS);
}

// Only the timer calls motion.step, so the animation stands still while hidden and goes on from
// the same state when shown again.
void StudyCat::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer->stop();
}

void StudyCat::paintEvent(QPaintEvent* event) {
  // Without a look, or with one whose stage is empty, nothing is painted and the widget stays
  // transparent.
  if (!look || look->stage.empty()) return;
  fit_picture(frame_, *this, QImage::Format_ARGB32_Premultiplied);
  const QRegion region = event->region() & rect();
  if (region.isEmpty()) return;
  // The whole frame is drawn afresh, unclipped, so that its fills go straight into the picture;
  // only the exposed part is copied onto the widget.
  frame_.fill(Qt::transparent);
  {
    QPainter p(&frame_);
    study::paint_study_cat(p, look, motion, k, font());
  }
  blit_region(this, frame_, region);
}

}  // namespace korvane
