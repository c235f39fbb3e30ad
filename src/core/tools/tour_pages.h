#pragma once

// The twenty steps of the guided tour and the sizes of its window.

#include <QRect>
#include <QSize>
#include <string>
#include <vector>

namespace korvane {

struct TourPage {
  std::string icon;
  std::string short_title;  // the contents entry
  std::string title;        // the page heading, plain text
  std::string picture;      // stem of "tour/<name>.webp"; empty for none
  std::string body;         // HTML fragment
};

// The steps in order. `pet_release` ends step 15's title: "disponible maintenant" or
// "arrive le 15 décembre".
std::vector<TourPage> tour_pages(const std::string& pet_release);

// The window: min(980, available width − 60) × min(700, available height − 60).
QSize tour_size(const QRect& available);
// Pictures are scaled to this width beside the 230 px contents panel.
int tour_picture_width(int dialog_width);

}  // namespace korvane
