#pragma once

// Pieces that a page shows but does not own (the badge strip, the portrait, the corner bar): the
// widget the page places, and what the page may ask of it afterwards.

#include <functional>

class QWidget;

namespace korvane {

struct BadgeStripParts {
  QWidget* widget = nullptr;
  std::function<void()> refresh;  // re-reads what the piece shows and repaints it
};
using PortraitParts = BadgeStripParts;

struct CornerBarParts {
  QWidget* widget = nullptr;
  std::function<void(QWidget*)> add_before_time;  // moves a widget into the bar, left of the clock
};

}  // namespace korvane
