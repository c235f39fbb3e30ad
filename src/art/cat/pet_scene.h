#pragma once

// One frame of the large animated cat of the pet window: the cat with its shadow, the bowl while it
// eats, the ring of golden sparkles of the wild-cat surprise and the hearts that rise when it is
// stroked. No background: the window behind shows through. Every frame is built afresh from the
// animation state.

#include <QPointF>
#include <optional>

#include "core/play/pet.h"
#include "core/play/pet_motion.h"

class QPainter;

namespace korvane::pet_view {

// Where the cat sits in a w × h view: centred, 14 pixels above the bottom edge.
QPointF cat_origin(double w, double h);
// The k-th croquette of the bowl, in cat units.
QPointF croquette_at(int k);
// The k-th sparkle star at time t, in widget pixels.
QPointF sparkle_at(int k, double t, double w, double h);

// Paints the frame; nothing at all without a look.
void paint_scene(QPainter& p, const std::optional<pet::PetLook>& look, const Motion& m, double w, double h,
                 double zoom);

}  // namespace korvane::pet_view
