/*
 * Reads the paint engine's system clip as logical rectangles and cuts a pixmap's drawing into one
 * piece for each rectangle it meets.
 */
#include "art/sky/blit.h"

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>

namespace korvane::sky {

std::vector<QRectF> repaint_rects(QPainter& p) {
  std::vector<QRectF> out;
  const QRegion limit = p.paintEngine() ? p.paintEngine()->systemClip() : QRegion();
  if (limit.rectCount() <= 1) return out;
  // The system clip is in device pixels; the inverse transform brings it into painter coordinates.
  const QTransform to_logical = p.deviceTransform().inverted();
  for (const QRect& r : limit) out.push_back(to_logical.mapRect(QRectF(r)));
  return out;
}

void draw_within(QPainter& p, QPointF at, const QPixmap& pm, const std::vector<QRectF>& rects) {
  if (rects.empty()) {
    p.drawPixmap(at, pm);
    return;
  }
  const double r = pm.devicePixelRatio();
  const QRectF whole(at, QSizeF(pm.size()) / r);
  for (const QRectF& piece : rects) {
    const QRectF target = piece.intersected(whole);
    if (target.isEmpty()) continue;
    // Source counts the pixmap's own pixels: at ratio 2, a piece starting 10 logical pixels in
    // reads from pixel 20.
    const QRectF source((target.topLeft() - at) * r, target.size() * r);
    p.drawPixmap(target, pm, source);
  }
}

}  // namespace korvane::sky
