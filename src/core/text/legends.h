#pragma once

// Atlas answers usually end with the legend of their picture. split_legend cuts it off so the card
// view can show the answer and the legend apart. Three detections, in this order: a heading line
// ("📌 Légende :"), a trailing numbered list starting at 1, a run of short structure paragraphs.

#include <optional>

#include "core/storage/fiche.h"

namespace korvane::legends {

struct LegendSplit {
  Json rest;                   // the input itself when no legend was found
  std::optional<Json> legend;  // plain text, or a styled text when the input was one
};

LegendSplit split_legend(const Json& data);

}  // namespace korvane::legends
