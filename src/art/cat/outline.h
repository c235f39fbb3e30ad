#pragma once

// Outlines as fills. Qt strokes a thick antialiased pen by offsetting every curve of the path,
// joining the pieces with round joins and rasterizing the result, which for the cat's dozens of
// small curved shapes costs several times the fills themselves. Here the band a round pen would
// cover is traced directly as a polygon from the path it outlines, so a shape with an outline
// becomes two plain fills and a stroke becomes one. The polygons traced last are kept: a shape that
// comes back unchanged in the next frame is not traced again.

#include <QBrush>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QColor;
class QPainter;

namespace korvane::pet {

// How far, in drawing units, the traced polygons may stray from the true curves, arcs and ends: by
// default well under a tenth of a unit; painted, PIXEL_TOLERANCE of a device pixel (never coarser
// than FINE), which no eye tells from the curve itself.
inline constexpr double FINE = 0.025;
inline constexpr double PIXEL_TOLERANCE = 0.15;
double tolerance(const QPainter& p);

// `path` (every subpath closed) grown outward by d, or shrunk when d is negative. Convex corners of
// the grown side are rounded as a round pen's joins round them, or cut off straight for
// Qt::BevelJoin; curves and corners are followed to within tol.
QPainterPath offset_outline(const QPainterPath& path, double d, Qt::PenJoinStyle join = Qt::RoundJoin,
                            double tol = FINE);

// The area a solid pen of width w with round caps and joins covers when it strokes `path`: an open
// subpath becomes a band with round ends, a closed one a ring, one of no length nothing.
QPainterPath stroke_area(const QPainterPath& path, double w, double tol = FINE);

// The painting helpers follow curves to the painter's own tolerance.
//
// What p.drawPath(shape) paints with a pen of (line, w) whose joins are `join` and a brush of fill:
// the shape grown by half the pen in the pen's colour, then the shape shrunk by half the pen in the
// fill. The painter's pen is left at NoPen and its brush at fill.
void fill_outlined(QPainter& p, const QPainterPath& shape, const QColor& line, double w, const QBrush& fill,
                   Qt::PenJoinStyle join = Qt::RoundJoin);
// The same for an ellipse, whose grown and shrunk shapes are ellipses again.
void ellipse_outlined(QPainter& p, const QPointF& c, double rx, double ry, const QColor& line, double w,
                      const QBrush& fill);
// The same for a rounded rectangle.
void rounded_outlined(QPainter& p, const QRectF& r, double radius, const QColor& line, double w,
                      const QBrush& fill);
// A straight line of a round pen (col, w), as a fill. The painter's pen is left at NoPen.
void round_line(QPainter& p, const QPointF& a, const QPointF& b, const QColor& col, double w);
// `path` stroked by a round pen (col, w), as a fill. The painter's pen is left at NoPen.
void round_stroke(QPainter& p, const QPainterPath& path, const QColor& col, double w);

}  // namespace korvane::pet
