#pragma once

// The quiet gradient: two colours from the theme's panel that breathe on long sine waves, a
// slowly tilting direction and a fixed soft vignette.

#include <QColor>
#include <QPixmap>
#include <utility>

#include "art/backdrop/layers.h"

class QPainter;

namespace korvane::backdrop {

// The top and bottom colours at time t (seconds).
std::pair<QColor, QColor> minimal_colours(double t, const Look& look);
// The soft vignette, made once per size under ("vign", w, h).
const QPixmap& vignette(LayerCache& cache, int w, int h, const Look& look);
// The page over a vignette made beforehand; makes no pixmap, so it may run away from the GUI thread.
void draw_minimal(QPainter& p, int w, int h, double t, const Look& look, const QPixmap& vign);
void paint_minimal(QPainter& p, int w, int h, double t, const Look& look, LayerCache& cache);

}  // namespace korvane::backdrop
