#pragma once

// How the editor's popup menus, small dialogs and the colour chooser are run. By default they are
// shown modally; tests install runners that look at them and answer without blocking.

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>

#include "ui/kit/dialogs.h"

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace korvane {

// A menu runner answers the action chosen, or none.
using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
using ColorPicker = std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;

// Dialogs run through run_modal of the dialogs kit. Each installs a runner (empty: the real modal one) and
// returns the previous one.
MenuRunner set_menu_runner(MenuRunner runner);
ColorPicker set_color_picker(ColorPicker picker);

QAction* run_menu(QMenu& menu, const QPoint& global_pos);
QColor pick_color(const QColor& initial, QWidget* parent, const QString& title);

}  // namespace korvane
