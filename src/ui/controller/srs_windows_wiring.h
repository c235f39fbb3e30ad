#pragma once

// The windows around a review session, plugged into the controller: their host answered by the
// controller's state, theme, main window, music, confetti, badges and mini-game.

#include "ui/srs_windows/srs_host.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// The one host over the controller, kept for the whole run: it outlives every window and the
// offers they leave behind.
SrsWindowsHost& srs_windows_host(KorvaneApp& app);

// Fills the services slots of the windows around the sessions: ahead, settings, regularity and statistics.
void wire_srs_windows(ControllerServices& s);

}  // namespace korvane
