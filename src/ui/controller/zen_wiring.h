#pragma once

// The zen garden window opened over the controller: its settings, music, theme and journal.

class QWidget;

namespace korvane {

class KorvaneApp;

void open_zen_garden(KorvaneApp& app, QWidget* parent);

}  // namespace korvane
