#pragma once

// The cat game's window opened over the controller: its state, theme, music, badges and skies.

#include "ui/game/game_window.h"

class QWidget;

namespace korvane {

class KorvaneApp;

// A host over the controller, which outlives the window.
GameHost game_host(KorvaneApp& app);

void open_game(KorvaneApp& app, QWidget* parent);

}  // namespace korvane
