#include "ui/pet/surprise.h"

#include "core/play/pet_texts.h"
#include "core/storage/values.h"
#include "ui/kit/widgets.h"
#include "ui/pet/pet_view.h"

namespace korvane {

std::optional<pet::PetLook> forced_look(const AppState& state) {
  // The look computes past "hidden" itself: the configuration's record is never swapped for a copy,
  // so nothing can leave it changed.
  return pet::look(state, /*ignore_hidden=*/true);
}

bool check_transform(AppState& state, QWidget* parent, PetView& view) {
  if (pet::stage(state) != "fauve") return false;
  if (text::switch_by_truth(pet::data(state), "fauve_seen")) return false;
  Json p = pet::data(state);
  p["fauve_seen"] = true;
  // Stored before anything shows: a failed save still leaves the mark for the next one.
  pet::_save(state, std::move(p), parent);
  view.transform_anim();
  toast(parent, pet::fauve_toast(text::text_or(pet::data(state), "name"), pet::stage_label(state)),
        FAUVE_TOAST_MS);
  return true;
}

}  // namespace korvane
