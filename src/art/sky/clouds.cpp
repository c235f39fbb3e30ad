#include "art/sky/clouds.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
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

namespace {

QPainterPath outline_of(double s) {
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  for (const Lobe& l : LOBES) outline.addEllipse(QPointF(l.cx * s, l.cy * s), l.rx * s, l.ry * s);
  return outline.simplified();
}

// Rows of the fringe's rectangles, and the gap under which two changed runs of a band are one.
constexpr int FRINGE_BAND = 8;
constexpr int FRINGE_GAP = 6;
// A band's rectangle is taken into the one above it while the pixels they need fill at least this
// share of the rectangle holding both: a rim made of a few tall rectangles rather than many short
// ones costs the repaint far less, each rectangle being copied and sent on its own.
constexpr double FRINGE_FILL = 0.75;

}  // namespace

QPainterPath CloudSprites::path(double cx, double cy, double s) {
  const long long key = milli(s);
  auto it = outlines_.find(key);
  // Built from the first factor seen for this key; later ones with the same rounding share it.
  if (it == outlines_.end()) it = outlines_.emplace(key, outline_of(s)).first;
  return it->second.translated(cx, cy);
}

std::vector<QRect> CloudSprites::fringe(double s, double dpr, int shift) {
  const double a = 110 * s, b = 50 * s;
  // The sprite's coverage, laid as the sprite itself is.
  QImage mask(static_cast<int>(2 * a * dpr), static_cast<int>(2 * b * dpr), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(outline_of(s).translated(a, b));
  }
  const int w = mask.width(), span = w + shift;
  std::vector<QRect> out;
  // The rectangles reaching the band above, with the pixels they need; the band's own runs.
  std::vector<std::pair<QRect, long>> open, next;
  std::vector<QRect> runs;
  const auto area = [](const QRect& r) { return long(r.width()) * r.height(); };
  std::vector<char> changed(static_cast<size_t>(span));
  for (int top = 0; top < mask.height(); top += FRINGE_BAND) {
    const int rows = std::min(FRINGE_BAND, mask.height() - top);
    std::fill(changed.begin(), changed.end(), 0);
    for (int y = top; y < top + rows; ++y) {
      const uchar* row = mask.constScanLine(y);
      for (int x = 0; x < span; ++x) {
        const uchar was = x < w ? row[x] : 0, is = x >= shift ? row[x - shift] : 0;
        if (was != is) changed[static_cast<size_t>(x)] = 1;
      }
    }
    for (int x = 0; x < span;) {
      if (!changed[static_cast<size_t>(x)]) {
        ++x;
        continue;
      }
      int end = x + 1;  // one past the run, gaps narrower than FRINGE_GAP taken in
      for (int gap = 0; end < span && gap < FRINGE_GAP; ++end)
        gap = changed[static_cast<size_t>(end)] ? 0 : gap + 1;
      while (!changed[static_cast<size_t>(end - 1)]) --end;
      runs.emplace_back(x - 1, top, end - x + 2, rows);
      x = end;
    }
    next.clear();
    for (const QRect& r : runs) {
      auto above = std::find_if(open.begin(), open.end(), [&](const std::pair<QRect, long>& o) {
        return o.first.left() <= r.right() && r.left() <= o.first.right() &&
               double(o.second + area(r)) >= FRINGE_FILL * double(area(o.first | r));
      });
      if (above == open.end()) {
        next.emplace_back(r, area(r));
        continue;
      }
      next.emplace_back(above->first | r, above->second + area(r));
      open.erase(above);
    }
    runs.clear();
    for (const auto& o : open) out.push_back(o.first);
    open.swap(next);
  }
  for (const auto& o : open) out.push_back(o.first);
  return out;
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
