#pragma once

// The controller's side of the tools: the "Menu & outils" popup of the home page and the
// dashboard, and the tool windows, the corner bar and the floating stopwatch.

#include <memory>

#include "ui/kit/tools_menu.h"

namespace korvane {

class KorvaneApp;
class ToolWindowsHost;
struct ControllerServices;

// What the popup sees of the controller.
std::unique_ptr<ToolsHost> make_tools_host(KorvaneApp& app);

// What the tool units see of the controller; shared by every bar and window that keeps it.
std::shared_ptr<ToolWindowsHost> tool_windows_host(KorvaneApp& app);

// Fills the services slots of the tool windows with the real units.
void wire_tools(ControllerServices& services);

}  // namespace korvane
