#pragma once

// The announcement shown before the cat arrives: the day it comes, a kitten that changes its coat
// every 1.8 s and the croquettes already put aside for it. It only reads the pet record.

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "ui/pet/pet_host.h"
#include "ui/pet/pet_view.h"

namespace korvane {

inline constexpr int COAT_TURN_MS = 1800;

struct Teaser {
  std::unique_ptr<QDialog> dialog;
  PetView* view = nullptr;
  QTimer* timer = nullptr;
  QLabel* title = nullptr;
  QLabel* croq = nullptr;
  int turn = 0;
  // The timer's step: the next coat of the rotation.
  void next_coat();
};

// Built unshown; the teaser owns the dialog, whose closing stops the kitten.
std::unique_ptr<Teaser> build_teaser(PetHost& host);
void teaser_dialog(PetHost& host);

}  // namespace korvane
