/*
 * Draws the small bars that resize by dragging and turns mouse movement into rows or pixels. A
 * press records the pointer and the starting size in drag_start, each move works out a new size
 * from that start, and the release stores the result. The bar under the table changes the row
 * count; the one under the panel does so too while the heights are linked, and otherwise sets the
 * panel's own height.
 */
#include "ui/dashboard/grips.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

#include "core/config/settings.h"
#include "core/dashboard/constants.h"
#include "ui/dashboard/dashboard_page_host.h"
#include "ui/dashboard/drawer.h"
#include "ui/kit/theme.h"

namespace korvane {

// ---- the shared bar

GripBar::GripBar(DashboardPageHost& dash_, QWidget* parent, const QString& tooltip)
    : QWidget(parent), dash(dash_) {
  setFixedSize(W, H);
  setCursor(Qt::SizeVerCursor);
  setToolTip(tooltip);
}

void GripBar::place() {
  const QWidget* host = parentWidget();
  if (!host) return;
  // Centred, with one pixel left under the bar. No layout places it, so this has to be called
  // again when the parent changes size.
  move((host->width() - W) / 2, host->height() - H - 1);
  raise();
}

void GripBar::enterEvent(QEnterEvent* event) {
  _hover = true;
  update();
  QWidget::enterEvent(event);
}

void GripBar::leaveEvent(QEvent* event) {
  _hover = false;
  update();
  QWidget::leaveEvent(event);
}

void GripBar::paintEvent(QPaintEvent*) {
  const bool strong = _hover || drag_start.has_value();
  QColor color(dash.theme().role(strong ? "accent" : "fg_muted"));
  color.setAlpha(strong ? 230 : 110);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(QRectF((W - 46) / 2.0, (H - 5) / 2.0, 46, 5), 2.5, 2.5);
}

// ---- under the card table

TableGrip::TableGrip(DashboardPageHost& dash_, QWidget* card)
    : GripBar(dash_, card, QStringLiteral("Tirer pour voir plus ou moins de fiches")) {}

void TableGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Screen coordinates, because the bar moves with the edge it drags and a local position would
  // shift under the pointer.
  drag_start = Start{event->globalPosition().y(), dash.table_rows()};
}

void TableGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_start) return;
  const int rows = dashboard::dragged_rows(event->globalPosition().y() - drag_start->y, dash.row_h(),
                                           drag_start->value, dash.max_table_rows());
  // _shown is empty at the first move, so the first count is applied even when equal to the
  // starting one.
  if (rows == _shown) return;
  _shown = rows;
  dash.apply_table_rows(rows);
}

void TableGrip::mouseReleaseEvent(QMouseEvent*) {
  if (!drag_start) return;
  drag_start.reset();
  // Only a drag that applied a count is stored, even one back on the count it started from.
  if (_shown) {
    settings::TABLE_ROWS.write(dash.config(), *_shown);
    dash.save_config();
  }
  _shown.reset();
}

// ---- under the "Nouvelle fiche" panel

FormGrip::FormGrip(DashboardPageHost& dash_, Drawer* drawer_)
    : GripBar(
          dash_, drawer_->panel,
          QStringLiteral("Tirer pour réduire ou agrandir le panneau\n(double-clic\u00a0: toute la hauteur)")),
      drawer(drawer_) {}

void FormGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  drag_start = Start{event->globalPosition().y(), drawer->panel->height()};
}

void FormGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_start) return;
  const int h = dashboard::dragged_height(event->globalPosition().y() - drag_start->y, drag_start->value);
  // Every movement is passed on: the drawer ignores an unchanged height, the page unchanged rows.
  if (dash.panel_synced()) {
    dash.drag_table_to(h);
  } else {
    // Within 6 pixels of the full height the panel snaps to 0, the whole height: in a drawer of
    // 800, 794 gives 0 and 793 stays 793.
    drawer->set_panel_height(h >= drawer->height() - 6 ? 0 : h);
  }
}

void FormGrip::mouseReleaseEvent(QMouseEvent*) {
  if (!drag_start) return;
  drag_start.reset();
  _save();
}

// The second press arrives here and not in mousePressEvent, so drag_start is empty and the release
// that follows saves nothing more.
void FormGrip::mouseDoubleClickEvent(QMouseEvent*) {
  if (dash.panel_synced()) {
    dash.drag_table_to(1000000);  // taller than any screen: as many rows as fit
  } else {
    drawer->set_panel_height(0);
  }
  _save();
}

void FormGrip::_save() {
  if (dash.panel_synced()) {
    dash.save_table_rows();
    return;
  }
  settings::FORM_HEIGHT.write(dash.config(), drawer->panel_h);
  dash.save_config();
}

}  // namespace korvane
