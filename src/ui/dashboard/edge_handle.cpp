/*
 * Two thin widgets at the sidebar's edge: a strip that asks the page to bring the sidebar in, and
 * a gradient that makes a floating sidebar look raised. The strip reads the pinned state and the
 * theme from the page at each paint. The shade watches the sidebar through an event filter, so a
 * move, a resize or a restacking ends in follow(), which sets its geometry, visibility and
 * stacking together.
 */
#include "ui/dashboard/edge_handle.h"

#include <QColor>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include "ui/dashboard/dashboard_page_host.h"
#include "ui/kit/theme.h"

namespace korvane {

SideHandle::SideHandle(DashboardPageHost& dash_, QWidget* parent) : QWidget(parent), dash(dash_) {
  setCursor(Qt::PointingHandCursor);
}

void SideHandle::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  dash.reveal_sidebar();
}

void SideHandle::mousePressEvent(QMouseEvent*) {
  dash.reveal_sidebar();
}

void SideHandle::paintEvent(QPaintEvent*) {
  if (dash.pinned()) return;
  const Theme& theme = dash.theme();
  const double w = width();
  const double h = height();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(blend(theme.role("bg_panel"), theme.role("accent"), 0.35)));
  // In a strip 14 wide and 400 high the bar starts at x 4, y 164 and ends at y 236; the arrow's
  // box begins 4 below, at 240.
  p.drawRoundedRect(QRectF(w / 2 - 3, h / 2 - 36, 6, 72), 3, 3);
  p.setPen(QColor(theme.role("accent")));
  p.setFont(korvane::font(13, "bold"));
  p.drawText(QRectF(0, h / 2 + 36 + 4, w, 18), Qt::AlignCenter, QStringLiteral("\u203A"));
}

SideShadow::SideShadow(QWidget* sidebar, QWidget* page) : QWidget(page), sidebar_(sidebar) {
  setObjectName("SidebarShadow");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  sidebar_->installEventFilter(this);
  hide();
}

void SideShadow::set_floating(bool on) {
  floating_ = on;
  follow();
}

void SideShadow::follow() {
  const QRect r = sidebar_->geometry();
  // QRect::right() is the last pixel inside: a sidebar at x 0, 260 wide, gives 259, and the shade
  // starts at 260.
  setGeometry(r.right() + 1, r.top(), WIDTH, r.height());
  // Out of the page, the sidebar leaves no shade on its edge.
  const bool shown = floating_ && r.right() >= 0;
  setVisible(shown);
  if (shown) raise();
}

bool SideShadow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (watched == sidebar_ && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::ZOrderChange))
    follow();
  // False lets the sidebar still handle the event itself.
  return false;
}

void SideShadow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient shade(0, 0, width(), 0);
  shade.setColorAt(0, QColor(0, 0, 0, 80));
  shade.setColorAt(0.35, QColor(0, 0, 0, 30));
  shade.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(rect(), shade);
}

}  // namespace korvane
