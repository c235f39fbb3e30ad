#pragma once

// The sections of the tools popup and their order, written once: each line of a window names it
// by the key its wiring unit registered it under (services.h, add_window).

#include <string>
#include <vector>

#include "ui/kit/tools_menu.h"

namespace korvane {

class KorvaneApp;

// The popup's lines as of now: each window's line takes the text its registration gives today; a
// key that no registered window gives a menu line to is left out.
std::vector<ToolsMenuItem> tools_menu_items(KorvaneApp& app);

// Every key the table places, in the order the popup shows them.
std::vector<std::string> tools_menu_keys();

}  // namespace korvane
