/*
 * Paints stones, moss patches and leaves from a seed and keeps the finished pictures as pixmaps in
 * one cache. paint_item asks sprite for a pixmap, which is looked up by kind, seed and radius; on
 * a miss, sprite sets up a painter centred on the item, seeds a new generator and hands both to
 * the painter of that kind. The order and number of random draws are part of a picture: adding,
 * dropping or moving one changes what a stored seed looks like. The cache and the paint counter
 * are shared by all callers and have no lock.
 */
#include "art/zen/items.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

#include "art/zen/sand.h"

namespace korvane::zen {

namespace {

struct StonePalette {
  const char* light;
  const char* mid;
  const char* dark;
};
constexpr std::array<StonePalette, 5> STONES{{{"#C4C0B8", "#8F8B84", "#4A4743"},
                                              {"#AEB6BE", "#737D87", "#363D45"},
                                              {"#CDBDA4", "#998A72", "#56493A"},
                                              {"#8F8F8C", "#5C5C5A", "#262626"},
                                              {"#B4B8A6", "#808671", "#454A3A"}}};

// Runs from dark to light, because paint_moss turns a tuft's height into an index here and takes
// its rim from the first three.
constexpr std::array<const char*, 7> MOSS{"#24401A", "#33561F", "#46722A", "#5E8F35",
                                          "#7BAA44", "#9CC75A", "#BEDD7E"};

struct LeafColours {
  const char* edge;
  const char* centre;
};
// The lists are static, so the reference that leaf_look takes to one of their entries stays valid
// after the call.
const std::vector<LeafColours>& leaf_colours(const std::string& kind) {
  static const std::vector<LeafColours> erable{
      {"#9E2A22", "#E0533A"}, {"#B4441C", "#EE8A3C"}, {"#8E2430", "#D44A3A"}};
  static const std::vector<LeafColours> ginkgo{{"#C9921A", "#F2CF5B"}, {"#B98E2E", "#EBD27A"}};
  static const std::vector<LeafColours> simple{
      {"#5E6F2A", "#9DB352"}, {"#7A5230", "#C08A4E"}, {"#97591F", "#E0A04A"}};
  if (kind == "erable") return erable;
  if (kind == "ginkgo") return ginkgo;
  return simple;
}

// Pairs of direction in degrees and length in leaf radii. The y axis points down, so -90 is the
// tip at the top.
constexpr std::array<std::pair<double, double>, 5> LOBES{
    {{-90, 1.0}, {-138, 0.82}, {-42, 0.82}, {-198, 0.52}, {18, 0.52}}};

double rad(double deg) {
  return deg * std::numbers::pi / 180.0;
}

}  // namespace

// Expects a painter without a pen and leaves it so. The shadows come first, then the body, then
// the details clipped to it, and last the outline.
void paint_stone(QPainter& p, Mt19937& rnd, double r) {
  const StonePalette& pal = STONES[rnd.randrange(5)];
  const QColor light(pal.light), mid(pal.mid), dark(pal.dark);
  const double rx = r * rnd.uniform(1.1, 1.45);
  const double ry = r * rnd.uniform(0.68, 0.9);
  const double angle = rnd.uniform(-14, 14);
  const QPainterPath body = QTransform().rotate(angle).map(noisy(rnd, rx, ry, 0.09, 0.15));
  soft_shadow(p, 0.2 * rx, 0.55 * ry, 1.4 * rx, 0.8 * ry, 75);
  soft_shadow(p, 0.05 * rx, 0.4 * ry, 1.05 * rx, 0.5 * ry, 115);
  // The last point is the focus, so the lightest colour lies at the stone's centre while the outer
  // circle is shifted up and left. The colours therefore darken sooner towards the lower right.
  QRadialGradient g(QPointF(-0.35 * rx, -0.55 * ry), 1.9 * rx, QPointF(0, 0));
  g.setColorAt(0, light);
  g.setColorAt(0.42, mid);
  g.setColorAt(1, dark);
  p.setBrush(g);
  p.drawPath(body);
  // Reaches past the tilted, wavy outline on all sides, so the fills below leave no bare edge and
  // the clip gives them their shape.
  const QRectF box(-1.4 * rx, -1.4 * ry, 2.8 * rx, 2.8 * ry);
  p.save();
  p.setClipPath(body);
  QLinearGradient band(QPointF(0, -0.1 * ry), QPointF(0, 1.05 * ry));
  band.setColorAt(0, QColor(15, 12, 8, 0));
  band.setColorAt(1, QColor(15, 12, 8, 125));
  p.fillRect(box, band);
  // The 1 stands twice, so two of the four entries give a single vein.
  constexpr std::array<int, 4> VEIN_COUNTS{0, 1, 1, 2};
  const int veins = rnd.choice(VEIN_COUNTS);
  for (int v = 0; v < veins; ++v) {
    const double y0 = rnd.uniform(-0.5, 0.4) * ry;
    QPainterPath vein(QPointF(-1.3 * rx, y0));
    // The draws go into named values first: C++ does not fix the order in which arguments are
    // evaluated, so drawing inside the cubicTo call could give another picture with another
    // compiler.
    const double c1 = y0 + rnd.uniform(-0.4, 0.4) * ry;
    const double c2 = y0 + rnd.uniform(-0.4, 0.4) * ry;
    const double e = y0 + rnd.uniform(-0.3, 0.3) * ry;
    vein.cubicTo(QPointF(-0.4 * rx, c1), QPointF(0.4 * rx, c2), QPointF(1.3 * rx, e));
    p.setBrush(Qt::NoBrush);
    const int alpha = static_cast<int>(rnd.randint(40, 70));
    p.setPen(QPen(QColor(255, 255, 255, alpha), rnd.uniform(0.5, 1.1)));
    p.drawPath(vein);
    // Without this the speckles would be outlined with the vein's pen.
    p.setPen(Qt::NoPen);
  }
  const int speckles = static_cast<int>(r * 10);
  for (int i = 0; i < speckles; ++i) {
    if (rnd.real() < 0.5)
      p.setBrush(QColor(255, 255, 255, static_cast<int>(rnd.randint(16, 55))));
    else
      p.setBrush(QColor(20, 15, 10, static_cast<int>(rnd.randint(18, 60))));
    // Positions are drawn over the whole bounding rectangle; speckles that land in its corners are
    // cut off by the clip.
    const double s = rnd.uniform(0.25, 0.8);
    const double x = rnd.uniform(-rx, rx);
    const double y = rnd.uniform(-ry, ry);
    p.drawEllipse(QPointF(x, y), s, s);
  }
  QRadialGradient hi(QPointF(-0.32 * rx, -0.5 * ry), 0.75 * rx);
  hi.setColorAt(0, QColor(255, 255, 255, 85));
  hi.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(box, hi);
  p.restore();
  // The outline waits until the clip is gone, otherwise the outer half of its stroke would be
  // lost.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(25, 20, 15, 70), 0.6));
  p.drawPath(body);
  p.setPen(Qt::NoPen);
}

// Builds the patch from many small dots over a dark body: tufts sorted from top to bottom, then a
// ragged rim, then light and shade clipped to the body.
void paint_moss(QPainter& p, Mt19937& rnd, double r) {
  const double rx = r * rnd.uniform(1.1, 1.3);
  const double ry = r * rnd.uniform(0.7, 0.82);
  const QPainterPath body = noisy(rnd, rx, ry, 0.12);
  soft_shadow(p, 0.1 * rx, 0.45 * ry, 1.3 * rx, 0.75 * ry, 70);
  QRadialGradient g(QPointF(-0.2 * rx, -0.35 * ry), 1.3 * rx, QPointF(0, 0));
  g.setColorAt(0, QColor(MOSS[3]));
  g.setColorAt(0.7, QColor(MOSS[1]));
  g.setColorAt(1, QColor(MOSS[0]));
  p.setBrush(g);
  p.drawPath(body);
  // Grows with the square of the radius, so the tufts stay equally dense at any size: r = 10 gives
  // 200, r = 20 gives 800.
  const int n = static_cast<int>(r * r * 2.0);
  std::vector<std::tuple<double, double, double, double>> tufts;
  tufts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = rnd.uniform(0, TAU);
    // The square root spreads the tufts evenly over the area; a plain uniform distance would crowd
    // them at the centre. The factor 1.03 lets a few cross the edge.
    const double d = std::sqrt(rnd.real()) * 1.03;
    const double x = std::cos(a) * d * rx, y = std::sin(a) * d * ry;
    // A dome that falls off from the centre, tilted so that the upper left is higher, plus some
    // noise. It serves as brightness, not as a position.
    const double h =
        (1 - d * d) * 0.55 + ((-x / rx) * 0.25 - (y / ry) * 0.45) * 0.5 + rnd.uniform(-0.18, 0.18);
    const double s = rnd.uniform(0.5, 1.15);
    tufts.emplace_back(y, x, h, s);
  }
  // The tuple starts with y, so lower tufts are painted over those above them. Ties fall to x, h
  // and s, which keeps the order the same from run to run although std::sort is not stable.
  std::sort(tufts.begin(), tufts.end());
  QColor pal[7];
  for (int i = 0; i < 7; ++i) pal[i] = QColor(MOSS[static_cast<size_t>(i)]);
  for (const auto& [y, x, h, s] : tufts) {
    // Without noise, the centre has h = 0.55, and 0.9 / 1.3 * 7 = 4.8 gives index 4; the bottom
    // edge has h = -0.225 and gives 0. The clamp keeps the index inside the palette.
    const int idx = std::clamp(static_cast<int>((h + 0.35) / 1.3 * 7), 0, 6);
    p.setBrush(pal[idx]);
    p.drawEllipse(QPointF(x, y), s, 0.85 * s);
  }
  // These dots straddle the edge, from 0.96 to 1.1 of the ellipse, and hide the smooth outline of
  // the body.
  const int rim = static_cast<int>(r * 3);
  for (int i = 0; i < rim; ++i) {
    const double a = rnd.uniform(0, TAU);
    const double d = rnd.uniform(0.96, 1.1);
    p.setBrush(pal[rnd.randrange(3)]);
    const double s = rnd.uniform(0.6, 1.2);
    p.drawEllipse(QPointF(std::cos(a) * d * rx, std::sin(a) * d * ry), s, s);
  }
  const QRectF box(-1.3 * rx, -1.3 * ry, 2.6 * rx, 2.6 * ry);
  p.save();
  p.setClipPath(body);
  QRadialGradient hi(QPointF(-0.3 * rx, -0.45 * ry), 0.9 * rx);
  hi.setColorAt(0, QColor(230, 245, 170, 60));
  hi.setColorAt(1, QColor(230, 245, 170, 0));
  p.fillRect(box, hi);
  QLinearGradient low(QPointF(0, 0), QPointF(0, 1.1 * ry));
  low.setColorAt(0, QColor(10, 25, 5, 0));
  low.setColorAt(1, QColor(10, 25, 5, 90));
  p.fillRect(box, low);
  p.restore();
}

