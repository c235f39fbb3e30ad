#pragma once

// The care window's two helpers around the cat's look: the look it shows even while the student has
// hidden the cat from the sky, and the one-time celebration of its first passage to the wild stage.

#include <QString>
#include <optional>

#include "core/play/pet.h"

class QWidget;

namespace korvane {

class AppState;
class PetView;

inline constexpr int FAUVE_TOAST_MS = 5000;

// The adopted cat's look as if it were shown in the sky; the stored record is left alone.
std::optional<pet::PetLook> forced_look(const AppState& state);

// At the wild stage, the first time only: marks the record, saves, sparkles the view and names the
// wild form in a toast over `parent`. True when the surprise was shown.
bool check_transform(AppState& state, QWidget* parent, PetView& view);

}  // namespace korvane
