#pragma once

// The cat game's stored record under "minijeu": games in reserve (tokens) earned by reviewing,
// the best score, the day the croquette of the day was claimed, and the games started.

#include <string>

#include "core/storage/fiche.h"

class QObject;

namespace korvane {
class AppState;
}

namespace korvane::minijeu {

inline constexpr int PER_TOKEN = 30;
inline constexpr int MAX_TOKENS = 3;
inline constexpr int CROQ_SCORE = 50;
inline constexpr int GOLD = 200;
inline constexpr double DURATION = 60.0;
inline constexpr int LIVES = 3;
inline constexpr int FPS_MS = 33;
inline constexpr int KEY_SPEED = 473;
inline constexpr const char* MUSIC = "jeu_chat";

// The stored record, or an empty one (not stored) when "minijeu" is no map.
const Json& data(const AppState& state);
void _put(AppState& state, Json record, QObject* parent = nullptr, bool save = true);
// Games in reserve, 0 to MAX_TOKENS.
int tokens(const AppState& state);
int best(const AppState& state);
// Rated cards still needed for the next game, 1 to PER_TOKEN.
int fiches_to_next(const AppState& state);
// The pet feature is out and a cat is adopted.
bool unlocked(const AppState& state);
bool can_play(const AppState& state);
// One rated card; true when it earned a game. Changes memory only: the badges' rating hook saves
// the configuration later in the same grading step.
bool on_rating(AppState& state);
// All due cards of the day done: one more game unless MAX_TOKENS are held; saves when added.
bool give_token(AppState& state, QObject* parent = nullptr);
// A game begins: one token spent; saves when spent.
bool start(AppState& state, QObject* parent = nullptr);

struct GameOutcome {
  bool record = false;
  int croq = 0;
  bool badge = false;
  bool full = false;
  bool operator==(const GameOutcome&) const = default;
};
// A game ended with `score`: the personal record, the croquette of the day, the gold badge.
GameOutcome finish(AppState& state, int score, QObject* parent = nullptr);

}  // namespace korvane::minijeu
