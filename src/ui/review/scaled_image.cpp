/*
 * Shows one picture in a label: the constructor reads its size and puts the warning up when that
 * fails, and fit decodes the file anew for the pixel size it needs, so a readable picture appears
 * only after the first fit.
 */
#include "ui/review/scaled_image.h"

#include <QPixmap>
#include <cmath>

#include "core/review/images.h"
#include "core/storage/constants.h"

namespace korvane {

ScaledImage::ScaledImage(const QString& path_, QWidget* parent)
    : QLabel(parent), path(path_), natural(image_size(path_)) {
  setAlignment(Qt::AlignCenter);
  setStyleSheet(QStringLiteral("background: transparent;"));
  if (!natural.isValid() || natural.isEmpty()) warn_unreadable();
}

void ScaledImage::warn_unreadable() {
  // With natural invalid, a later fit returns at once and the warning stays.
  natural = {};
  img = {};
  setPixmap({});
  setText(QStringLiteral("⚠️ Image illisible"));
  setStyleSheet(QStringLiteral("color: ") + RED + ";");
}

void ScaledImage::fit(int max_w, int max_h, double zoom) {
  if (!natural.isValid()) return;
  // The zoom counts in doublings: 1 doubles the fitted size, -1 halves it, 0 keeps it.
  const double s = fit_scale(natural.width(), natural.height(), max_w, max_h) * std::pow(2.0, zoom);
  const int w = std::max(1, int(natural.width() * s)), h = std::max(1, int(natural.height() * s));
  double dpr = devicePixelRatioF();
  if (dpr == 0) dpr = 1.0;
  const QSize shown(int(w * dpr), int(h * dpr));
  img = load_image(path, shown);
  if (img.isNull()) {
    warn_unreadable();
    return;
  }
  QPixmap pm = QPixmap::fromImage(img.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pm.setDevicePixelRatio(dpr);
  setPixmap(pm);
  setFixedSize(w, h);
}

}  // namespace korvane
