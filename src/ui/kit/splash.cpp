/*
 * Paints the start-up window: a transparent pixmap with the logo centred at its top, and a bar
 * drawn over its bottom strip at each repaint. The constructor fixes the logical size from which
 * both bar rectangles are computed, and set_progress widens the filled part.
 */
#include "ui/kit/splash.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

QPixmap splash_pixmap(const QPixmap& logo, QSize& logical) {
  const double dpr = logo.devicePixelRatio();
  const double lw = logo.width() / dpr, lh = logo.height() / dpr;
  const int w = static_cast<int>(std::floor(std::max(lw, 150.0)));
  const int h = static_cast<int>(std::floor(lh + 26));
  logical = QSize(w, h);
  // Sized in device pixels, while the painting below uses logical ones: a 400 by 200 logo at ratio
  // 2 gives a logical 200 by 126, hence 400 by 252 here.
  QPixmap pm(static_cast<int>(w * dpr), static_cast<int>(h * dpr));
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  if (!logo.isNull()) {
    QPainter p(&pm);
    p.drawPixmap(QRectF((w - lw) / 2, 0, lw, lh), logo, QRectF(logo.rect()));
  }
  return pm;
}

}  // namespace

Splash::Splash(const QPixmap& logo) {
  setPixmap(splash_pixmap(logo, size_));
}

QRectF Splash::track_rect() const {
  return QRectF(15, size_.height() - 9, size_.width() - 30, 5);
}

QRectF Splash::fill_rect() const {
  QRectF track = track_rect();
  return QRectF(track.left(), track.top(), std::max(5.0, track.width() * progress_), 5);
}

void Splash::set_progress(double value) {
  double next = std::max(std::min(value, 1.0), progress_);
  // The tiny tolerance lets a step of 0.01 that rounding left slightly short still count.
  if (next - progress_ >= 0.01 - 1e-12) {
    progress_ = next;
    repaint();
  }
}

void Splash::drawContents(QPainter* p) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(148, 163, 184, 90));
  const QRectF track = track_rect();
  p->drawRoundedRect(track, 2.5, 2.5);
  if (progress_ > 0) {
    QLinearGradient g(track.left(), 0, track.right(), 0);
    g.setColorAt(0, QColor("#0EA5E9"));
    g.setColorAt(1, QColor("#6366F1"));
    p->setBrush(g);
    p->drawRoundedRect(fill_rect(), 2.5, 2.5);
  }
}

Splash* make_splash(const QPixmap& logo) {
  return new Splash(logo);
}

}  // namespace korvane
