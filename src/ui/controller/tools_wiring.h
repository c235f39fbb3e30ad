#pragma once

// The controller behind the "Menu & outils" popup of the home page and the dashboard.

#include <memory>

#include "ui/kit/tools_menu.h"

namespace korvane {

class KorvaneApp;

std::unique_ptr<ToolsHost> make_tools_host(KorvaneApp& app);

}  // namespace korvane
