/*
 * Paints the still parts of the sky into two pixmaps: a full-size background, and a foreground
 * cropped to the rows from fg_top down. layers() is the way in: it builds both for a size and
 * pixel ratio, rounds their corners when framed, and keeps that one pair until the key changes.
 * Both are painted in whole-sky coordinates, so the foreground and its corner cut must shift by
 * the same fg_top.
 */
#include "art/sky/layers.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <random>

#include "art/sky/paint_medina.h"

namespace korvane::sky {

// The top row comes from the back hills' base less 1.4 times their amplitude, with 2 pixels to
// spare, or from the Medina's 215 scaled units above its base if that is higher. Clamped at 0 so
// the cropped layer is never taller than the sky.
int fg_top(int h, bool medina) {
  int top = static_cast<int>(h * HILLS[0].base - HILLS[0].amp * 1.4) - 2;
  if (medina) top = std::min(top, static_cast<int>(medina_base(h) - 215 * medina_scale(h)));
  return std::max(0, top);
}

QPointF sun_point(double w, double h, bool framed) {
  return framed ? QPointF(w - 70, 52) : QPointF(0.88 * w, 0.17 * h);
}

std::vector<Star> night_stars(double w, double h) {
  // A generator of their own, seeded alike at every build, so the stars stay in place.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> ux(0.0, w);
  std::uniform_real_distribution<double> uy(0.0, 0.5 * h);
  std::uniform_int_distribution<int> ua(70, 200);
  std::uniform_int_distribution<int> ur(0, 3);
  constexpr double radii[] = {0.8, 1.0, 1.3, 1.7};
  std::vector<Star> stars;
  for (int i = 0; i < 46; ++i) {
    // The four draws share one generator, so adding or reordering one would move the stars.
    const double x = ux(gen);
    const double y = uy(gen);
    const int a = ua(gen);
    const double r = radii[ur(gen)];
    stars.push_back({QPointF(x, y), a, r});
  }
  return stars;
}

namespace {

QPixmap device_pixmap(double w, double h, double dpr) {
  // Sizes round down to whole device pixels: 101 logical pixels at ratio 1.25 give 126.
  QPixmap pm(static_cast<int>(w * dpr), static_cast<int>(h * dpr));
  pm.setDevicePixelRatio(dpr);
  return pm;
}

}  // namespace

QPixmap SkyLayers::background(int w, int h, double dpr) const {
  QPixmap bg = device_pixmap(w, h, dpr);
  // The framed sky's corners are cut out afterwards, which needs an alpha channel; the backdrop's
  // layer stays opaque, which is quicker to draw.
  if (framed_) bg.fill(Qt::transparent);
  QPainter p(&bg);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, c_.top);
  sky.setColorAt(1, c_.bottom);
  p.fillRect(QRectF(0, 0, w, h), sky);

  const QPointF sun = sun_point(w, h, framed_);
  const QColor core(c_.dark ? "#E2E8F0" : "#FDE68A");
  QColor glow = core;
  glow.setAlpha(90);
  QColor clear = core;
  clear.setAlpha(0);
  QRadialGradient halo(sun, 70);
  halo.setColorAt(0, glow);
  halo.setColorAt(1, clear);
  p.setPen(Qt::NoPen);

  const bool nuit = c_.medina == "nuit";
  if (nuit) {
    // Stars go down before the halo and moon, which therefore cover them.
    for (const Star& st : night_stars(w, h)) {
      p.setBrush(QColor(255, 244, 214, st.alpha));
      p.drawEllipse(st.centre, st.radius, st.radius);
    }
  }
  p.setBrush(halo);
  p.drawEllipse(sun, 70, 70);
  p.setBrush(core);
  if (nuit) {
    QPainterPath disc;
    disc.addEllipse(sun, 22, 22);
    QPainterPath bite;
    // The bite's centre lies about 11.7 pixels from the moon's, so it runs out past the upper
    // right edge and leaves a crescent about 14.7 pixels thick at its widest.
    bite.addEllipse(sun + QPointF(10, -6), 19, 19);
    p.setBrush(QColor("#F8E7B5"));
    p.drawPath(disc.subtracted(bite));
  } else {
    p.drawEllipse(sun, 22, 22);
  }
  if (c_.medina.empty()) draw_mountains(p, w, h, c_.mountain_col, c_.snow_col);
  p.end();
  return bg;
}

