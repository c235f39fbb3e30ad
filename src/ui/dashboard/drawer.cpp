#include "ui/dashboard/drawer.h"

#include <QResizeEvent>
#include <algorithm>

#include "core/dashboard/constants.h"
#include "ui/dashboard/grips.h"

namespace korvane {

Drawer::Drawer(QWidget* panel_, int width, int panel_h_)
    : QWidget(nullptr), panel(panel_), full(width), panel_h(std::max(0, panel_h_)) {
  panel->setParent(this);
  setMinimumWidth(0);
  setMaximumWidth(0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  hide();
}

QSize Drawer::sizeHint() const {
  return {full, panel->sizeHint().height()};
}

void Drawer::set_panel_height(int h, bool clamp) {
  h = dashboard::asked_panel_height(h, height(), clamp);
  if (h == panel_h) return;
  panel_h = h;
  _fit_panel();
}

void Drawer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fit_panel();
}

void Drawer::_fit_panel() {
  // One geometry call: during a slide only the drawer's width changes, so the form inside is
  // never laid out again.
  panel->setGeometry(0, 0, full, dashboard::fitted_panel_height(panel_h, height()));
  if (grip) grip->place();
}

}  // namespace korvane
