/*
 * Lays shapes down as a coverage value per pixel and turns the finished mask into one image of a
 * single colour. paint_round_stroke runs the whole path: device_box checks the painter and gives a
 * box with a transform into it, segments go to thin_line or capsule and lone points to disc, image
 * colours the mask and draw_layer puts it on the device. limit_to narrows the row spans that
 * shapes consult while they are laid, so it has to be called before them.
 */
#include "art/portrait/coverage.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace korvane::ink {

// The touched span starts reversed, from w_ to -1, so the first shape's min and max set it and
// image runs no loop over an untouched row. A negative size counts as zero.
Coverage::Coverage(QSize size, bool smooth, Mix mix)
    : w_(std::max(0, size.width())),
      h_(std::max(0, size.height())),
      smooth_(smooth),
      mix_(mix),
      a_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0.0f),
      lo_(static_cast<std::size_t>(h_), 0),
      hi_(static_cast<std::size_t>(h_), w_ - 1),
      used_lo_(static_cast<std::size_t>(h_), w_),
      used_hi_(static_cast<std::size_t>(h_), -1) {}

void Coverage::limit_to(const QImage& clip) {
  // Clear pixels are cut off at the two ends of a row; holes between them stay open, so image
  // still needs the clip. A row that is clear throughout ends with lo at w_ and hi at w_ - 1, an
  // empty span. Earlier limits are overwritten, not intersected.
  for (int y = 0; y < h_; ++y) {
    const QRgb* m = reinterpret_cast<const QRgb*>(clip.constScanLine(y));
    int lo = 0, hi = w_ - 1;
    while (lo <= hi && qAlpha(m[lo]) == 0) ++lo;
    while (hi >= lo && qAlpha(m[hi]) == 0) --hi;
    lo_[static_cast<std::size_t>(y)] = lo;
    hi_[static_cast<std::size_t>(y)] = hi;
  }
}

namespace {

// floor and ceil without a library call (the build targets plain x86-64).
int floor_int(double v) {
  const int i = static_cast<int>(v);
  // The cast cuts towards zero, so -1.5 gives -1 and has to go one lower, to -2.
  return v < i ? i - 1 : i;
}
int ceil_int(double v) {
  const int i = static_cast<int>(v);
  return v > i ? i + 1 : i;
}

}  // namespace

