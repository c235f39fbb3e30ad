#pragma once

// What the pet windows need of the rest of the program, filled by the controller.

#include <functional>

class QWidget;

namespace korvane {

class AppState;
class Theme;

struct PetHost {
  AppState& state;
  const Theme& theme;
  QWidget* main_window = nullptr;
  // Makes the skies re-read the cat's look after a change that shows in them.
  std::function<void()> refresh_pet;
  // Whether the friends feature can be offered, and its window over a parent; the care view shows
  // no friends button while either is missing.
  std::function<bool()> friends_available = {};
  std::function<void(QWidget* parent)> friends_dialog = {};
};

}  // namespace korvane
