#pragma once

// The floating companion as the controller sees her: its attributes and the main window given to
// the companion unit.

#include "ui/companion/life.h"

class QDialog;

namespace korvane {

struct ControllerServices;

class KorvaneApp;

chibi::Home chibi_home(KorvaneApp& app);
void chibi_tick(KorvaneApp& app);
void chibi_pause_main(KorvaneApp& app, bool paused);
void chibi_after_review(KorvaneApp& app, QDialog* win);

// Fills the services slots of the floating companion: her ticks and her pauses around a review.
void wire_companion(ControllerServices& s);

}  // namespace korvane