void Coverage::capsule(QPointF a, QPointF b, double half) {
  if (!(half > 0) || w_ == 0 || h_ == 0) return;
  const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y(), dx = bx - ax, dy = by - ay;
  if (!std::isfinite(ax + ay + bx + by)) return;
  const double len2 = dx * dx + dy * dy;
  const double reach = smooth_ ? half + 0.5 : half;
  // Clamping to just outside the mask comes before the conversion, since casting a double beyond
  // the int range is undefined.
  int y0 = std::max(0, floor_int(std::max(-1.0, std::min(ay, by) - reach)));
  int y1 = std::min(h_ - 1, ceil_int(std::min(double(h_), std::max(ay, by) + reach)));
  const int bx0 = std::max(0, floor_int(std::max(-1.0, std::min(ax, bx) - reach)));
  const int bx1 = std::min(w_ - 1, ceil_int(std::min(double(w_), std::max(ax, bx) + reach)));
  if (y0 > y1 || bx0 > bx1) return;
  // Along a row, both the position t along the stroke and the signed distance from its axis grow
  // by a fixed step per pixel; only past the ends does the distance become the one to an end point.
  // A slanted stroke crosses each row within a band whose middle moves by a fixed step per row.
  const double len = std::sqrt(len2);
  // (nx, ny) is the stroke's unit normal. For a stroke of no length it is zero and t stays 0, so
  // each pixel takes the end-point branch and the capsule becomes a disc.
  const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  const double t_step = len2 > 0 ? dx / len2 : 0;
  const bool banded = std::abs(nx) > 1e-3;
  // The axis meets a row at x = ax + (yc - ay) · dx / dy, and the band extends reach / |nx| to
  // each side. At 45° with half 2, antialiased, reach is 2.5 and spread about 3.54.
  const double mid_step = banded ? -ny / nx : 0, spread = banded ? reach / std::abs(nx) : 0;
  const auto mid_at = [&](double yc) { return ax + (yc - ay) * mid_step; };
  const bool over = mix_ == Mix::over;
  if (banded && std::abs(mid_step) > 1e-9) {
    // The rows where the band meets the columns bx0..bx1 at all.
    const double lo = bx0 - spread, hi = bx1 + 1 + spread;  // band middles that reach the columns
    // Solves mid_at for the rows where the band's middle passes lo and hi; the 0.5 turns a row's
    // centre into its index. An upright stroke is kept out, as this would divide by its mid_step
    // of 0.
    double ya = ay + (lo - ax) / mid_step - 0.5, yb = ay + (hi - ax) / mid_step - 0.5;
    if (ya > yb) std::swap(ya, yb);
    y0 = std::max(y0, floor_int(std::max(-1.0, ya)));
    y1 = std::min(y1, ceil_int(std::min(double(h_), yb)));
  }
  for (int y = y0; y <= y1; ++y) {
    const auto row_at = static_cast<std::size_t>(y);
    const double yc = y + 0.5;
    int x0 = std::max(bx0, lo_[row_at]), x1 = std::min(bx1, hi_[row_at]);
    if (banded) {
      const double mid = mid_at(yc);
      x0 = std::max(x0, floor_int(mid - spread - 0.5));
      x1 = std::min(x1, ceil_int(mid + spread - 0.5));
    }
    if (x0 > x1) continue;
    float* row = a_.data() + row_at * static_cast<std::size_t>(w_);
    const double xs = x0 + 0.5;
    // t and side are worked out afresh for each row, so rounding in the per-pixel steps can't
    // build up from row to row.
    double t = len2 > 0 ? ((xs - ax) * dx + (yc - ay) * dy) / len2 : 0;
    double side = (xs - ax) * nx + (yc - ay) * ny;
    for (int x = x0; x <= x1; ++x, t += t_step, side += nx) {
      double d;
      if (t > 0 && t < 1) {
        d = std::abs(side);
      } else {
        const double ex = (t <= 0 ? ax : bx) - (x + 0.5), ey = (t <= 0 ? ay : by) - yc;
        d = std::sqrt(ex * ex + ey * ey);
      }
      if (d >= reach) continue;
      // The length shared by the pixel's interval [d - 0.5, d + 0.5] and the stroke's [-half,
      // half]. With half 2, d = 1 gives 1 and d = 2 gives 0.5.
      const double c = smooth_ ? std::min(d + 0.5, half) - std::max(d - 0.5, -half) : 1.0;
      if (c <= 0) continue;
      const float v = static_cast<float>(std::min(c, 1.0));
      // Two coverages of 0.5 make 0.75 with over and stay 0.5 with join.
      row[x] = over ? row[x] + v * (1.0f - row[x]) : std::max(row[x], v);
    }
    // The whole span is kept as touched: the image skips what stayed clear.
    used_lo_[row_at] = std::min(used_lo_[row_at], x0);
    used_hi_[row_at] = std::max(used_hi_[row_at], x1);
  }
}

void Coverage::mark(int x, int y, float v) {
  // thin_line and disc rely on this check, as they may pass pixels just outside the mask.
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || v <= 0) return;
  const auto row_at = static_cast<std::size_t>(y);
  if (x < lo_[row_at] || x > hi_[row_at]) return;
  float& cell = a_[row_at * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
  cell = mix_ == Mix::over ? cell + v * (1.0f - cell) : std::max(cell, v);
  used_lo_[row_at] = std::min(used_lo_[row_at], x);
  used_hi_[row_at] = std::max(used_hi_[row_at], x);
}

