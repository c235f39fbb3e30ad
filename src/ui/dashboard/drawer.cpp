#include "ui/dashboard/drawer.h"

#include <QResizeEvent>
#include <algorithm>
#include <vector>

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

void Drawer::set_panel(QWidget* next) {
  QWidget* old = panel;
  panel = next;
  if (panel->parentWidget() != this) panel->setParent(this);
  if (grip) grip->setParent(panel);  // the grip rides on the panel, above everything in it
  delete old;
  // A widget given a parent joins the Tab order at the window's end: the panel's widgets go back
  // to where a panel present from the start has them, right after the drawer.
  QWidget* before = nullptr;
  for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) {
      before = w;
      break;
    }
  std::vector<QWidget*> block;
  for (QWidget* w = panel; w == panel || panel->isAncestorOf(w); w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) block.push_back(w);
  if (before)
    for (QWidget* w : block) {
      QWidget::setTabOrder(before, w);
      before = w;
    }
  _fit_panel();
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
