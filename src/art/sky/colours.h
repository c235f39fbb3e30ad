#pragma once

// The sky's colours for one theme. A sky chooses them once, when it is made, and keeps them: the
// scenery depends on the theme only through these values and the two flags `dark` and `medina`.

#include <QColor>
#include <QFont>
#include <array>
#include <string>
#include <vector>

namespace korvane::sky {

struct SkyColours {
  bool dark = false;
  std::string medina;  // "clair", "nuit", or empty outside the two Medina themes
  QColor top;          // top of the gradient
  QColor bottom;       // bottom of the gradient: the palette's "bg_panel"
  QColor border;
  QColor pill;  // the caption pill of the framed sky
  QColor text_col;
  QColor cloud;                     // alpha included
  std::array<QColor, 3> hill_cols;  // back row first
  QColor mountain_col;
  QColor snow_col;
  std::vector<QColor> leaf_cols;
  QColor bird_col;
  std::array<QColor, 2> cat_cols;  // the walking cat, the default sitting cat
  QColor eye_col;
  // Only in the Medina themes: nearer walls, farther walls, doors and windows, tile trim.
  QColor city_col, city_shade, city_open, zellige;
  // The caption of the framed sky: the program's font at 12 pixels. The widget sets it from the
  // interface kit; the default here is a plain 12-pixel font.
  QFont caption_font;
};

// The colours of the named theme ("clair" for an unknown name).
SkyColours sky_colours(const std::string& theme);

}  // namespace korvane::sky