void Coverage::thin_line(QPointF a, QPointF b, double alpha) {
  if (!(alpha > 0) || !std::isfinite(a.x() + a.y() + b.x() + b.y())) return;
  // One pixel per step along the major axis (split between the two nearest when antialiased), at
  // the strength of the line's width: how a raster painter draws lines under a pixel wide.
  const bool steep = std::abs(b.y() - a.y()) > std::abs(b.x() - a.x());
  double u0 = steep ? a.y() : a.x(), u1 = steep ? b.y() : b.x();
  double v0 = steep ? a.x() : a.y(), v1 = steep ? b.x() : b.y();
  if (u0 > u1) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  const double slope = u1 > u0 ? (v1 - v0) / (u1 - u0) : 0;
  const int limit = steep ? h_ : w_;
  // A pixel is drawn when its centre lies between u0 and u1: from 2.2 to 5.8 that is pixels 2 to
  // 5.
  const int first = std::max(0, ceil_int(std::max(-1.0, u0 - 0.5)));
  const int last = std::min(limit - 1, floor_int(std::min(double(limit), u1 - 0.5)));
  const auto k = static_cast<float>(std::min(alpha, 1.0));
  for (int u = first; u <= last; ++u) {
    const double v = v0 + (u + 0.5 - u0) * slope;
    if (smooth_) {
      const double at = v - 0.5;
      const int i = floor_int(at);
      // f is the share of the farther pixel: v = 3.7 gives at = 3.2, so pixel 3 takes 0.8 of the
      // strength and pixel 4 takes 0.2.
      const auto f = static_cast<float>(at - i);
      steep ? mark(i, u, k * (1 - f)) : mark(u, i, k * (1 - f));
      steep ? mark(i + 1, u, k * f) : mark(u, i + 1, k * f);
    } else {
      const int i = floor_int(v);
      steep ? mark(i, u, k) : mark(u, i, k);
    }
  }
}

void Coverage::disc(QPointF c, double r) {
  if (!smooth_) return capsule(c, c, r);
  if (!(r > 0) || !std::isfinite(c.x() + c.y())) return;
  // Pixels the rim crosses are measured on a 4 × 4 grid, so that even a dot of a pixel or two
  // carries the ink of its area.
  const int x0 = floor_int(std::max(-1.0, c.x() - r)), x1 = ceil_int(std::min(double(w_), c.x() + r));
  const int y0 = floor_int(std::max(-1.0, c.y() - r)), y1 = ceil_int(std::min(double(h_), c.y() + r));
  // A pixel's corner is about 0.71 from its centre, so a pixel centred nearer than r - 0.75 is
  // fully inside and one beyond r + 0.75 fully outside. With r = 2 the squared bounds are 1.5625
  // and 7.5625. For r up to 0.75 the -1 sends every pixel within the outer bound to the grid.
  const double r2 = r * r, inner = r > 0.75 ? (r - 0.75) * (r - 0.75) : -1.0, outer = (r + 0.75) * (r + 0.75);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double ex = x + 0.5 - c.x(), ey = y + 0.5 - c.y(), d2 = ex * ex + ey * ey;
      if (d2 >= outer) continue;
      float v = 1.0f;
      if (d2 > inner) {
        int in = 0;
        for (int j = 0; j < 4; ++j) {
          const double sy = y + (j + 0.5) / 4 - c.y();
          for (int i = 0; i < 4; ++i) {
            const double sx = x + (i + 0.5) / 4 - c.x();
            in += sx * sx + sy * sy < r2;
          }
        }
        v = static_cast<float>(in) / 16.0f;
      }
      mark(x, y, v);
    }
}

