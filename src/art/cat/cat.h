#pragma once

// The student's cat, seated and facing the viewer, painted from its look record with vector shapes
// only. Every view of the cat (the pet window, the study cat of the reviews, the mini-game, the
// profile portrait, the sky) draws it through here, so that they all show the same cat.
//
// Drawing frame: the origin is on the ground under the middle of the cat, x to the viewer's right,
// y downward, lengths in drawing units that the caller's scale turns into pixels (pens scale too).
// Nothing is kept between calls: every path and pen is built anew from the look and the time.

#include <QColor>
#include <QPen>
#include <QRectF>
#include <string>

#include "core/play/pet.h"

class QPainter;

namespace korvane::pet {

// Head radius, body half-width at the ground and body height of a growth stage.
struct Dims {
  double hr;
  double bw;
  double bh;
};
inline constexpr Dims DIMS_CHATON{34, 22, 30};
inline constexpr Dims DIMS_JEUNE{33, 26, 36};
inline constexpr Dims DIMS_ADULTE{32, 29, 42};
inline constexpr Dims DIMS_FAUVE{35, 32, 44};
// The dimensions of a stage key; an unknown key reads as the adult.
Dims dims(const std::string& stage);

// The ink of the eyes, the closed eyes, the mouth, the whiskers and the mouse's eye.
QColor INK();

// The outline colour of body, paws and head: near-black for the black coat, else the fur darkened.
QColor _outline(const PetLook& lk);
// A solid pen of that colour and width with round caps and joins.
QPen _pen(const QColor& col, double w);

// The pieces of the drawing, each painting in the frame draw_pet hands it.
void _tail(QPainter& p, const PetLook& lk, const std::string& md, double t, double bw, double bh,
           const QColor& line);
void _pattern_body(QPainter& p, const PetLook& lk, double bw, double bh);
void _pattern_head(QPainter& p, const PetLook& lk, double hr);
void _ears(QPainter& p, const PetLook& lk, const std::string& md, double t, double hr, const QColor& line);
void _eye(QPainter& p, double cx, double cy, double rx, double ry, const QColor& col, const std::string& md,
          double look, double t, double gaze = 0.0);
void _face(QPainter& p, const PetLook& lk, double hr, const std::string& md, bool blink, double t,
           double turn, double gaze);

// Paints the whole cat on a painter already moved to its ground point and scaled. t is the
// animation time in seconds, blink shuts the eyes, purr (0 to 1) makes the body tremble, gaze (0 to
// 1) lowers the eyes to a book. The transform is restored on return and the pen left at NoPen.
void draw_pet(QPainter& p, const PetLook& lk, double t, bool blink = false, double purr = 0.0,
              double gaze = 0.0);

// What an animated view changes from frame to frame.
struct CatPose {
  double t = 0.0;
  bool blink = false;
  double purr = 0.0;
  double gaze = 0.0;
};

// The box, in drawing units at scale 1, that holds the largest cat with every accessory.
QRectF cat_box();
// Paints the cat seated at the bottom middle of rect, scaled so that the largest cat with all its
// accessories would fill it; a smaller stage is drawn smaller by its look's "scale". The painter's
// transform is restored on return and the pen left at NoPen.
void draw_pet_in(QPainter& p, const PetLook& lk, const CatPose& pose, const QRectF& rect);

}  // namespace korvane::pet
