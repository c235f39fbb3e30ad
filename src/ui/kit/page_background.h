#pragma once

// The backdrop a page lies over: the animated sky or another backdrop, a plain child of the page
// filling it from below. The page tells it which of its panels cover it (`covers`), so that it can
// shade under them; the controller reaches it for the cat and the economy setting.

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class PageBackground : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // The widgets lying over the backdrop at the moment of the call; empty: none.
  std::function<std::vector<QWidget*>()> covers;
  // The animated sky redraws the cat; the other backdrops have none.
  virtual void refresh_pet() {}
  // False for a background that reads the economy setting by itself at every frame.
  virtual bool has_apply_eco() const { return false; }
  virtual void apply_eco() {}
};

// The pointer's global position as the program's windows last saw it move, or none while it lies
// outside all of them. Backgrounds follow the pointer at every frame; asking the display where it
// is would cost a round trip to the display each time.
std::optional<QPoint> pointer_position();

}  // namespace korvane
