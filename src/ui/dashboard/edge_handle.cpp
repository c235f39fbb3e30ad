#include "ui/dashboard/edge_handle.h"

#include <QColor>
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
  p.drawRoundedRect(QRectF(w / 2 - 3, h / 2 - 36, 6, 72), 3, 3);
  p.setPen(QColor(theme.role("accent")));
  p.setFont(korvane::font(13, "bold"));
  p.drawText(QRectF(0, h / 2 + 36 + 4, w, 18), Qt::AlignCenter, QStringLiteral("\u203A"));
}

}  // namespace korvane
