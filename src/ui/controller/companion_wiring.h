#pragma once

// The floating companion as the controller sees her: its attributes and the main window given to
// the companion unit.

#include "ui/companion/life.h"

class QDialog;

namespace korvane {

class KorvaneApp;

chibi::Home chibi_home(KorvaneApp& app);
void chibi_tick(KorvaneApp& app);
void chibi_pause_main(KorvaneApp& app, bool paused);
void chibi_after_review(KorvaneApp& app, QDialog* win);

}  // namespace korvane
