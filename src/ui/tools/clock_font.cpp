/*
 * Picks the family for clock digits once, builds fonts from it, and finds by bisection the largest
 * pixel size at which a sample text fits a given box.
 */
#include "ui/tools/clock_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cmath>

namespace korvane {

namespace {

const QString& clock_family() {
  static const QString family = QFontDatabase::families().contains(QStringLiteral("Bahnschrift"))
                                    ? QStringLiteral("Bahnschrift")
                                    : QStringLiteral("Segoe UI");
  return family;
}

}  // namespace

QFont clock_font(double px, std::optional<QFont::Weight> weight) {
  QFont f(clock_family());
  f.setWeight(weight.value_or(QFont::Light));
  f.setPixelSize(std::max(8, static_cast<int>(std::trunc(px))));
  return f;
}

int fit_clock_px(const QString& sample, double w, double h) {
  int lo = 8, hi = 600;
  while (lo < hi) {
    // Rounding the middle up keeps the loop moving: with lo 8 and hi 9, mid is 9, so either lo
    // rises to 9 or hi drops to 8.
    int mid = (lo + hi + 1) / 2;
    QFontMetrics fm(clock_font(mid));
    if (fm.horizontalAdvance(sample) <= w && fm.tightBoundingRect(sample).height() <= h)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace korvane
