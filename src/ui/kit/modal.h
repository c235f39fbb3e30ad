#pragma once

// How the editor's popup menus, small dialogs and the colour chooser are run. By default they are
// shown modally; tests install runners that look at them and answer without blocking.

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>

class QDialog;
class QMenu;
class QWidget;

namespace korvane {

using MenuRunner = std::function<void(QMenu& menu, const QPoint& global_pos)>;
using DialogRunner = std::function<int(QDialog& dialog)>;
using ColorPicker = std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;

// Each installs a runner (empty: the real modal one) and returns the previous one.
MenuRunner set_menu_runner(MenuRunner runner);
DialogRunner set_dialog_runner(DialogRunner runner);
ColorPicker set_color_picker(ColorPicker picker);

void run_menu(QMenu& menu, const QPoint& global_pos);
int run_dialog(QDialog& dialog);
QColor pick_color(const QColor& initial, QWidget* parent, const QString& title);

}  // namespace korvane
