#pragma once

// The tiered module picker menu: folders and modules level by level, each module with sub-modules
// as a submenu, and optionally the naming of a new module or sub-module. Used wherever the student
// says in which module something goes.

#include <QMenu>
#include <functional>
#include <string>

#include "core/state/picker_tree.h"

namespace korvane {

class AppState;

using ChooseModule = std::function<void(const std::string&)>;

// Builds the menu (parented to `anchor`) without showing it; the caller owns it.
QMenu* build_module_menu(AppState& st, QWidget* anchor, ChooseModule choose, const picker::Options& opt = {},
                         const std::string& new_name = {});

// Builds the menu, shows it under `anchor` and returns once it has closed.
void pick_module_menu(AppState& st, QWidget* anchor, const std::string& current, ChooseModule choose,
                      picker::Options opt = {}, const std::string& new_name = {});
// The same, shown at the global point `at` (where the student clicked).
void pick_module_menu_at(AppState& st, QWidget* anchor, const QPoint& at, ChooseModule choose,
                         picker::Options opt = {});

// A text for a menu entry: "&" doubled, so that no letter becomes a shortcut.
QString menu_text(const std::string& text);

}  // namespace korvane
