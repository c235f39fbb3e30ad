#pragma once

// The sky's cats as small vector figures. The painter is moved to the point under the feet and
// scaled by the cat scale, so pen widths scale too; y points down and the parts have negative y.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <functional>

#include "art/sky/colours.h"
#include "core/play/pet.h"

namespace korvane::sky {

// What the walking cat's drawing reads of its record.
struct WalkerPose {
  double face = 1.0;  // 1 turned right, -1 turned left, between the two during a turn
  double step = 0.0;  // gait phase, radians
  double v = 1.0;     // share of full speed
  double jump = 0.0;  // seconds left in the air
  double sad = 0.0;   // seconds left of sadness; may end a little below 0
  bool operator==(const WalkerPose&) const = default;
};

// The sad pose's strength, 0 to 1: full while more than 0.6 s of sadness remain. A countdown
// that stopped just below 0 counts as no sadness, so the head never lifts nor the wag widens.
double walker_sadness(double sad_seconds);

// Which parts of a cat a drawing lays. The walker's legs and tail and a sitting cat's tail move at
// every frame; the rest of the figure is drawn over them and keeps its pixels while the cat keeps
// its pose: laid one after the other, the two give the whole cat. The moving parts are the legs
// and the tail, which may be drawn one without the other (a sitting cat has no legs to draw).
enum class CatParts { all, moving, still, legs, tail };

// The cats' motions (the gait, the walker's wag, a sitting cat's swish) are shown at one of this
// many phases a cycle, so that their pictures can be kept. The slowest, the swish, goes on by more
// than one phase a frame at 15 frames a second: no frame shows the phase of the one before, and a
// tail stands within a fifth of a pixel of where it would be drawn at its exact phase.
inline constexpr int MOTION_PHASES = 96;
// The phase nearest to `phase` (radians) among MOTION_PHASES a cycle, as an index; two phases of
// the same sine share one index, their pictures being the same.
int motion_phase(double phase);
// The phase in radians of an index of motion_phase.
double motion_angle(int index);

// A cat's motion as its kept pictures show it, and the indexes that tell those pictures.
struct CatMotion {
  WalkerPose pose;  // the walker's, its gait on its phase and its swing's share in steps
  double t = 0.0;   // the clock, its wag or swish on its phase
  int legs = -1;    // the walker's legs; -1 while they hang still
  int tail = 0;
};
// The walker's: the legs swing with the sine of the gait as far as its speed lets them, and hang
// still in the air; the tail wags with the sine of the clock.
CatMotion walker_motion(const WalkerPose& pose, double t);
// A sitting cat's: the tail swishes with the sine of the clock.
CatMotion sitting_motion(double t);

// The walking cat at `feet`, turning in depth with `pose.face`, looking along `gaze` (each -1 to 1).
// The painter's state is the same afterwards.
void draw_walking_cat(QPainter& p, QPointF feet, const WalkerPose& pose, QPointF gaze, const QColor& fur,
                      const QColor& eye, double scale, double t, CatParts parts = CatParts::all);

// A sitting cat: the student's own or a visiting friend's.
struct SittingCat {
  QPointF feet;
  double blink = 0.0;                  // > 0 while the eyes are shut
  const pet::PetLook* look = nullptr;  // none: the default cat
  QPointF gaze;                        // the own cat's eased gaze; a visitor's is fixed
  bool visitor = false;
  double opacity = 1.0;        // a visitor's fade in and out
  bool visit_running = false;  // the own cat turns to its guest...
  bool pointer_over = false;   // ...unless the pointer is over the sky
  bool operator==(const SittingCat&) const = default;
};

// What the drawing derives from the cat, its look and the theme.
struct SittingFigure {
  QPointF gaze;
  QColor col;
  double k;  // pixels per unit
  bool fauve;
  bool detailed;  // chest patch, flank marks, collar, muzzle and the look's own eyes
  double eye_h;   // the eyes' vertical radius
  QColor eye_col;
};
SittingFigure sitting_figure(const SittingCat& cat, const SkyColours& c, double cat_scale);

// The sitting cat; its tail swishes with the sky clock t. The painter's state is the same afterwards.
void draw_sitting_cat(QPainter& p, const SittingCat& cat, const SkyColours& c, double cat_scale, double t,
                      CatParts parts = CatParts::all);

// The box a cat's figure keeps within, around the point under its feet, at the sky's cat scale.
QRectF cat_box(QPointF feet, double cat_scale);

// A cat drawn into a small picture of its own, laid on whole device pixels of the sky: the figure
// keeps its place to the fraction of a pixel inside the picture, so laid on the sky the picture
// gives the pixels of the figure drawn there.
struct CatPicture {
  QImage image;  // premultiplied, see-through around the figure, at the sky's pixel ratio
  QPoint at;     // the picture's top-left corner in the sky's device pixels
  QRect device_rect() const { return {at, image.size()}; }
};
// The picture of whatever `draw` paints inside `box` (the sky's logical coordinates) at `dpr`;
// `draw` gets a painter in the sky's logical coordinates, antialiased; with no `draw`, the picture
// is left clear.
CatPicture cat_picture(const QRectF& box, double dpr, const std::function<void(QPainter&)>& draw);
// The device pixels of the sky that differ once `now` is laid where `was` was: empty when both
// give the same pixels.
QRect changed_pixels(const CatPicture& was, const CatPicture& now);

}  // namespace korvane::sky
