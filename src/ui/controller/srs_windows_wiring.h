#pragma once

// The windows around a review session, plugged into the controller: their host answered by the
// controller's state, theme, main window, music, confetti, badges and mini-game.

#include "ui/srs_windows/srs_host.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// A host over the controller; its entries hold the controller itself, which outlives every window.
SrsWindowsHost srs_windows_host(KorvaneApp& app);

// Fills the services slots of the windows around the sessions: ahead, settings, regularity and statistics.
void wire_srs_windows(ControllerServices& s);

}  // namespace korvane
