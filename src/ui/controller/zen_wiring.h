#pragma once

// The zen garden window opened over the controller: its settings, music, theme and journal.

namespace korvane {

struct ControllerServices;

// Registers the garden's window under "jardin".
void wire_zen(ControllerServices& s);

}  // namespace korvane