// Gives the outline, the vein ends and the point where the stem starts, all unrotated with the tip
// upwards. It draws nothing at random, so kind and radius settle the result.
LeafShape leaf_path(const std::string& kind, double r) {
  LeafShape leaf;
  if (kind == "erable") {
    for (int i = 0; i < 180; ++i) {
      const double t = -std::numbers::pi + i * TAU / 180;
      const double deg = t * 180 / std::numbers::pi;
      double v = 0.4;
      for (const auto& [ang, size] : LOBES) {
        // Brings the angle between direction and lobe into -180 to 180, so the lobe at -198 also
        // acts at 170: 548 mod 360 is 188, which is 8 degrees away. fmod keeps the sign of its
        // input, hence the correction.
        double m = std::fmod(deg - ang + 180, 360.0);
        if (m < 0) m += 360;
        const double dd = m - 180;
        // The largest bump wins instead of the sum, which leaves notches between lobes. At -114,
        // 24 degrees from two lobes, the bumps reach only 0.34 and 0.28, so the floor of 0.4
        // holds.
        v = std::max(v, size * std::exp(-(dd / 23) * (dd / 23)));
      }
      v *= 1 + 0.05 * std::abs(std::sin(15 * t));
      const QPointF pt(std::cos(t) * v * r, std::sin(t) * v * r);
      if (i == 0)
        leaf.path.moveTo(pt);
      else
        leaf.path.lineTo(pt);
    }
    for (const auto& [ang, size] : LOBES)
      leaf.veins.emplace_back(std::cos(rad(ang)) * size * r * 0.85, std::sin(rad(ang)) * size * r * 0.85);
    leaf.base = QPointF(0, 0);
  } else if (kind == "ginkgo") {
    leaf.base = QPointF(0, 0.2 * r);
    leaf.path.moveTo(leaf.base);
    for (int i = 0; i <= 60; ++i) {
      const double a = -155 + i * 130.0 / 60;
      // The exponential cuts the notch in the middle of the fan: at -90 degrees the radius shrinks
      // to 0.68 r, and a few degrees further the cut has faded. The sine ripples the edge.
      const double rr =
          r * (1 - 0.32 * std::exp(-((a + 90) / 5) * ((a + 90) / 5))) * (1 + 0.025 * std::sin(1.9 * i));
      leaf.path.lineTo(leaf.base.x() + std::cos(rad(a)) * rr, leaf.base.y() + std::sin(rad(a)) * rr);
    }
    for (int a = -145; a < -30; a += 12)
      leaf.veins.emplace_back(std::cos(rad(a)) * r * 0.9, leaf.base.y() + std::sin(rad(a)) * r * 0.9);
  } else {
    leaf.path.moveTo(0, -r);
    leaf.path.cubicTo(0.75 * r, -0.55 * r, 0.7 * r, 0.45 * r, 0, 0.7 * r);
    leaf.path.cubicTo(-0.7 * r, 0.45 * r, -0.75 * r, -0.55 * r, 0, -r);
    leaf.base = QPointF(0, 0.7 * r);
    // The midrib is the one vein with x = 0, and paint_leaf tells it from the side veins by that.
    leaf.veins.emplace_back(0, -0.92 * r);
    for (double f : {-0.55, -0.25, 0.05})
      for (double s : {-1.0, 1.0}) leaf.veins.emplace_back(s * 0.36 * r, f * r);
  }
  leaf.path.closeSubpath();
  return leaf;
}

