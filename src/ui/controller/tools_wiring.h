#pragma once

// The controller's side of the tool windows, the corner bar and the floating stopwatch.

#include <memory>

namespace korvane {

class KorvaneApp;
class ToolsHost;
struct ControllerServices;

// What the tool units see of the controller; shared by every bar and window that keeps it.
std::shared_ptr<ToolsHost> tools_host(KorvaneApp& app);

// Fills the services slots of the tool windows with the real units.
void plug_tools(ControllerServices& services);

}  // namespace korvane
