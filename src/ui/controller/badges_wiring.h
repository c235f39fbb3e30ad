#pragma once

// The badge widgets and windows plugged into the controller: their host answered by the
// controller's state, theme, main window and music.

#include "ui/play/badges.h"

namespace korvane {

class KorvaneApp;

// The one host over the controller, kept for the whole run: it outlives every window and strip.
BadgesHost& badges_host(KorvaneApp& app);

}  // namespace korvane
