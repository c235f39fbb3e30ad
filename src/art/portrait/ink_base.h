#pragma once

// The ink style's shared values and primitives: black ink and grey pencil on white paper, as on a
// manga page. Tones for the settings' colours, Bézier sampling, the tapered contour stroke, seeded
// pencil hatching and dot screens. Every primitive draws the same picture on every call: the only
// randomness is the hatching's, from a generator made inside the call from its seed.

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace korvane::ink {

inline const QColor INK{0x12, 0x12, 0x12};
inline const QColor PENCIL{0x70, 0x70, 0x70};
inline const QColor PAPER{0xFD, 0xFC, 0xFA};

inline constexpr int SIZE = 160;

// A hair lock springing from the scalp between two roots, bowed by `bend` frame units.
struct Lock {
  QPointF a, b, tip;
  double bend;
};
extern const std::array<Lock, 13> LOCKS_SPIKY;
extern const std::array<Lock, 8> LOCKS_BOB;
extern const std::array<Lock, 6> LOCKS_BUN;
extern const std::array<Lock, 6> LOCKS_FRINGE_LONG;

// (0.299 R + 0.587 G) + 0.114 B of the 8-bit components; an invalid colour reads as 0.
double _lum(const QColor& c);
double _lum(const char* c);
// "noir" below 70, "hachure" below 150, else "blanc".
std::string _tone(const QColor& col);
std::string _tone(const char* col);

// n + 1 samples of the quadratic (three points) or cubic (four points) curve, both ends included.
// Throws std::invalid_argument on any other number of points or n < 1.
std::vector<QPointF> _bez(std::initializer_list<QPointF> pts, int n = 16);
std::vector<QPointF> _bez(std::span<const QPointF> pts, int n = 16);

struct Taper {
  double start = 0.25, end = 0.25;
};
// The polygon of a tapered stroke: full width in the middle, 0.2 × w at both ends, never under 0.2.
QPainterPath stroke_path(std::span<const QPointF> pts, double w = 1.6, Taper taper = {});
// Fills stroke_path with `col` and no pen; leaves the painter with that brush and no pen.
void stroke(QPainter& p, std::span<const QPointF> pts, double w = 1.6, Taper taper = {},
            const QColor& col = INK);

// stroke through the two points a and b.
void stroke_line(QPainter& p, QPointF a, QPointF b, double w, Taper taper, const QColor& col = INK);

// The round frame of the ink and fine-line portraits: a disc of `paper`, then `layers` drawn clipped
// to it, antialiased, in portrait coordinates (enlarged by `scale` about (80, 88), which lands on
// (80, 92)); the painter is restored afterwards.
void in_portrait_frame(QPainter& p, const QColor& paper, double scale, const std::function<void()>& layers);

// The cloth shapes both the ink and the fine-line portraits wear, in portrait coordinates: the
// hijab's back piece, its frame around the face and its drape under the chin, the coat, the collar
// band, the hijab's four fold curves and the stethoscope's U-shaped tube (33 points).
QPainterPath hijab_back_path();
QPainterPath hijab_frame_path();
QPainterPath hijab_drape_path();
QPainterPath coat_path();
QPainterPath collar_path();
extern const std::array<std::array<QPointF, 3>, 4> HIJAB_FOLDS;
std::vector<QPointF> stetho_tube();

struct HatchLine {
  QLineF line;
  double width;
};
struct HatchOptions {
  double angle = -35, gap = 3.0, w = 0.6;
  unsigned seed = 1;
  QColor col = PENCIL;
  bool cross = false;
};
// The lines `hatch` draws, in order; none for a gap of zero or less.
std::vector<HatchLine> hatch_lines(const QPainterPath& clip, const HatchOptions& o = {});
// Slightly irregular pencil lines inside clip; the painter's state is as before afterwards.
void hatch(QPainter& p, const QPainterPath& clip, const HatchOptions& o = {});

struct DotOptions {
  double gap = 3.4, r = 0.5;
  QColor col = PENCIL;
};
// The centres of a dot screen anchored at the clip's top left; none for a gap of zero or less.
std::vector<QPointF> dot_centres(const QRectF& rect, double gap);
void dots(QPainter& p, const QPainterPath& clip, const DotOptions& o = {});

QPainterPath _poly(std::span<const QPointF> pts);
QPainterPath _poly(std::initializer_list<QPointF> pts);
// Draws path with a round pen and no brush, and leaves the painter so.
void _outline(QPainter& p, const QPainterPath& path, double w = 1.5, const QColor& col = INK);

}  // namespace korvane::ink
