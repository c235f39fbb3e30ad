/*
 * Menus and color choices go through a replaceable hook; while it is unset, Qt's own modal menu or
 * dialog runs.
 */
#include "ui/kit/modal.h"

#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <utility>

namespace korvane {

namespace {
MenuRunner& menu_runner() {
  // Built on first use, so static initializers elsewhere can already set it.
  static MenuRunner r;
  return r;
}
ColorPicker& color_picker() {
  static ColorPicker r;
  return r;
}
}  // namespace

MenuRunner set_menu_runner(MenuRunner runner) {
  // The previous runner goes back to the caller, who can restore it later.
  return std::exchange(menu_runner(), std::move(runner));
}
ColorPicker set_color_picker(ColorPicker picker) {
  return std::exchange(color_picker(), std::move(picker));
}

QAction* run_menu(QMenu& menu, const QPoint& global_pos) {
  return menu_runner() ? menu_runner()(menu, global_pos) : menu.exec(global_pos);
}

QColor pick_color(const QColor& initial, QWidget* parent, const QString& title) {
  if (color_picker()) return color_picker()(initial, parent, title);
  // Cancelling gives an invalid QColor, not `initial`.
  return QColorDialog::getColor(initial, parent, title);
}

}  // namespace korvane
