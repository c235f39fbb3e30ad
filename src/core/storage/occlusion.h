#pragma once

#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// A mask is a rectangle: a list of numbers (the editor writes x1, y1, x2, y2 in picture pixels).
// A set is the image-occlusion cards of one module that share "image_path" and "all_rects".

// The masks one card hides: its "target_rects" when not empty, else its "target_rect", each as a
// copy; empty for a card without occlusion fields.
std::vector<Json> occlusion_targets(const Fiche& fiche);

// A comparable form of a list of masks: every value converted to a double, in order. A value that
// is no number (nor a text holding one) throws korvane::Error.
using RectsKey = std::vector<std::vector<double>>;
RectsKey _rects_key(const Json& rects);

// The cards of `fiches`, in list order, that form one set with `fiche`.
FicheList find_occlusion_set(const FicheList& fiches, const Fiche& fiche);

struct OcclusionUpdate {
  FicheList kept;     // in mask order
  FicheList added;    // in mask order
  FicheList removed;  // in the order of the old cards
};

// Applies an edited mask list to a set, in place in the module's list `fiches`: a mask exactly
// equal to the single mask of an old card keeps that card (progress included; only "all_rects" and
// a "Masque n°<k>" answer are renumbered), every other mask gets a new card appended at the end,
// and the old cards left over are removed from `fiches`.
OcclusionUpdate update_occlusion_set(FicheList& fiches, const FicheList& old_cards, const Json& new_rects,
                                     const std::string& image_path);

// Puts a card back to a new card due today: the four legacy fields reset, the scheduler's own
// state and log removed; everything else kept. Returns the same record.
Fiche& reset_progress(Fiche& fiche);
// The same with today's date given, for the many cards of one pass.
Fiche& reset_progress(Fiche& fiche, const std::string& today);

}  // namespace korvane
