#pragma once

// The animated sky without its widget: the moving things as plain records, the theme's colours,
// one random generator seeded with 7, and every step that moves them by a fixed time step. The
// widget feeds it its size, the pointer and the clicks, and paints from its public records; the
// painting routines read the same records. Positions of clouds, leaves, birds and cats are
// fractions of the width (and of the height for clouds, leaves and birds); hearts and the ball's
// "y" are pixels. GUI thread only.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "art/sky/paint_hills.h"
#include "art/sky/shadows.h"
#include "core/play/pet.h"
#include "core/random/mt19937.h"

namespace korvane::sky {

inline constexpr double SPEED = 0.5;
inline constexpr double CAT_SCALE = 1.3;
inline constexpr double MEDINA_CAT_FRAMED = 0.55;
inline constexpr double VISIT_X = 0.905;
inline constexpr double VISIT_STAY = 40.0;
inline constexpr int PERIOD_MS = 66;         // behind a page
inline constexpr int FRAMED_PERIOD_MS = 50;  // in a frame of its own
inline constexpr double JUMP = 0.6;          // seconds of a hop
inline constexpr int COVER_CORNER = 16;      // corner squares of a card left in the repaint region

struct Cloud {
  double x, y, s, v;
};
// A cloud's "x" (a fraction of the width w) moved to the nearest whole device pixel at the pixel
// ratio dpr: its sprite is laid on whole pixels, so the sky draws it and repaints it from there.
double cloud_x_on_pixels(double x, double w, double dpr);
struct Leaf {
  double x, y, vx, vy, rot, vr, s, ph;
  int col;
};
struct Bird {
  double x, y, v, s, ph, f;
};
struct Heart {
  double x, y, vx, life;
};
struct Ball {
  double x, y, vx, vy, rot, life;
  int bats;
};
struct Walker {
  double x = 0.2;
  int dir = 1;
  double face = 1.0;
  double v = 1.0;
  double pause = 0.0;
  double step = 0.0;
  double jump = 0.0;
  double turn_wait = 0.0;
  double sad = 0.0;  // absent until the ball first rolls away: 0 reads the same
};
struct Sitter {
  double x = 0.83;
  double blink = 0.0;
  double next_blink = 2.5;
  double jump = 0.0;
};
struct VisitorState {
  pet::PetLook look;
  std::string text;
  double t = 0.0;
  double jump = JUMP;
  double blink = 0.0;
  double next_blink = 1.8;
  double x = VISIT_X;
};
// The lag watch's record; "last" none after a pause.
struct LagRecord {
  std::optional<double> last;
  std::optional<double> born;
  double start = 0.0;
  double total = 0.0;
  int n = 0;
  std::optional<int> bad;
};
struct Gaze {
  double x = 0.0, y = 0.0;
};

// The colours of one sky, chosen once from its theme.
struct SkyColors {
  QColor top, bottom, cloud;
  std::array<QColor, 3> hill_cols;
  std::vector<QColor> leaf_cols;
  QColor mountain_col, snow_col, bird_col;
  std::array<QColor, 2> cat_cols;  // walking cat's coat; sitting cat's coat without a look
  QColor eye_col;
  QColor border, pill, text_col;  // the framed sky's border and caption
  // The town's colours: only in the two Medina themes.
  std::optional<QColor> city_col, city_shade, city_open, zellige;
};

enum class Cat { walker, sitter, visitor };
const char* cat_name(Cat cat);

// What a left press in the sky did, for the widget to finish (a toast, the pet window).
struct PressResult {
  std::optional<Cat> cat;            // the cat under the point, if any
  bool ball = false;                 // a ball of yarn was thrown
  std::optional<std::string> toast;  // the visitor's message to show again
  bool open_pet = false;             // the student's cat was clicked
};

class SkyScene {
 public:
  // theme: the palette's name; framed: the sky in a frame of its own (hill 1, six clouds, seven
  // leaves), false for the sky laid behind a page.
  explicit SkyScene(const std::string& theme, bool framed = false);

