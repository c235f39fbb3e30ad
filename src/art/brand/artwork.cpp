/*
 * Draws the logo, the window icon, gradient fills and an ornamental tile with QPainter. The icon
 * is built by calling the logo routine once per size, and both gradient overloads end in one
 * shared fill. The logo is painted anew on each call, whereas a tile is kept in a map and handed
 * out by reference, so asking again costs only a lookup.
 */
#include "art/brand/artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace korvane {
namespace {

using TileKey = std::tuple<QString, double, int>;

// Nothing here erases an entry, and std::map leaves its elements in place when others are
// inserted, so a reference handed out earlier stays valid.
std::map<TileKey, QPixmap>& tiles() {
  static std::map<TileKey, QPixmap> cache;
  return cache;
}

void fill_gradient(QPainter& painter, const QRectF& rect, QPointF from, QPointF to,
                   const QStringList& stops) {
  QLinearGradient g(from, to);
  // With one stop n is 0 and the test below avoids dividing by it; three stops land at 0, 0.5 and
  // 1. An empty list skips the loop, and Qt then uses its default black-to-white gradient.
  const qsizetype n = stops.size() - 1;
  for (qsizetype i = 0; i < stops.size(); ++i)
    g.setColorAt(n > 0 ? double(i) / double(n) : 0.0, QColor(stops[i]));
  painter.fillRect(rect, QBrush(g));
}

}  // namespace

QStringList BRAND_STOPS() {
  return {"#0EA5E9", "#6366F1"};
}

QPixmap logo_pixmap(const QStringList& stops_in, double size, double /*radius*/, double dpr) {
  const QStringList stops = stops_in.isEmpty() ? BRAND_STOPS() : stops_in;
  const int side = static_cast<int>(size * dpr);
  QPixmap pm(side, side);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The pixmap's ratio is already set, so the painter counts logical pixels and dpr must not enter
  // here: size 38 gives 38 / 64, about 0.59.
  p.scale(size / 64.0, size / 64.0);

  QLinearGradient bg(QPointF(0, 0), QPointF(64, 64));
  bg.setColorAt(0, QColor(stops.first()));
  bg.setColorAt(1, QColor(stops.last()));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(QRectF(0, 0, 64, 64), 16, 16);

  QPen pen(QColor("white"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Both the tubing and the hose are a U: down from top to the arc, a half turn, back up.
  auto u_shape = [&p](double left, double top, double arc_top, double diameter) {
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(left, arc_top + diameter / 2);
    path.arcTo(QRectF(left, arc_top, diameter, diameter), 180, 180);
    path.lineTo(left + diameter, top);
    p.drawPath(path);
  };
  u_shape(20, 14, 16, 24);  // tubing, ear pieces at the top ends
  u_shape(32, 40, 36, 16);  // hose, from the bottom of the tubing to the chest piece

  p.setPen(Qt::NoPen);
  p.setBrush(QColor("white"));
  p.drawEllipse(QPointF(48, 36), 5, 5);
  // The return value is made before the locals are destroyed, so the painter has to let go of the
  // pixmap first.
  p.end();
  return pm;
}

QIcon app_icon() {
  QIcon icon;
  for (int s : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(logo_pixmap(BRAND_STOPS(), s, 0, 1.0));
  return icon;
}

void paint_gradient(QPainter& painter, const QRectF& rect, const QStringList& stops) {
  fill_gradient(painter, rect, rect.topLeft(), rect.bottomRight(), stops);
}

void paint_gradient(QPainter& painter, const QRect& rect, const QStringList& stops) {
  // An integer rectangle's corner is its last pixel.
  fill_gradient(painter, QRectF(rect), QPointF(rect.topLeft()), QPointF(rect.bottomRight()), stops);
}

const QPixmap& zellige_tile(const QString& color, double alpha, int size) {
  // The opacity is compared exactly and the colour as text, so "#fff" and "#ffffff" make two
  // tiles.
  TileKey key{color, alpha, size};
  auto found = tiles().find(key);
  if (found != tiles().end()) return found->second;

  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor line(color);
  line.setAlphaF(static_cast<float>(alpha));
  p.setPen(QPen(line, 1.1));
  p.setBrush(Qt::NoBrush);
  const double c = size / 2.0;
  const double r = 0.3 * size;

  QPainterPath star;
  for (int k = 0; k < 16; ++k) {
    double a = std::numbers::pi / 8 * k;
    double d = k % 2 == 0 ? r : 0.74 * r;
    QPointF pt(c + std::cos(a) * d, c + std::sin(a) * d);
    if (k == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.drawPath(star);
  p.drawEllipse(QPointF(c, c), 0.32 * r, 0.32 * r);
  // The four links run from the star's tips to the middle of each edge, where those of a
  // neighbouring tile carry on.
  p.drawLine(QPointF(0, c), QPointF(c - r, c));
  p.drawLine(QPointF(c + r, c), QPointF(size, c));
  p.drawLine(QPointF(c, 0), QPointF(c, c - r));
  p.drawLine(QPointF(c, c + r), QPointF(c, size));
  // Each diamond is centred on a corner, so a tile holds a quarter of it and four tiles laid
  // together complete it. Its 6-pixel reach does not grow with size.
  for (QPointF corner : {QPointF(0, 0), QPointF(size, 0), QPointF(0, size), QPointF(size, size)}) {
    QPainterPath diamond;
    diamond.moveTo(corner.x(), corner.y() - 6);
    diamond.lineTo(corner.x() + 6, corner.y());
    diamond.lineTo(corner.x(), corner.y() + 6);
    diamond.lineTo(corner.x() - 6, corner.y());
    diamond.closeSubpath();
    p.drawPath(diamond);
  }
  p.end();
  return tiles().emplace(key, pm).first->second;
}

int zellige_tiles_drawn() {
  return static_cast<int>(tiles().size());
}

}  // namespace korvane
