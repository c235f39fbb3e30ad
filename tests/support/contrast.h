#pragma once

// The contrast of two colours as readability guidelines measure it: (L1 + 0.05) / (L2 + 0.05) over
// the relative luminances, from 1 (the same) to 21 (black on white). Text wants 4.5 at least.

#include <QColor>
#include <algorithm>
#include <cmath>

namespace korvane::testing {

inline double luminance(const QColor& c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

inline double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace korvane::testing
