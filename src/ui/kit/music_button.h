#pragma once

// The small music switch that the home page and the dashboard both carry in their corner bar:
// one look for both, so that the two pages always show the music the same way.

class QPushButton;

namespace korvane {

class Theme;

// Face, tooltip and style of the switch for the music being on or cut.
void show_music_state(QPushButton* button, const Theme& theme, bool on);

}  // namespace korvane
