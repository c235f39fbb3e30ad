#pragma once

// A drawing on a card picture is a sequence of strokes, each a JSON record in pixels of the
// upright picture: "t" kind ("pen", "hl", "arrow", "rect", "ellipse", "text"), "c" colour, "w"
// width, "pts" points [x, y, pressure] and "s" the text of a text stroke. Painting and the
// eraser's hit test read them; nothing here changes a record.

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "core/storage/fiche.h"

namespace korvane::annotation {

using Stroke = Json;

QPen stroke_pen(const QString& color, double width, int alpha = 255);
QPainterPath polyline(const Json& pts);

// Paints one stroke in the painter's current coordinates (image pixels). Leaves pen and brush as
// the stroke's last step set them.
void paint_stroke(QPainter& p, const Stroke& st);

// Distance from P to the segment AB.
double seg_dist(double px, double py, double ax, double ay, double bx, double by);
// Whether the eraser at (x, y) with tolerance `tol` touches the stroke (all image pixels).
bool hit(const Stroke& st, double x, double y, double tol);

}  // namespace korvane::annotation
