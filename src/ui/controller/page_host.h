#pragma once

#include "ui/cards/card_host.h"

namespace korvane {

// What the pages need of the controller: the data, the theme and the flows they start. The
// controller answers it through an adapter; a page never holds the whole controller.
class PageHost : public CardFormHost {
 public:
  virtual void show_home() = 0;
  virtual void start_srs() = 0;
  virtual void start_browse() = 0;
  virtual void update_window_title() = 0;
};

}  // namespace korvane
