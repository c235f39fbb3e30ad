#pragma once

// Stand-in for the mini-game unit, until it lands: its game tokens as the review windows earn
// them. The record lives in the configuration under "minijeu".

class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::minijeu {

inline constexpr int MAX_TOKENS = 3;
inline constexpr int PER_TOKEN = 30;

int tokens(const AppState& state);
// The game is open to the student (the pet is released and adopted) and a game is in reserve.
bool can_play(const AppState& state);
// One more token unless MAX_TOKENS are held; saves. True when a token was granted.
bool give_token(AppState& state, QWidget* parent);
// Counts one graded card; every PER_TOKEN earns a game while fewer than MAX_TOKENS are held.
// Stores without saving; true when a game was just earned.
bool on_rating(AppState& state);

}  // namespace korvane::minijeu