// paint_leaf calls this before any other draw, so a new generator with the same seed gives the
// look of the painted leaf.
LeafLook leaf_look(Mt19937& rnd) {
  static const std::array<std::string, 4> KINDS{"erable", "erable", "ginkgo", "simple"};
  LeafLook look;
  look.kind = rnd.choice(KINDS);
  const LeafColours& pair = rnd.choice(leaf_colours(look.kind));
  look.edge = QColor(pair.edge);
  look.centre = QColor(pair.centre);
  look.rot = rnd.uniform(0, 360);
  return look;
}

void paint_leaf(QPainter& p, Mt19937& rnd, double r) {
  const LeafLook look = leaf_look(rnd);
  const std::string& kind = look.kind;
  const QColor edge = look.edge, centre = look.centre;
  const LeafShape leaf = leaf_path(kind, r);
  const double rot = look.rot;
  p.save();
  // Moved before rotating, so the shadow falls to the lower right whatever way the leaf is turned.
  p.translate(1.0, 1.6);
  p.rotate(rot);
  p.setBrush(QColor(45, 35, 20, 60));
  p.drawPath(leaf.path);
  p.restore();
  p.save();
  p.rotate(rot);
  QRadialGradient g(leaf.base, 1.2 * r);
  g.setColorAt(0.0, centre);
  g.setColorAt(1.0, edge);
  p.setBrush(g);
  p.drawPath(leaf.path);
  // This inner save confines the clip to the flecks. The stem drawn later runs past the outline
  // and would be cut off.
  p.save();
  p.setClipPath(leaf.path);
  const int n = static_cast<int>(2 * r);
  for (int i = 0; i < n; ++i) {
    const int alpha = static_cast<int>(rnd.randint(15, 40));
    const double s = rnd.uniform(0.3, 0.9);
    const double x = rnd.uniform(-r, r);
    const double y = rnd.uniform(-r, r);
    p.setBrush(QColor(60, 30, 10, alpha));
    p.drawEllipse(QPointF(x, y), s, s);
  }
  p.restore();
  QColor vein_colour = edge;
  vein_colour.setAlpha(150);
  QPen vein_pen(vein_colour, 0.45);
  vein_pen.setCapStyle(Qt::RoundCap);
  p.setPen(vein_pen);
  const QPointF start = kind == "erable" ? QPointF(0, 0) : leaf.base;
  for (const QPointF& v : leaf.veins) {
    QPointF from = start;
    // Side veins of the plain leaf branch off the midrib nearer the middle than their ends: one
    // ending at y = -0.55 r starts at -0.33 r.
    if (kind != "erable" && kind != "ginkgo")
      from = v.x() != 0 ? QPointF(0, 0.6 * v.y()) : QPointF(0, 0.7 * r);
    p.drawLine(from, v);
  }
  QColor stem_colour = edge;
  stem_colour.setAlpha(220);
  QPen stem(stem_colour, 0.8);
  stem.setCapStyle(Qt::RoundCap);
  p.setPen(stem);
  p.drawLine(leaf.base, QPointF(leaf.base.x() + 0.05 * r, leaf.base.y() + 0.55 * r));
  p.setPen(Qt::NoPen);
  p.restore();
}

