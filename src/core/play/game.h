#pragma once

// The cat game's play area as a model: a logical scene of 760 × 420 units where the student's cat
// walks along the bottom and catches what falls from the sky (leaves, golden croquettes, stars and
// rain drops) for one minute of game time. It holds the whole state of one game and advances it one
// frame at a time; it never touches the configuration or a file. The clock and the random source
// are handed in, so that a test steps a game by hand and draws known numbers.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/play/pet.h"
#include "core/random/mt19937.h"
#include "core/test_seam.h"

namespace korvane::game {

inline constexpr int W = 760;
inline constexpr int H = 420;
// The band of heights, and the distance from the cat, inside which a falling object is caught
// (edges included).
inline constexpr double CATCH_TOP = H - 112;
inline constexpr double CATCH_BOTTOM = H - 30;
inline constexpr double CATCH_HALF = 44;
// The cat's centre never leaves these bounds.
inline constexpr double CAT_MIN = 34.0;
inline constexpr double CAT_MAX = W - 34.0;
// The longest time step of one frame: after a stall the game clock moves on by this much only.
inline constexpr double MAX_DT = 0.05;

struct Rect {
  double x, y, w, h;
  constexpr double right() const { return x + w; }
  constexpr double bottom() const { return y + h; }
  // Edges included.
  constexpr bool contains(double px, double py) const {
    return px >= x && px <= right() && py >= y && py <= bottom();
  }
};
// The panel shown between games, and its start button.
inline constexpr Rect PANEL{W / 2.0 - 280, H / 2.0 - 120, 560, 190};
inline constexpr Rect BTN{W / 2.0 - 95, PANEL.bottom() - 66, 190, 46};

inline constexpr std::array<const char*, 3> LEAF_COLS{"#E08A2E", "#F2A93B", "#8BC34A"};

struct CloudRecord {
  double x, y, s, v;
};

struct FallingObject {
  std::string k;  // "leaf", "croq", "star" or "drop"
  double x = 0, y = 0, v = 0, rot = 0, vr = 0, sway = 0;
  int col = 0;
};

struct PopRecord {
  double x, y;
  std::string t;
  double life;
};

struct HeartRecord {
  double x, y, vx, life;
};

// The uniform scale and the offsets that fit the logical area, centred, into a widget.
struct Frame {
  double s, ox, oy;
};
Frame frame(double width, double height);

// One game's state. Field names follow the play area's own vocabulary: `left` is the game time
// still to play, `rain` the drops caught, `spawn` the time to the next object.
class Game {
 public:
  // The look is the cat's, drawn as delighted whatever its mood. A null clock reads the program's.
  Game(pet::PetLook look, ClockRef clock, uint32_t seed);

  // Called at the end of every frame that runs to completion.
  std::function<void()> on_changed;
  // Called once the game has ended, with the final score.
  std::function<void(int)> on_over;

  pet::PetLook look;
  std::vector<CloudRecord> clouds;
  std::string message;  // "fin" once a game has ended
  std::string button;   // label of the start button between games; empty: none
  bool hover = false;   // the pointer is over the shown button
  double cat = W / 2.0;
  std::vector<FallingObject> objs;
  std::vector<PopRecord> pops;
  std::vector<HeartRecord> hearts;
  int score = 0;
  double left = 0;
  int rain = 0;
  int mult = 1;
  double mult_left = 0;
  double spawn = 0;
  double t = 0;
  double purr = 0;
  std::set<int> keys;
  bool running = false;
  std::string lock_text;    // drawn instead of the button when there is none
  std::string message_sub;  // drawn under the final score

  // Back to the start of a game; clouds, texts, hover and the running flag's timer are the caller's.
  void reset();
  // A new game from now on.
  void play();
  // Stops stepping; nothing is announced.
  void stop();

  // One frame.
  void step();

  // The pointer at that logical x: the cat follows it within its bounds.
  void point(double x);
  // Whether a logical point lies on the shown button (never when there is none).
  bool in_button(double x, double y) const;
  // A pressed key: true when it is one of the movement keys, which are remembered.
  bool press_key(int key);
  void release_key(int key);
  // Whether this key asks for a game now (a button is shown and no game runs).
  bool starts_play(int key) const;

  Mt19937& rnd() { return _rnd; }

 private:
  friend struct korvane::TestSeam<Game>;

  void _spawn(double speed);
  void _catch(const FallingObject& o);
  void _end();
  double now() const;

  std::optional<double> _last;
  ClockRef clock_;
  Mt19937 _rnd;
};

}  // namespace korvane::game
