#include "ui/review/scaled_image.h"

#include <QPixmap>
#include <cmath>

#include "core/review/images.h"
#include "core/storage/constants.h"

namespace korvane {

ScaledImage::ScaledImage(const QString& path_, QWidget* parent)
    : QLabel(parent), path(path_), img(load_image(path_)) {
  setAlignment(Qt::AlignCenter);
  setStyleSheet(QStringLiteral("background: transparent;"));
  if (img.isNull()) {
    setText(QStringLiteral("⚠️ Image illisible"));
    setStyleSheet(QStringLiteral("color: ") + RED + ";");
  }
}

void ScaledImage::fit(int max_w, int max_h, double zoom) {
  if (img.isNull()) return;
  const double s = fit_scale(img.width(), img.height(), max_w, max_h) * std::pow(2.0, zoom);
  const int w = std::max(1, int(img.width() * s)), h = std::max(1, int(img.height() * s));
  double dpr = devicePixelRatioF();
  if (dpr == 0) dpr = 1.0;
  QPixmap pm = QPixmap::fromImage(
      img.scaled(int(w * dpr), int(h * dpr), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pm.setDevicePixelRatio(dpr);
  setPixmap(pm);
  setFixedSize(w, h);
}

}  // namespace korvane