  // ---- read by the scene at every use; the widget fills them
  std::function<bool()> eco_source;        // economy mode ("sky_mode" "eco"); empty: off
  std::function<bool()> lag_asked_source;  // "sky_lag_asked"; empty: false
  std::function<void()> offer_eco;         // asks once for economy mode; empty: none to ask

  // ---- size of the sky in pixels (at least 1 each)
  void set_size(double w, double h);
  double width() const { return w_; }
  double height() const { return h_; }

  // ---- construction state
  bool framed() const { return framed_; }
  bool dark = false;
  std::optional<std::string> medina;
  std::optional<std::string> prestige;
  double cat_scale = CAT_SCALE;
  SkyColors colors;
  std::vector<Cloud> clouds;
  std::vector<Leaf> leaves;
  int birds = 1;
  Mt19937 rnd{7};
  double t = 0.0;
  std::vector<Bird> flock;
  double flock_wait = 0.0;
  Walker walker;
  Sitter sitter;
  std::optional<QPointF> mouse;
  Gaze gaze_walker, gaze_sitter;
  std::vector<Heart> hearts;
  std::optional<Ball> ball;
  std::optional<pet::PetLook> pet;
  std::optional<VisitorState> visitor;
  std::vector<QRect> last_rects;
  std::optional<bool> was_eco;
  LagRecord lag;

  // ---- draws of the shared generator
  double uniform(double a, double b);
  double random();
  Leaf new_leaf(bool first = false);
  static std::vector<Bird> new_flock(Mt19937& rnd, int n = 0);

  // ---- economy, cats present, walking ground
  bool eco() const;
  std::vector<Cat> cats() const;
  bool has(Cat cat) const;
  int walk_hill() const { return framed_ ? 1 : 2; }
  std::pair<double, double> walk_range() const;

  // ---- positions and hit test
  QPointF cat_pos(Cat which, double w, double h) const;
  QPointF cat_pos(Cat which) const { return cat_pos(which, w_, h_); }
  std::optional<Cat> cat_at(QPointF pos) const;
  Gaze look(double x, double y) const;
  bool curious(double w, double dt);

  // ---- steps
  // The frame's motion after the window test: economy switch, time, sky, cats, visit, hearts.
  // True when the whole sky must be repainted.
  bool advance(double dt);
  void watch_lag(double now, double step);
  void step_sky(double dt, double slow, double w);
  void step_walker(double dt, double w);
  void step_ball(double dt, double w);
  void step_visitor(double dt);
  double visit_alpha() const;
  // A new visit: false when one runs or there is no student's cat to sit beside.
  bool start_visit(const pet::PetLook& look, const std::string& text);
  // The student's cat's look; forgets the repaint rectangles.
  void set_pet(std::optional<pet::PetLook> look);

  // ---- clicks; running false: the frame timer is stopped, so nothing that must move is made
  PressResult press_at(QPointF pos, bool running = true);

  // ---- repaint
  // What may move, clouds first, each cloud where it is drawn at the pixel ratio dpr; the cats'
  // boxes last unless with_cats is false.
  std::vector<QRect> moving_rects(double w, double h, double dpr = 1.0, bool with_cats = true) const;
  // The union of rects and last_rects less the inside of each card (rectangles in sky
  // coordinates), keeping the cards' corner squares; last_rects becomes rects. Rects that lead
  // both lists with the clouds' places are left out where a cloud stands where it stood: a
  // cloud moves by less than a pixel in most frames and is drawn on whole pixels.
  // dpr: the pixel ratio the clouds are drawn at. also: rectangles of this frame alone, not kept
  // in last_rects (what of the cats changed).
  QRegion frame_region(const std::vector<QRect>& rects, const std::vector<QRect>& cards, double dpr = 1.0,
                       const std::vector<QRect>& also = {});

 private:
  void add_hearts(Cat which, int count);
  // The device column of each cloud when last_rects was taken; empty when it led with none.
  std::vector<long long> last_cloud_px_;
  // The rims of the clouds by (size factor in thousandths, ratio, shift), from CloudSprites::fringe.
  std::map<std::tuple<long long, double, int>, std::vector<QRect>> fringes_;
  bool framed_ = false;
  double w_ = 1.0, h_ = 1.0;
};

}  // namespace korvane::sky