QPixmap SkyLayers::foreground(int w, int h, double dpr) {
  const int y0 = fg_top(h);
  QPixmap fg = device_pixmap(w, h - y0, dpr);
  fg.fill(Qt::transparent);
  QPainter p(&fg);
  p.setRenderHint(QPainter::Antialiasing);
  // Lets everything below draw in whole-sky coordinates, with row y0 landing on the layer's first
  // row.
  p.translate(0, -y0);
  p.setPen(Qt::NoPen);
  const std::vector<QPainterPath>& paths = hills_.paths(w, h);
  const bool medina = !c_.medina.empty();
  for (std::size_t i = 0; i < std::min(paths.size(), c_.hill_cols.size()); ++i) {
    p.setBrush(c_.hill_cols[i]);
    p.drawPath(paths[i]);
    // The city stands on the back row and its shadow falls on the second, so later rows overlap
    // both. The pen is cleared after each call to keep outlines off the remaining hills.
    if (medina && i == 0) {
      draw_medina(p, w, h, c_);
      p.setPen(Qt::NoPen);
    }
    if (medina && i == 1) {
      draw_medina_shadow(p, w, h, c_.medina == "nuit");
      p.setPen(Qt::NoPen);
    }
  }
  if (framed_) {
    p.setFont(c_.caption_font);
    const QString caption = QString::fromUtf8(CAPTION);
    // The 24 is 12 pixels of padding on each side, matching the text's start at 24 in a pill
    // starting at 12. A 200-pixel caption gets a 224-pixel pill, cut to 156 in a sky 180 wide.
    const double tw = QFontMetricsF(p.font()).horizontalAdvance(caption) + 24;
    p.setBrush(c_.pill);
    p.drawRoundedRect(QRectF(12, h - 38, std::min(tw, w - 24.0), 28), 14, 14);
    p.setPen(c_.text_col);
    p.drawText(QRectF(24, h - 36, w - 36, 24), Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
  p.end();
  return fg;
}

void SkyLayers::round_corners(QPixmap& pixmap, int w, int h, double dy) const {
  // Qt composes only where a shape is drawn, so keeping the inside of the rounded frame
  // (destination-in) would leave the corners as they are: what lies outside it is cleared instead.
  QPainterPath mask;
  mask.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 16, 16);
  QPainterPath outside;
  outside.addRect(QRectF(-1, -1, w + 2, h + 2));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Only the source's alpha counts in this mode, so opaque black erases, and partly covered edge
  // pixels fade smoothly.
  p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  // dy is the sky row at which the pixmap starts: 0 for the background, fg_top for the foreground.
  p.translate(0, -dy);
  p.fillPath(outside.subtracted(mask), QColor(0, 0, 0));
}

const SkyLayers::Pair& SkyLayers::layers(int w, int h, double dpr) {
  const auto key = std::make_tuple(w, h, dpr);
  // One pair is kept, so alternating between two sizes rebuilds each time, and the returned
  // reference shows new pixmaps after a call with another key. Colours are not part of the key.
  if (key_ && *key_ == key) return layers_;
  QPixmap bg = background(w, h, dpr);
  QPixmap fg = foreground(w, h, dpr);
  if (framed_) {
    round_corners(bg, w, h, 0);
    round_corners(fg, w, h, fg_top(h));
  }
  layers_ = {std::move(bg), std::move(fg)};
  key_ = key;
  ++builds_;
  return layers_;
}

}  // namespace korvane::sky
