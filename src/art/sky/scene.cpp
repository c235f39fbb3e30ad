/*
 * Moves the clouds, leaves, birds, cats, hearts and ball of the sky, decides what a press hits,
 * and works out which pixels a frame must repaint. The constructor picks the colours, then
 * scatters the clouds and leaves from the seeded generator. After that advance() carries the
 * motion: it ages the hops before it moves the walker, turns the eyes towards the new positions,
 * then ages the visit and the hearts. For a partial repaint, the list from moving_rects() goes to
 * frame_region(), which compares it by index with last_rects, so both lists must keep the same
 * order with the clouds in front.
 */
#include "art/sky/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/sky/clouds.h"
#include "art/sky/paint_cats.h"
#include "core/theme/palettes.h"

namespace korvane::sky {

namespace {

constexpr double PI = std::numbers::pi;
// Pixels added round a cat's box when a press is tested; unlike the box, they do not shrink with
// cat_scale.
constexpr double HIT_MARGIN = 4.0;

std::optional<std::string> text_of(const Json& palette, const char* key) {
  if (!palette.contains(key) || !palette.at(key).is_string()) return std::nullopt;
  return palette.at(key).get<std::string>();
}

// A key that is missing or not a string gives an invalid QColor, not black or an error.
QColor role(const Json& palette, const char* key) {
  const std::optional<std::string> c = text_of(palette, key);
  return c ? QColor(QString::fromStdString(*c)) : QColor();
}

std::vector<QColor> colours(std::initializer_list<const char*> names) {
  std::vector<QColor> out;
  for (const char* n : names) out.emplace_back(n);
  return out;
}

// The sky's colours for a palette, base values first, then the three kinds of theme that
// replace some of them.
SkyColors colours_for(const Json& palette, bool dark, const std::optional<std::string>& prestige,
                      const std::optional<std::string>& medina) {
  SkyColors c;
  const std::string panel = text_of(palette, "bg_panel").value_or("#FFFFFF");
  // Without an accent the panel is blended with itself. The city colours stay empty unless one of
  // the two Medina branches below sets them.
  const std::string accent = text_of(palette, "accent").value_or(panel);
  c.top = QColor(QString::fromStdString(blend(panel, accent, dark ? 0.3 : 0.2)));
  c.bottom = QColor(QString::fromStdString(panel));
  c.border = role(palette, "border");
  c.pill = c.bottom;
  c.pill.setAlpha(190);
  c.text_col = role(palette, "fg_muted");
  if (dark) {
    c.cloud = QColor(203, 213, 225, 70);
    c.hill_cols = {QColor("#22384A"), QColor("#1B2F3F"), QColor("#142433")};
    c.leaf_cols = colours({"#5E8A68", "#7D9B6A", "#9C8452"});
    c.mountain_col = QColor("#1D3245");
    c.snow_col = QColor(143, 163, 184, 150);
    c.bird_col = QColor(203, 213, 225, 170);
    c.cat_cols = {QColor("#0B1621"), QColor("#0B1621")};
    c.eye_col = QColor("#FACC15");
  } else {
    c.cloud = QColor(255, 255, 255, 235);
    c.hill_cols = {QColor("#B9DFB0"), QColor("#8FCB86"), QColor("#5FAE5E")};
    c.leaf_cols = colours({"#4CAF50", "#8BC34A", "#F2A93B", "#E07B39"});
    c.mountain_col = QColor("#A9C2D6");
    c.snow_col = QColor("#F5F8FB");
    c.bird_col = QColor("#3F4C5C");
    c.cat_cols = {QColor("#E8913A"), QColor("#34343F")};
    c.eye_col = QColor("#2F7D32");
  }
  if (prestige == "blanc") {
    c.hill_cols = {QColor("#EADDB4"), QColor("#DCC68C"), QColor("#C9AD66")};
    c.leaf_cols = colours({"#C9A54E", "#E0B84F", "#B3121F", "#8BC34A"});
  }
  // These branches run after the prestige one, so their hills and leaves win if a palette carries
  // both keys. An empty optional compares unequal to the text.
  if (medina == "clair") {
    c.top = QColor("#BFDDF2");
    c.hill_cols = {QColor("#CFE3BC"), QColor("#AACD92"), QColor("#82B26F")};
    c.leaf_cols = colours({"#82B26F", "#AACD92", "#F5F0E1", "#E6A23C"});
    c.city_col = QColor("#FBF8F1");
    c.city_shade = QColor("#E4E8EC");
    c.city_open = QColor("#2F6E99");
    c.zellige = QColor("#1F8A70");
  } else if (medina == "nuit") {
    c.top = QColor("#0E2A44");
    c.cloud = QColor(203, 213, 225, 45);
    c.hill_cols = {QColor("#123044"), QColor("#0E2536"), QColor("#0A1A28")};
    c.leaf_cols = colours({"#4E7D6A", "#B7832F", "#6E8B7A"});
    c.city_col = QColor("#16324A");
    c.city_shade = QColor("#112A3F");
    c.city_open = QColor("#F2C46D");
    c.zellige = QColor("#2DD4BF");
  }
  return c;
}

// Covers the share k of the remaining distance, so the gaze slows as it nears its target. A k
// above 1 would overshoot; advance() caps it.
void ease(Gaze& g, Gaze target, double k) {
  g.x += (target.x - g.x) * k;
  g.y += (target.y - g.y) * k;
}

}  // namespace

const char* cat_name(Cat cat) {
  switch (cat) {
    case Cat::walker:
      return "walker";
    case Cat::sitter:
      return "sitter";
    case Cat::visitor:
      return "visitor";
  }
  return "";
}

// ---------------------------------------------------------------- construction

SkyScene::SkyScene(const std::string& theme, bool framed) : framed_(framed) {
  const std::string name = PALETTES().contains(theme) ? theme : std::string(DEFAULT_THEME);
  const Json& palette = PALETTES()[name];
  dark = DARK_THEMES().count(name) > 0;
  prestige = text_of(palette, "prestige");
  medina = text_of(palette, "medina");
  // The presence of the key is enough to shrink the cats, whatever its text: 1.3 * 0.7 gives 0.91
  // behind a page, and a further 0.55 gives about 0.5 in a frame.
  if (medina) cat_scale = CAT_SCALE * 0.7 * (framed_ ? MEDINA_CAT_FRAMED : 1.0);
  colors = colours_for(palette, dark, prestige, medina);

  const int n_clouds = framed_ ? 6 : 7;
  // Clouds, leaves and flock share one generator, so changing the order or number of these draws
  // changes everything drawn after them.
  for (int i = 0; i < n_clouds; ++i) {
    Cloud c{};
    c.x = uniform(0, 1);
    c.y = uniform(0.12, 0.62);
    c.s = uniform(0.6, 1.25);
    c.v = uniform(9, 26);
    clouds.push_back(c);
  }
  // Small clouds come first. The order then holds for the life of the scene, since step_sky()
  // wraps a cloud in place, and frame_region() relies on it to match a cloud with its last column.
  std::stable_sort(clouds.begin(), clouds.end(), [](const Cloud& a, const Cloud& b) { return a.s < b.s; });
  const int n_leaves = framed_ ? 7 : 2;
  // The colours must be set by now, because new_leaf() draws an index into leaf_cols.
  for (int i = 0; i < n_leaves; ++i) leaves.push_back(new_leaf(true));
  birds = 1;
  if (!dark) flock = new_flock(rnd, birds);
  // Both starting points lie inside the matching walk_range().
  walker.x = framed_ ? 0.55 : 0.2;
}

void SkyScene::set_size(double w, double h) {
  // The floor of 1 keeps the steps from dividing by a zero width before the first layout.
  w_ = std::max(1.0, w);
  h_ = std::max(1.0, h);
}

// ---------------------------------------------------------------- draws

double SkyScene::uniform(double a, double b) {
  return rnd.uniform(a, b);
}

double SkyScene::random() {
  return rnd.real();
}

Leaf SkyScene::new_leaf(bool first) {
  Leaf l{};
  // The first leaves are spread over the whole width; later ones start just outside the left edge
  // and drift in, as vx is positive.
  l.x = first ? uniform(0, 1) : uniform(-0.12, -0.03);
  l.y = uniform(0.15, 0.7);
  l.vx = uniform(0.035, 0.08);
  l.vy = uniform(-0.004, 0.012);
  l.rot = uniform(0, 360);
  l.vr = uniform(-90, 90);
  l.s = uniform(5, 9);
  l.ph = uniform(0, 6.28);
  l.col = static_cast<int>(rnd.integer(0, static_cast<int64_t>(colors.leaf_cols.size()) - 1));
  return l;
}

std::vector<Bird> SkyScene::new_flock(Mt19937& rnd, int n) {
  if (n <= 0) n = static_cast<int>(rnd.integer(3, 6));
  const double y0 = rnd.uniform(0.12, 0.38);
  const double v = rnd.uniform(0.045, 0.07);
  std::vector<Bird> out;
  out.reserve(static_cast<size_t>(n));
  // Builds a V behind the first bird. Bird 0 has rank 0, birds 1 and 2 rank 1 on opposite sides;
  // bird 3 has rank 2, so it starts at x = -0.04 - 0.07 = -0.11 and y0 - 0.09.
  for (int i = 0; i < n; ++i) {
    const int rank = (i + 1) / 2;
    const int side = i % 2 ? -1 : 1;
    Bird b{};
    b.x = -0.04 - rank * 0.035;
    b.y = y0 + side * rank * 0.045;
    // Speeds stay within 3 percent of the flock's own, so the V loosens only slightly on its way
    // across.
    b.v = v * rnd.uniform(0.97, 1.03);
    b.s = rnd.uniform(4.5, 6.5);
    b.ph = rnd.uniform(0, 6.28);
    b.f = rnd.uniform(7, 9.5);
    out.push_back(b);
  }
  return out;
}

// ---------------------------------------------------------------- mode and cats

bool SkyScene::eco() const {
  return eco_source && eco_source();
}

// The visitor is left out, so callers that need it must ask for it separately.
std::vector<Cat> SkyScene::cats() const {
  if (eco()) return {Cat::sitter};
  return {Cat::walker, Cat::sitter};
}

bool SkyScene::has(Cat cat) const {
  // Economy mode removes the walker but not a visitor, whose visit runs on.
  if (cat == Cat::visitor) return visitor.has_value();
  return cat == Cat::sitter || !eco();
}

std::pair<double, double> SkyScene::walk_range() const {
  return framed_ ? std::pair{0.38, 0.92} : std::pair{0.08, 0.34};
}

// ---------------------------------------------------------------- positions

QPointF SkyScene::cat_pos(Cat which, double w, double h) const {
  // Gives the point of the cat's feet in pixels. The sitter's values are the default, so asking
  // for the visitor when there is none gives the sitter's place.
  double rx = sitter.x, jump = sitter.jump;
  int hill = 2;
  if (which == Cat::walker) {
    rx = walker.x;
    jump = walker.jump;
    hill = walk_hill();
  } else if (which == Cat::visitor && visitor) {
    rx = visitor->x;
    jump = visitor->jump;
  }
  const double x = rx * w;
  // jump counts down from 0.6 to 0, which traces half a sine wave: no lift at either end and 16
  // pixels at 0.3.
  const double lift = jump > 0 ? 16.0 * std::sin(PI * jump / JUMP) : 0.0;
  return {x, hill_y(hill, x, w, h) + 1.0 - lift};
}

std::optional<Cat> SkyScene::cat_at(QPointF pos) const {
  struct Box {
    Cat which;
    double half, tall;
  };
  // Half width and height above the feet, before scaling. The order settles overlaps: the walker
  // is found first. At scale 1.3 its box reaches 16 * 1.3 + 4 = 24.8 pixels to each side.
  static constexpr std::array<Box, 3> BOXES{
      {{Cat::walker, 16, 24}, {Cat::sitter, 11, 31}, {Cat::visitor, 11, 31}}};
  const double s = cat_scale;
  for (const Box& b : BOXES) {
    if (!has(b.which)) continue;
    const QPointF f = cat_pos(b.which, w_, h_);
    const double half = b.half * s + HIT_MARGIN;
    if (f.x() - half <= pos.x() && pos.x() <= f.x() + half && f.y() - b.tall * s - HIT_MARGIN <= pos.y() &&
        pos.y() <= f.y() + HIT_MARGIN)
      return b.which;
  }
  return std::nullopt;
}

Gaze SkyScene::look(double x, double y) const {
  double tx = 0, ty = 0;
  // The ball takes precedence over the pointer. Its x is a fraction and needs the width; its y is
  // already in pixels.
  if (ball) {
    tx = ball->x * w_;
    ty = ball->y;
  } else if (mouse) {
    tx = mouse->x();
    ty = mouse->y();
  } else {
    return {};
  }
  const double dx = tx - x, dy = ty - y;
  double d = std::hypot(dx, dy);
  if (d == 0) d = 1.0;
  // The gaze has full length up to 260 pixels away and weakens with the square root beyond: at
  // 1040 pixels it is sqrt(0.25) = 0.5.
  const double f = std::sqrt(std::min(1.0, 260.0 / std::max(d, 1.0)));
  return {dx / d * f, dy / d * f};
}

bool SkyScene::curious(double w, double dt) {
  if (!mouse) {
    walker.turn_wait = 0.0;
    return false;
  }
  const QPointF f = cat_pos(Cat::walker, w, h_);
  const double mx = mouse->x() - f.x(), my = mouse->y() - f.y();
  // The pointer holds the cat's interest within 120 pixels sideways and 100 up or down. Leaving
  // that box also forgets the time spent waiting to turn.
  if (!(std::abs(mx) < 120 && std::abs(my) < 100)) {
    walker.turn_wait = 0.0;
    return false;
  }
  // A negative product means the pointer is behind the cat. The 14 pixel dead zone and the 0.8
  // second wait keep it from flipping while the pointer hovers about its middle.
  if (mx * walker.dir < -14)
    walker.turn_wait += dt;
  else
    walker.turn_wait = 0.0;
  if (walker.turn_wait > 0.8) {
    walker.dir = -walker.dir;
    walker.turn_wait = 0.0;
  }
  return true;
}

// ---------------------------------------------------------------- steps

bool SkyScene::advance(double dt) {
  bool full = false;
  const bool e = eco();
  // was_eco starts empty, so the first call also lands here and asks for a full repaint. The old
  // rectangles are dropped because the clouds enter or leave the front of the list.
  if (was_eco != e) {
    was_eco = e;
    last_rects.clear();
    if (e) {
      ball.reset();
      flock.clear();
    }
    full = true;
  }
  t += dt;
  // Clouds and leaves run on time slowed by SPEED, birds on real time.
  if (!e) step_sky(dt, dt * SPEED, w_);
  walker.jump = std::max(0.0, walker.jump - dt);
  sitter.jump = std::max(0.0, sitter.jump - dt);
  if (!e) step_walker(dt, w_);

  // At a 50 ms step the eyes cover 0.175 of the way. The cap makes a step longer than about 0.29 s
  // land on the target.
  const double k = std::min(1.0, dt * 3.5);
  for (Cat which : cats()) {
    const QPointF f = cat_pos(which, w_, h_);
    Gaze target = look(f.x(), f.y() - 16.0 * cat_scale);
    // A sulking walker looks down and a little ahead, whatever the ball or pointer does; y grows
    // downwards.
    if (which == Cat::walker && walker.sad > 0) target = {walker.dir * 0.35, 0.9};
    ease(which == Cat::walker ? gaze_walker : gaze_sitter, target, k);
  }

  sitter.next_blink -= dt;
  if (sitter.next_blink <= 0) {
    sitter.blink = 0.16;
    sitter.next_blink = uniform(2.5, 6);
  }
  sitter.blink = std::max(0.0, sitter.blink - dt);

  // Noted before step_visitor(), which may end the visit; the frame in which it ends needs a full
  // repaint to clear the cat away.
  const bool visiting = visitor.has_value();
  step_visitor(dt);
  if (visiting && !visitor) full = true;

  for (Heart& h : hearts) {
    h.y -= 26.0 * dt;
    h.x += h.vx * dt;
    h.life -= dt;
  }
  std::erase_if(hearts, [](const Heart& h) { return h.life <= 0; });
  return full;
}

void SkyScene::watch_lag(double now, double step) {
  if (eco() || (lag_asked_source && lag_asked_source())) {
    // With no last time, the next measured frame opens a fresh window, so the time spent paused is
    // not counted as lag.
    lag.last.reset();
    return;
  }
  const std::optional<double> last = lag.last;
  lag.last = now;
  if (!lag.born) lag.born = now;
  if (!last) {
    lag.start = now;
    lag.total = 0.0;
    lag.n = 0;
    return;
  }
  // One long stall counts as at most four steps, so a single hiccup cannot spoil a window by
  // itself.
  lag.total += std::min(now - *last, 4 * step);
  lag.n += 1;
  if (now - lag.start < 4) return;
  // Mean frame interval over the wanted one. With a step of 0.05, 40 frames in 4 seconds average
  // 0.1, a ratio of 2, which makes the window bad.
  const double ratio = (lag.total / std::max(1, lag.n)) / step;
  // Counts bad windows in a row; a good one sets it back to 0.
  lag.bad = ratio > 1.5 ? lag.bad.value_or(0) + 1 : 0;
  lag.start = now;
  lag.total = 0.0;
  lag.n = 0;
  // Three bad windows take about 12 seconds, so a sky that lags from its first frame gets the
  // offer only after the fourth, at about 16. born survives pauses.
  if (*lag.bad >= 3 && now - *lag.born > 15) {
    lag.bad = 0;
    if (offer_eco) offer_eco();
  }
}

void SkyScene::step_sky(double dt, double slow, double w) {
  for (Cloud& c : clouds) {
    // The speed is in pixels per second, so dividing by the width keeps it the same in a wide sky.
    // It grows with s: larger clouds pass smaller ones.
    c.x += c.v * c.s * slow / w;
    if (c.x > 1.15) c.x = -0.25;
  }
  for (Leaf& l : leaves) {
    l.x += l.vx * slow;
    l.y += (l.vy + 0.03 * std::sin(t * 1.7 * SPEED + l.ph)) * slow;
    l.rot += l.vr * slow;
    // The leaf is replaced in its own slot, so the number of leaves stays constant.
    if (l.x > 1.08 || l.y > 0.95 || l.y < 0.02) l = new_leaf();
  }
  if (!flock.empty()) {
    bool gone = true;
    for (Bird& b : flock) {
      b.x += b.v * dt;
      b.y += 0.004 * std::sin(t * 0.9 + b.ph) * dt;
      // The flock is kept until its last bird is past the right edge; then the sky stays empty for
      // 5 to 14 seconds.
      gone = gone && b.x > 1.06;
    }
    if (gone) {
      flock.clear();
      flock_wait = uniform(5, 14);
    }
  } else if (!dark) {
    flock_wait -= dt;
    if (flock_wait <= 0) flock = new_flock(rnd, birds);
  }
}

void SkyScene::step_walker(double dt, double w) {
  // One state rules each step, in this order: chasing the ball, sulking, hopping or watching the
  // pointer, pausing, strolling. curious() is skipped during a hop, so its turn timer stands still
  // then.
  Walker& wk = walker;
  if (ball) {
    step_ball(dt, w);
  } else if (wk.sad > 0) {
    wk.sad -= dt;
    wk.v = std::max(0.0, wk.v - 3 * dt);
    if (wk.sad <= 0) wk.pause = 0.8;
  } else if (wk.jump > 0 || curious(w, dt)) {
    wk.v = std::max(0.0, wk.v - 2.5 * dt);
  } else if (wk.pause > 0) {
    wk.pause -= dt;
    wk.v = std::max(0.0, wk.v - 2.5 * dt);
  } else {
    wk.v = std::min(1.0, wk.v + 1.5 * dt);
    const auto [lo, hi] = walk_range();
    // The cat turns only when it is heading further out. A ball may have led it to 0.97, past the
    // framed limit of 0.92; once facing left it walks back without turning again at each step.
    if ((wk.x > hi && wk.dir > 0) || (wk.x < lo && wk.dir < 0)) {
      wk.dir = -wk.dir;
      wk.pause = uniform(2, 5);
    } else if (random() < 0.002) {
      wk.pause = uniform(1, 3);
    }
  }
  if (!ball) {
    // Movement follows face, not dir, so during a turn the cat slows, passes through zero and sets
    // off the other way.
    wk.x += wk.face * 11 * wk.v * dt / w;
    wk.step += 9 * wk.v * dt;
  }
  const double diff = wk.dir - wk.face;
  // face closes on dir by at most dt / 0.3, so a full turn from -1 to 1 takes 0.6 seconds.
  wk.face += std::clamp(diff, -dt / 0.3, dt / 0.3);
  if (std::abs(diff) > 0.3) wk.v = std::min(wk.v, 0.25);
}

void SkyScene::step_ball(double dt, double w) {
  if (!ball) return;
  Ball& b = *ball;
  Walker& wk = walker;
  const double h = h_;
  b.life -= dt;
  b.vy += 520 * dt;
  b.x += b.vx * dt / w;
  b.y += b.vy * dt;
  b.rot += b.vx * dt * 6;

  const double ground = hill_y(walk_hill(), b.x * w, w, h) - 4;
  // A landing faster than 90 pixels a second rebounds at 22 percent, so 200 becomes 44 upwards; a
  // slower one stops dead. Rolling then loses 3 percent of its speed per step.
  if (b.y >= ground) {
    b.y = ground;
    b.vy = std::abs(b.vy) > 90 ? -b.vy * 0.22 : 0.0;
    b.vx *= 0.97;
  }

  const bool with_sitter = has(Cat::sitter);
  const double sx = sitter.x * w;
  // The ball bounces off the sitter only while moving towards it, and is put 30 pixels away so
  // that it does not stick. The zeroed timer makes the sitter blink later in the same advance().
  if (with_sitter && std::abs(b.x * w - sx) < 30 && (b.vx > 0) == (sx > b.x * w)) {
    b.vx = -b.vx * 0.6;
    b.x = (b.x * w < sx ? sx - 30 : sx + 30) / w;
    sitter.next_blink = 0.0;
  }

  if (!(b.x > -0.03 && b.x < 1.03)) {
    wk.dir = b.x > 0.5 ? 1 : -1;
    // b refers into the optional, so nothing may touch it after the reset; hence the early return.
    ball.reset();
    wk.sad = uniform(3.5, 5.0);
    wk.v = 0.0;
    return;
  }

  const double cx = wk.x * w;
  const double gap = b.x * w - cx;
  if (std::abs(gap) > 14) {
    wk.dir = gap > 0 ? 1 : -1;
    const bool turning = std::abs(wk.dir - wk.face) > 0.3;
    wk.v = turning ? 0.2 : std::min(1.0, wk.v + dt * 2.0);
    // A chase runs at up to 38 pixels a second against 11 for a stroll, and stops short of the
    // sky's edges.
    const double nx = std::min(0.98, std::max(0.02, wk.x + wk.face * 38 * wk.v * dt / w));
    // The walker halts rather than come within 56 pixels of the sitter, but a step that takes it
    // further away is still allowed.
    if (with_sitter && std::abs(nx * w - sx) < 56 && std::abs(nx * w - sx) < std::abs(cx - sx)) {
      wk.v = 0.0;
    } else {
      wk.x = nx;
      wk.step += dt * 16 * wk.v;
    }
  } else if (b.y >= ground - 2 && b.bats > 0) {
    // Each bat sends the ball on in the direction the walker faces, so the chase starts again
    // until the three bats are used up.
    b.bats -= 1;
    wk.v = 0.0;
    b.vx = wk.dir * uniform(60, 110);
    b.vy = -uniform(50, 100);
  } else if (b.bats == 0 && std::abs(b.vx) < 8) {
    // A spent ball lying almost still vanishes within 1.2 seconds; the minimum never lengthens its
    // life.
    b.life = std::min(b.life, 1.2);
  }

  if (b.life <= 0) {
    ball.reset();
    wk.pause = 2.0;
  }
}

void SkyScene::step_visitor(double dt) {
  if (!visitor) return;
  VisitorState& v = *visitor;
  v.t += dt;
  v.jump = std::max(0.0, v.jump - dt);
  v.next_blink -= dt;
  if (v.next_blink <= 0) {
    v.blink = 0.16;
    v.next_blink = uniform(2.5, 6);
  }
  v.blink = std::max(0.0, v.blink - dt);
  // Slightly later than the moment visit_alpha() reaches 0, at VISIT_STAY + 2.7, so the cat has
  // faded out before it is removed.
  if (v.t > VISIT_STAY + 2.8) {
    visitor.reset();
    last_rects.clear();
  }
}

double SkyScene::visit_alpha() const {
  if (!visitor) return 0.0;
  const double tv = visitor->t;
  const double end = VISIT_STAY + 1.2;
  // Fades in over 1.2 seconds and out over 1.5 from 41.2 on: at 41.95 the value is (42.7 - 41.95)
  // / 1.5 = 0.5.
  return std::max(0.0, std::min({1.0, tv / 1.2, (end + 1.5 - tv) / 1.5}));
}

bool SkyScene::start_visit(const pet::PetLook& look, const std::string& text) {
  if (visitor || !pet) return false;
  // Must be set before cat_pos(), which would otherwise give the sitter's place. The default jump
  // makes the visitor arrive with a hop.
  visitor = VisitorState{.look = look, .text = text};
  const QPointF f = cat_pos(Cat::visitor, w_, h_);
  for (int i = 0; i < 5; ++i) {
    Heart h{};
    h.x = f.x() - 18 + uniform(-8, 8);
    h.y = f.y() - 30 * cat_scale + uniform(-4, 4);
    h.vx = uniform(-10, 10);
    h.life = uniform(1.1, 1.8);
    hearts.push_back(h);
  }
  last_rects.clear();
  return true;
}

void SkyScene::set_pet(std::optional<pet::PetLook> look) {
  pet = std::move(look);
  last_rects.clear();
}

// ---------------------------------------------------------------- clicks

void SkyScene::add_hearts(Cat which, int count) {
  const QPointF f = cat_pos(which, w_, h_);
  for (int i = 0; i < count; ++i) {
    Heart h{};
    if (which == Cat::visitor) {
      h.x = f.x() + uniform(-8, 8);
      h.y = f.y() - 30 * cat_scale;
      h.vx = uniform(-10, 10);
      h.life = uniform(1.0, 1.5);
    } else {
      h.x = f.x() + uniform(-10, 10);
      h.y = f.y() - 30 * cat_scale + uniform(-4, 4);
      h.vx = uniform(-10, 10);
      h.life = uniform(1.0, 1.6);
    }
    hearts.push_back(h);
  }
}

PressResult SkyScene::press_at(QPointF pos, bool running) {
  PressResult out;
  out.cat = cat_at(pos);
  if (out.cat == Cat::visitor) {
    // The visitor's hop restarts at each press, while the walker and the sitter finish the one
    // they are in.
    visitor->jump = JUMP;
    if (running) add_hearts(Cat::visitor, 3);
    if (!visitor->text.empty()) out.toast = visitor->text;
  } else if (out.cat) {
    if (*out.cat == Cat::walker) {
      if (walker.jump <= 0) walker.jump = JUMP;
      // Petting ends the sulk at once, without the short pause that follows when it runs out.
      walker.sad = 0.0;
    } else {
      if (sitter.jump <= 0) sitter.jump = JUMP;
      out.open_pet = true;
    }
    if (running) add_hearts(*out.cat, 4);
  } else if (has(Cat::walker) && running) {
    // A press on no cat throws a ball, replacing one already in play. It starts within the side
    // limits and no lower than 60 percent of the height, so it has room to fall.
    ball = Ball{.x = std::min(0.95, std::max(0.05, pos.x() / w_)),
                .y = std::min(pos.y(), h_ * 0.6),
                .vx = uniform(-80, 80),
                .vy = -uniform(30, 90),
                .rot = 0.0,
                .life = 14.0,
                .bats = 3};
    walker.sad = 0.0;
    out.ball = true;
  }
  return out;
}

// ---------------------------------------------------------------- repaint

namespace {

// The farthest a cloud goes in one frame, in device pixels, for its rim alone to be repainted.
constexpr long long MAX_FRINGE_SHIFT = 4;

}  // namespace

double cloud_x_on_pixels(double x, double w, double dpr) {
  const double px = std::max(1.0, w) * dpr;
  // With x = 0.5003, a width of 1000 and a ratio of 1.5, device column 750.45 rounds to 750 and
  // gives 0.5.
  return std::round(x * px) / px;
}

std::vector<QRect> SkyScene::moving_rects(double w, double h, double dpr, bool with_cats) const {
  std::vector<QRect> out;
  // The 4 leaves room for the ball and three cats.
  out.reserve(clouds.size() + leaves.size() + flock.size() + hearts.size() + 4);
  auto dot = [&out](double x, double y, double r) {
    out.push_back(QRectF(x - r, y - r, 2 * r, 2 * r).toAlignedRect());
  };
  if (!eco()) {
    for (const Cloud& c : clouds) {
      // The outline with its antialiased edge, and the sprite's own rounding to whole pixels.
      const QRectF shape = CloudSprites::outline_box(c.s).adjusted(-3, -3, 3, 3);
      out.push_back(shape.translated(cloud_x_on_pixels(c.x, w, dpr) * w, c.y * h).toAlignedRect());
    }
    for (const Leaf& l : leaves) dot(l.x * w, l.y * h, l.s + 3);
    for (const Bird& b : flock) dot(b.x * w, b.y * h, b.s + 3);
  }
  for (const Heart& ht : hearts) dot(ht.x, ht.y, 10);
  if (ball) dot(ball->x * w, ball->y, 16);
  if (!with_cats) return out;
  const auto box = [&](Cat which) {
    out.push_back(cat_box(cat_pos(which, w, h), cat_scale).toAlignedRect());
  };
  for (Cat which : cats()) box(which);
  if (visitor) box(Cat::visitor);
  return out;
}

namespace {

// The union of rs[lo, hi), merged pairwise: much cheaper than adding one rectangle at a time to
// an ever larger region.
QRegion union_of(const std::vector<QRect>& rs, size_t lo, size_t hi) {
  if (hi - lo == 1) return QRegion(rs[lo]);
  if (hi == lo) return {};
  const size_t mid = lo + (hi - lo) / 2;
  return union_of(rs, lo, mid).united(union_of(rs, mid, hi));
}

// A thing's rectangles of this frame and the last become the one holding both while they fill at
// least this share of it: a leaf that drifted a pixel is one rectangle, not three bands.
constexpr double MERGE_FILL = 0.75;

// Adds a and b to rs, as one rectangle when they fill enough of the one holding both.
void add_pair(std::vector<QRect>& rs, const QRect& a, const QRect& b) {
  const auto area = [](const QRect& r) { return long(r.width()) * r.height(); };
  const QRect both = a | b;
  // Compares the area covered with that of the joint box. A 20 by 20 square moved one pixel
  // diagonally covers 439 of 441 and merges; moved 20 pixels diagonally it covers 800 of 1600 and
  // stays two.
  if (double(area(a) + area(b) - area(a & b)) >= MERGE_FILL * double(area(both))) {
    rs.push_back(both);
    return;
  }
  rs.push_back(a);
  rs.push_back(b);
}

}  // namespace

QRegion SkyScene::frame_region(const std::vector<QRect>& rects, const std::vector<QRect>& cards, double dpr,
                               const std::vector<QRect>& also) {
  // A cloud stands still while it stays on its device column, which its rectangle in logical
  // pixels does not tell at a ratio above one.
  const size_t n_clouds = eco() ? 0 : clouds.size();
  std::vector<long long> cloud_px;
  // A list shorter than the clouds cannot lead with them; the columns then stay empty, which turns
  // the comparison off for this frame and the next.
  if (n_clouds <= rects.size())
    for (size_t i = 0; i < n_clouds; ++i)
      cloud_px.push_back(std::llround(cloud_x_on_pixels(clouds[i].x, w_, dpr) * w_ * dpr));
  const bool comparable = n_clouds > 0 && cloud_px.size() == n_clouds && last_cloud_px_.size() == n_clouds &&
                          n_clouds <= last_rects.size();
  // How far each cloud went, in device pixels: none, a few (only its rim changed), or unknown.
  const auto moved = [&](size_t i) -> std::optional<long long> {
    // Clouds drift only sideways, so a different top means the sky's height or the list changed
    // and the shift cannot be used.
    if (!comparable || i >= n_clouds || rects[i].top() != last_rects[i].top()) return std::nullopt;
    return cloud_px[i] - last_cloud_px_[i];
  };
  std::vector<QRect> all;
  all.reserve(rects.size() + last_rects.size());
  for (size_t i = 0; i < std::max(rects.size(), last_rects.size()); ++i) {
    const std::optional<long long> d = moved(i);
    if (d == 0) continue;
    // A cloud that wrapped to the left has a negative shift and falls through to the general case,
    // where its old and new places are both repainted.
    if (d && *d >= 1 && *d <= MAX_FRINGE_SHIFT) {
      const Cloud& c = clouds[i];
      const double sw = std::floor(2 * 110 * c.s * dpr), sh = std::floor(2 * 50 * c.s * dpr);
      // Where the frame laid its sprite, as SkyPainter lays it.
      const QPointF was(std::floor(double(last_cloud_px_[i]) - sw / 2), std::floor(c.y * h_ * dpr - sh / 2));
      // A cloud keeps its size, so the same few shifts recur and the rim is worked out once for
      // each.
      auto [it, fresh] = fringes_.try_emplace({std::llround(c.s * 1000), dpr, int(*d)});
      if (fresh) it->second = CloudSprites::fringe(c.s, dpr, int(*d));
      for (const QRect& r : it->second)
        all.push_back(QRectF((was + QPointF(r.topLeft())) / dpr, QSizeF(r.size()) / dpr).toAlignedRect());
      continue;
    }
    // Pairs go by index, so after a heart or leaf list changes, two different things may meet
    // here; both places are still covered.
    if (i < rects.size() && i < last_rects.size())
      add_pair(all, rects[i], last_rects[i]);
    else if (i < rects.size())
      all.push_back(rects[i]);
    else
      all.push_back(last_rects[i]);
  }
  all.insert(all.end(), also.begin(), also.end());
  QRegion region = union_of(all, 0, all.size());
  // Stored only after the loop has read the old values, and before the early return, so the next
  // frame compares with this one either way.
  last_rects = rects;
  last_cloud_px_ = std::move(cloud_px);
  if (cards.empty()) return region;
  // Each card less its four corner squares, all cards in one region: one subtraction in all.
  std::vector<QRect> inside;
  inside.reserve(2 * cards.size());
  for (const QRect& r : cards) {
    // The two strips form a cross: a 200 by 100 card loses 168 by 100 and 200 by 68, which leaves
    // its 16 pixel corners to repaint.
    inside.push_back(r.adjusted(COVER_CORNER, 0, -COVER_CORNER, 0));
    inside.push_back(r.adjusted(0, COVER_CORNER, 0, -COVER_CORNER));
  }
  return region.subtracted(union_of(inside, 0, inside.size()));
}

}  // namespace korvane::sky
