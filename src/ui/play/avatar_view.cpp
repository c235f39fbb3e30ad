/*
 * Draws a character that cycles through its poses, with an optional animated cat over it. One
 * timer drives step(), which advances t_ for the cat and clock_ and k_ for the pose cycle;
 * paintEvent() turns these into a picture and changes none of them.
 */
#include "ui/play/avatar_view.h"

#include <QPainter>
#include <algorithm>

#include "art/avatar/character.h"
#include "art/cat/cat.h"
#include "core/play/avatar_looks.h"

namespace korvane {

AvatarView::AvatarView(const Json& av, std::optional<pet::PetLook> pet_look, int w, int h, const QString& bg,
                       QWidget* parent)
    : QWidget(parent), av_(av), pet_look_(std::move(pet_look)), bg_(bg) {
  setFixedSize(w, h);
  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &AvatarView::step);
  timer->start(40);
}

// t_ is left running, so the cat's movement does not jump when the record changes.
void AvatarView::set_record(const nlohmann::json& av) {
  av_ = av;
  k_ = 0;
  clock_ = 0.0;
  update();
}

// At clock_ 2.775 this gives (2.775 - 2.6) / 0.35 = 0.5, an even mix of two poses.
double AvatarView::fade() const {
  if (avatar::poses_for(av_).size() <= 1) return 0.0;
  return std::max(0.0, (clock_ - HOLD) / FADE);
}

void AvatarView::step() {
  t_ += TICK;
  const int n = static_cast<int>(avatar::poses_for(av_).size());
  if (n > 1) {
    clock_ += TICK;
    if (clock_ >= HOLD + FADE) {
      clock_ = 0.0;
      k_ = (k_ + 1) % n;
    }
    // A held pose needs no repaint; the test below 0.05 catches the ticks just after the wrap,
    // which draw the new pose at full opacity.
    if (clock_ >= HOLD || clock_ < 0.05) update();
  }
  if (pet_look_) update();
}

void AvatarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  p.setPen(Qt::NoPen);
  p.setBrush(bg_);
  p.drawRoundedRect(QRectF(0, 0, w, h), 18, 18);
  // A look without poses has nothing to show but its card.
  const std::vector<std::string> poses = avatar::poses_for(av_);
  if (!poses.empty()) {
    const int n = static_cast<int>(poses.size());
    const QRectF box(14, 10, w - 28, h - 16);
    const double f = fade();
    p.setOpacity(1.0 - f);
    avatar::draw_full_cached(p, av_, box, poses[k_ % n]);
    if (f > 0) {
      p.setOpacity(f);
      avatar::draw_full_cached(p, av_, box, poses[(k_ + 1) % n]);
    }
    p.setOpacity(1.0);
  }
  if (pet_look_) {
    p.save();
    p.translate(w - 34, h - 4);
    p.scale(0.42, 0.42);
    pet::draw_pet(p, *pet_look_, t_);
    p.restore();
  }
}

}  // namespace korvane