QImage Coverage::image(const QColor& col, const QImage& clip) const {
  QImage out(w_, h_, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  const QRgb rgb = col.rgba();
  std::array<QRgb, 256> shade;
  // The colour's own alpha is left out of the table and multiplied in below.
  for (int k = 0; k < 256; ++k)
    shade[static_cast<std::size_t>(k)] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), k));
  const float alpha = static_cast<float>(qAlpha(rgb)) / 255.0f;
  for (int y = 0; y < h_; ++y) {
    const auto row_at = static_cast<std::size_t>(y);
    const float* cov = a_.data() + row_at * static_cast<std::size_t>(w_);
    const QRgb* mask = clip.isNull() ? nullptr : reinterpret_cast<const QRgb*>(clip.constScanLine(y));
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = used_lo_[row_at]; x <= used_hi_[row_at]; ++x) {
      if (cov[x] == 0.0f) continue;
      const float m = mask ? static_cast<float>(qAlpha(mask[x])) : 255.0f;
      // Coverage and alpha are at most 1 and m at most 255, so the index stays within the table.
      // Half coverage of an opaque colour gives 127.5, rounded to 128.
      line[x] = shade[static_cast<std::size_t>(cov[x] * alpha * m + 0.5f)];
    }
  }
  return out;
}

std::optional<DeviceBox> device_box(const QPainter& p, const QRectF& bounds) {
  const QPaintDevice* device = p.device();
  const QPaintEngine* engine = p.paintEngine();
  if (!device || !engine || engine->type() != QPaintEngine::Raster || device->devicePixelRatio() != 1 ||
      p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QTransform t = p.combinedTransform();
  // Circles stay circles: the two axes' images are perpendicular and of one length.
  const double ux = t.m11(), uy = t.m12(), vx = t.m21(), vy = t.m22();
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (!t.isAffine() || lu == 0 || std::abs(ux * vx + uy * vy) > 1e-9 * lu * lv ||
      std::abs(lu - lv) > 1e-9 * lu)
    return std::nullopt;
  // The extra pixel on each side leaves room for soft edges. to_box applies t first and the shift
  // after: with the box at (10, 20), device point (12, 25) becomes (2, 5).
  const QRect box = t.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) &
                    QRect(0, 0, device->width(), device->height());
  return DeviceBox{box, t * QTransform::fromTranslate(-box.x(), -box.y()), lu};
}

QImage clip_mask(const QPainter& p, const DeviceBox& d, const QPainterPath& clip) {
  // Qt paints fastest on premultiplied ARGB; the mask is read from its alpha.
  QImage mask(d.box.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  QPainter m(&mask);
  m.setRenderHint(QPainter::Antialiasing, p.testRenderHint(QPainter::Antialiasing));
  m.setTransform(d.to_box);
  m.setPen(Qt::NoPen);
  m.setBrush(Qt::black);
  m.drawPath(clip);
  return mask;
}

void draw_layer(QPainter& p, const DeviceBox& d, const QImage& layer) {
  p.save();
  p.resetTransform();
  p.drawImage(d.box.topLeft(), layer);
  p.restore();
}

bool paint_round_stroke(QPainter& p, const QPainterPath& path, const QPen& pen) {
  if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::RoundCap || pen.joinStyle() != Qt::RoundJoin ||
      pen.isCosmetic() || pen.brush().style() != Qt::SolidPattern || !(pen.widthF() > 0))
    return false;
  const double w = pen.widthF();
  const auto d = device_box(p, path.controlPointRect().adjusted(-w, -w, w, w));
  if (!d) return false;
  // Nothing would show, but the pen is one this function handles, so it reports the stroke as
  // done.
  if (d->box.isEmpty()) return true;
  Coverage cov(d->box.size(), p.testRenderHint(QPainter::Antialiasing), Coverage::Mix::join);
  const double device_w = w * d->scale;
  for (const QPolygonF& poly : path.toSubpathPolygons(d->to_box)) {
    if (poly.size() == 1 && device_w > 1) cov.disc(poly[0], device_w / 2);
    // Each capsule brings its own round ends, so two that share a point form the round joint. A
    // pen of 1.5 at scale 2 is 3 pixels wide, which makes half 1.5.
    for (qsizetype i = 0; i + 1 < poly.size(); ++i)
      if (device_w <= 1)
        cov.thin_line(poly[i], poly[i + 1], device_w);
      else
        cov.capsule(poly[i], poly[i + 1], device_w / 2);
  }
  draw_layer(p, *d, cov.image(pen.color()));
  return true;
}

}  // namespace korvane::ink
