#pragma once

// The zen garden window opened over the controller: its settings, music, theme and journal.

class QWidget;

namespace korvane {

struct ControllerServices;

class KorvaneApp;

void open_zen_garden(KorvaneApp& app, QWidget* parent);

// Fills the services slots of the zen garden.
void wire_zen(ControllerServices& s);

}  // namespace korvane
