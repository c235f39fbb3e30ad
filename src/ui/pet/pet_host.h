#pragma once

// What the pet windows need of the rest of the program; the controller implements it.

#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

class PetHost : public AppHost {
 public:
  // Makes the skies re-read the cat's look after a change that shows in them.
  virtual void refresh_pet() = 0;
  // Whether the friends feature can be offered; the care view shows no friends button otherwise.
  virtual bool friends_available() = 0;
  // The friends window over a parent.
  virtual void friends_dialog(QWidget* parent) = 0;
};

}  // namespace korvane
