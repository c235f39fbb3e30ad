#pragma once

// The cat game's window opened over the controller: its state, theme, music, badges and skies.

#include "ui/game/game_window.h"

class QWidget;

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// The one host over the controller, kept for the whole run: it outlives the window.
GameHost& game_host(KorvaneApp& app);

void open_game(KorvaneApp& app, QWidget* parent);

// Fills the services slots of the cat game.
void wire_game(ControllerServices& s);

}  // namespace korvane
