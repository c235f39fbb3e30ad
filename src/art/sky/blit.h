#pragma once

// Laying large pixmaps inside a repaint region. Against a region of many rectangles Qt clips every
// line of a drawn pixmap, whatever part of it the region covers; laid piece by piece, inside each
// rectangle of the region, a large layer costs only the pixels repainted.

#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <vector>

namespace korvane::sky {

// The rectangles Qt limits the painter to (a widget's repaint region), in its logical
// coordinates; empty when the whole device is painted or the region is one rectangle.
std::vector<QRectF> repaint_rects(QPainter& p);

// Draws pm with its top-left corner at `at`, only inside rects (the whole pixmap when empty).
void draw_within(QPainter& p, QPointF at, const QPixmap& pm, const std::vector<QRectF>& rects);

}  // namespace korvane::sky
