#include "art/sky/clouds.h"

#include <QPainter>
#include <cmath>

namespace korvane::sky {

namespace {

long long milli(double s) {
  return std::llround(s * 1000.0);
}

struct Lobe {
  double cx, cy, rx, ry;
};
constexpr Lobe LOBES[] = {
    {-38, 6, 30, 20}, {-10, -8, 34, 28}, {24, -2, 30, 24}, {48, 8, 24, 17}, {6, 12, 52, 16}};

}  // namespace

QPainterPath CloudSprites::path(double cx, double cy, double s) {
  const long long key = milli(s);
  auto it = outlines_.find(key);
  if (it == outlines_.end()) {
    // Built from the first factor seen for this key; later ones with the same rounding share it.
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const Lobe& l : LOBES) outline.addEllipse(QPointF(l.cx * s, l.cy * s), l.rx * s, l.ry * s);
    it = outlines_.emplace(key, outline.simplified()).first;
  }
  return it->second.translated(cx, cy);
}

QRectF CloudSprites::outline_box(double s) {
  QRectF box;
  for (const Lobe& l : LOBES) box |= QRectF(l.cx - l.rx, l.cy - l.ry, 2 * l.rx, 2 * l.ry);
  return {box.topLeft() * s, box.size() * s};
}

const QPixmap& CloudSprites::image(double s, double dpr) {
  const auto key = std::make_pair(milli(s), dpr);
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
  const double a = 110 * s, b = 50 * s;
  QPixmap pm(static_cast<int>(2 * a * dpr), static_cast<int>(2 * b * dpr));
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QColor col = cloud_;
  col.setAlphaF(cloud_.alphaF() * alpha_factor(s));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(path(a, b, s));
  p.end();
  return sprites_.emplace(key, std::move(pm)).first->second;
}

}  // namespace korvane::sky