// ---------------------------------------------------------------- sprites

namespace {

using SpriteKey = std::tuple<std::string, uint32_t, double>;

// Collisions cost time but never give a wrong sprite, since CacheKey compares all three parts.
struct KeyHash {
  size_t operator()(const SpriteKey& k) const {
    return std::hash<std::string>()(std::get<0>(k)) ^ (std::hash<uint32_t>()(std::get<1>(k)) << 1) ^
           (std::hash<double>()(std::get<2>(k)) << 2);
  }
};

// QCache needs a qHash; the key is wrapped so that its hash is ours.
struct CacheKey {
  SpriteKey key;
  bool operator==(const CacheKey&) const = default;
};
// Qt finds this through the namespace of its argument, so it has to stay beside CacheKey.
size_t qHash(const CacheKey& k, size_t seed = 0) {
  return KeyHash()(k.key) ^ seed;
}

// Bounded in bytes: each sprite costs its w × h × 4 bytes, single entries evicted as needed.
constexpr qsizetype SPRITE_BYTES = 256LL * 1024 * 1024;

// Created on the first call rather than at program start. The cache owns its entries and deletes
// them on eviction.
QCache<CacheKey, Sprite>& cache() {
  static QCache<CacheKey, Sprite> sprites(SPRITE_BYTES);
  return sprites;
}

long long painted = 0;

// A missing or non-integer seed counts as 0. Wider values keep their low 32 bits, so -1 becomes
// 4294967295.
uint32_t item_seed(const Json& item) {
  auto s = item.find("seed");
  if (s == item.end() || !s->is_number_integer()) return 0;
  return static_cast<uint32_t>(s->get<int64_t>());
}

}  // namespace

