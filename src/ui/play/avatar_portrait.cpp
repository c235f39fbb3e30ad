#include "ui/play/avatar_portrait.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "art/avatar/character.h"
#include "core/play/avatar.h"
#include "core/play/avatar_looks.h"
#include "core/state/state.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/theme.h"

namespace korvane {

namespace {

// The look's poses with "salut" moved to the front.
std::vector<std::string> portrait_order(const Json& av) {
  std::vector<std::string> poses = avatar::poses_for(av);
  if (const auto it = std::find(poses.begin(), poses.end(), "salut"); it != poses.end())
    std::rotate(poses.begin(), it, it + 1);
  return poses;
}

}  // namespace

AvatarPortrait::AvatarPortrait(AppState& state, const Theme& theme, int size, QWidget* parent)
    : QWidget(parent), state_(state), theme_(theme) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Mon profil\u00a0: personnaliser mon avatar"));
  poses_ = new QTimer(this);
  connect(poses_, &QTimer::timeout, this, &AvatarPortrait::next_pose);
  poses_->start(3000);
  refresh();
}

void AvatarPortrait::refresh() {
  // The page refreshes after every review and dialog; the poses drawn stay while the look is the
  // same, as each costs a decode of the character's whole picture.
  Json av = avatar::data(state_.config);
  if (av != av_) {
    av_ = std::move(av);
    order_ = portrait_order(av_);
    pictures_.clear();
  }
  update();
}

std::string AvatarPortrait::current_pose() const {
  return order_.empty() ? std::string() : order_[size_t(k_) % order_.size()];
}

void AvatarPortrait::next_pose() {
  if (!isVisible()) return;
  if (order_.size() > 1) {
    ++k_;
    update();
  }
}

void AvatarPortrait::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

void AvatarPortrait::paintEvent(QPaintEvent* event) {
  // The bust is made of hundreds of shapes and the page's background animates behind it: it is
  // drawn once per pose as a picture, which each repaint only copies.
  const double dpr = devicePixelRatioF();
  const QString accent = theme_.role("accent");
  const QString drawn_for =
      accent + QChar(0x1F) + QString::number(width()) + QChar(0x1F) + QString::number(dpr);
  if (drawn_for != pictures_for_) {
    pictures_.clear();
    pictures_for_ = drawn_for;
  }
  const std::string pose = current_pose();
  auto [it, fresh] = pictures_.try_emplace(pose);
  if (fresh) {
    QPixmap pix(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))));
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    const QRectF disc(1, 1, s - 2, s - 2);
    avatar::draw_portrait_once(p, av_, disc, QColor(theme_.tint(accent, 0.18)), pose);
    p.setPen(QPen(QColor(accent), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    p.end();
    it->second = std::move(pix);
  }
  QPainter p(this);
  draw_in_bands(p, event->region(), QPointF(0, 0), it->second);
}

}  // namespace korvane
