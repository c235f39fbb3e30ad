#include "art/backdrop/layers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/theme/palettes.h"

namespace korvane::backdrop {

QColor blend_q(const QColor& a, const QColor& b, double t) {
  const std::string mixed = blend(a.name().toStdString(), b.name().toStdString(), t);
  return QColor(QString::fromStdString(mixed));
}

int halo_alpha(int i, bool dark) {
  const double k = dark ? 9 : 6;
  return static_cast<int>(k * std::pow(1.0 - static_cast<double>(i) / (HALO + 2), 0.6)) + 1;
}

void draw_halos(QPainter& p, const std::vector<QRectF>& cards, bool dark) {
  QColor shade = dark ? QColor(24, 40, 70) : QColor(0, 0, 0);
  p.save();
  p.setPen(Qt::NoPen);
  for (QRectF r : cards) {
    r.translate(0, 3);
    for (int i = HALO; i > 0; i -= 2) {
      shade.setAlpha(halo_alpha(i, dark));
      p.setBrush(shade);
      p.drawRoundedRect(r.adjusted(-i, -i, i, i), 16 + i, 16 + i, Qt::AbsoluteSize);
    }
  }
  p.restore();
}

const QPixmap& base(LayerCache& cache, int w, int h, const QColor& top, const QColor& bottom,
                    const std::string& key) {
  const LayerKey k{key, {}, w, h};
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  QPixmap pm(std::max(1, w), std::max(1, h));
  pm.setDevicePixelRatio(1.0);
  {
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
  }
  return cache.emplace(k, std::move(pm)).first->second;
}

}  // namespace korvane::backdrop
