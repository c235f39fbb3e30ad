#pragma once

// One frame of the cat that studies beside the review card: its shadow and violet cushion, the cat
// itself posed by its animation state, the open book between its paws, and the rising hearts and
// "z" letters. Everything is built anew on each call; nothing is cached between frames.

#include <QFont>
#include <optional>

#include "core/play/pet.h"
#include "core/play/study_motion.h"

class QPainter;

namespace korvane::study {

// The ground line of the base frame, where the cat sits.
inline constexpr double GROUND = H - 18;

// Shadow, then the violet cushion unless the cat wears its own ("coussin"). Base frame.
void _cushion(QPainter& p, double ground, double s, const pet::PetLook& lk);
// The book in the posed cat frame; `up` is the eased look-up amount. The painter comes back as it was.
void _book(QPainter& p, const pet::PetLook& lk, double up, const Motion& m);
// Hearts and letters in the base frame; `font` is the widget's font, made bold for the letters.
void _particles(QPainter& p, const Motion& m, const QFont& font);

// Paints a whole frame at scale k onto a painter whose origin is the widget's top-left corner. No
// look, or a look without a name and stage, paints nothing.
void paint_study_cat(QPainter& p, const std::optional<pet::PetLook>& look, const Motion& m, double k,
                     const QFont& font);

}  // namespace korvane::study
