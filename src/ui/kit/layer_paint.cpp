#include "ui/kit/layer_paint.h"

#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <cmath>

namespace korvane {

QImage paint_layer(const QRect& area, double dpr, const std::function<void(QPainter&, const QRect&)>& paint) {
  QImage layer(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  const auto draw = [&] {
    QPainter p(&layer);
    p.translate(-area.topLeft());
    paint(p, area);
  };
  QSemaphore done;
  if (QThreadPool::globalInstance()->tryStart([&] {
        draw();
        done.release();
      }))
    done.acquire();
  else
    draw();
  return layer;
}

void paint_layered(QWidget* w, const QRegion& exposed,
                   const std::function<void(QPainter&, const QRect&)>& paint) {
  const QRect area = exposed.boundingRect() & w->rect();
  if (area.isEmpty()) return;
  QPainter(w).drawImage(area.topLeft(), paint_layer(area, w->devicePixelRatioF(), paint));
}

}  // namespace korvane