// That is 14.4 pixels per unit of radius, rounded up: r = 10.3 gives 148.32 and so 149.
int sprite_side(double r) {
  return static_cast<int>(std::ceil(2 * r * SPRITE_PAD * SPRITE_SCALE));
}

Sprite sprite(const Json& item) {
  const std::string kind = item.value("k", std::string());
  const double r = item.value("r", 0.0);
  const uint32_t seed = item_seed(item);
  const CacheKey key{{kind, seed, r}};
  // Returns a copy, because a pointer into the cache dies when its entry is evicted. Copying is
  // cheap, as QPixmap shares its pixels.
  if (Sprite* hit = cache().object(key)) return *hit;
  const double half = r * SPRITE_PAD;
  // At radius 0 the side would be 0, and a painter cannot start on an empty pixmap.
  const int side = std::max(1, sprite_side(r));
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  {
    // The inner block ends this painter before pm is copied below; a pixmap should not be copied
    // while it is being painted.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(SPRITE_SCALE, SPRITE_SCALE);
    // Comes after the scale, so the shift is in sand units and puts the origin at the middle of
    // the pixmap.
    p.translate(half, half);
    p.setPen(Qt::NoPen);
    Mt19937 rnd(seed);
    // Any kind other than these two, even a missing one, is painted as a leaf.
    if (kind == "pierre")
      paint_stone(p, rnd, r);
    else if (kind == "mousse")
      paint_moss(p, rnd, r);
    else
      paint_leaf(p, rnd, r);
  }
  ++painted;
  auto* made = new Sprite{pm, half};
  // Copied before the insert, because QCache deletes an object at once if it costs more than the
  // whole cache may hold.
  const Sprite out = *made;
  cache().insert(key, made, static_cast<qsizetype>(side) * side * 4);
  return out;
}

void paint_item(QPainter& p, const Json& item) {
  const Sprite s = sprite(item);
  const double x = item.value("x", 0.0), y = item.value("y", 0.0);
  // The target size comes from half, not from the rounded pixel side, so the rounding does not
  // make the item larger.
  p.drawPixmap(QRectF(x - s.half, y - s.half, 2 * s.half, 2 * s.half), s.pm, QRectF(s.pm.rect()));
}

long long sprites_painted() {
  return painted;
}

int sprites_cached() {
  return static_cast<int>(cache().count());
}

// Sprites already handed out are copies and stay usable. The count of painted sprites is not
// reset.
void clear_sprites() {
  cache().clear();
}

}  // namespace korvane::zen
