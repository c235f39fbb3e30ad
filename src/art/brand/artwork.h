#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace korvane {

// The program's few drawn pieces, made with painter paths so they need no image file or font.

// The brand colour pair: top-left and bottom-right of the logo, and the application icon.
QStringList BRAND_STOPS();

// The logo: a rounded square with a diagonal gradient from the first to the last of stops (the
// brand pair when empty) and a white stethoscope, on a 64-unit grid scaled to size logical
// pixels; int(size * dpr) device pixels square with that device pixel ratio. The corner radius is
// fixed by the design; radius is accepted for callers that name one and ignored.
QPixmap logo_pixmap(const QStringList& stops = {}, double size = 38, double radius = 0, double dpr = 2.0);

// The window icon: the brand logo at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon app_icon();

// Fills rect with a linear gradient from its top-left to its bottom-right corner, the colours
// evenly spaced.
void paint_gradient(QPainter& painter, const QRectF& rect, const QStringList& stops);
void paint_gradient(QPainter& painter, const QRect& rect, const QStringList& stops);

// The Medina tile: an eight-pointed star with its links and corner diamonds in thin lines of one
// colour, made once per (colour, opacity, size) and shared afterwards.
const QPixmap& zellige_tile(const QString& color, double alpha, int size = 64);
// How many distinct tiles were drawn so far.
int zellige_tiles_drawn();

}  // namespace korvane
