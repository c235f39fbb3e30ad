#pragma once

// The badge widgets and windows plugged into the controller: their host answered by the
// controller's state, theme, main window and music.

#include "ui/play/badges.h"

namespace korvane {

class KorvaneApp;

// A host over the controller, which outlives every window and strip.
BadgesHost badges_host(KorvaneApp& app);

}  // namespace korvane
