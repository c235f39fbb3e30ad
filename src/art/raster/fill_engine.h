#pragma once

// Solid antialiased fills without Qt's rasteriser. For a drawing of a few dozen small shapes, Qt
// spends most of its time outside the pixels: converting each path, scanning it with its general
// rasteriser, cutting the spans into bands. Here a solid fill with no pen is scanned by our own
// code straight into premultiplied pixels: each edge adds its signed area to an accumulation row,
// and one pass along the row turns the running sum into coverage and blends the colour. Anything
// else (gradients, pens, pictures, text, clipping) is handed to Qt's raster engine on the same
// pixels, in order, so the drawing looks as Qt alone would paint it.

#include <QPainter>
#include <QRectF>
#include <functional>

namespace korvane::raster {

// Runs `paint` with a painter in p's coordinates whose fills go through our own scanline fill,
// and whose result lands on p's device as p itself would have drawn it. On an RGB32 or
// premultiplied image, unclipped or clipped to whole pixels, the fills go straight into its
// pixels; elsewhere (a widget, a clip path, another format) into a layer over `bounds` (p's
// coordinates: everything `paint` draws must lie inside), drawn onto p at the end. Where the
// painter cannot take it (no antialiasing, an opacity, another composition mode, a device that
// is not a raster, a layer too large to pay off), `paint` simply gets p. The painter's state is
// as before on return, but for its pen, brush and font, which are as `paint` left them.
void paint_filled(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& paint);

// True when p already paints through our fill (nested drawings then draw on it directly).
bool is_filled(const QPainter& p);

}  // namespace korvane::raster
