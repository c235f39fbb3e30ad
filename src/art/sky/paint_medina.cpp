/*
 * Builds the town from plain shapes scaled by medina_scale. draw_medina paints one quarter twice,
 * the second time through a mirroring transform, and draw_medina_quarter layers houses or mosque,
 * gate and tower from back to front. The ground shadow is a separate call that takes its height
 * from the middle hill's crest rather than from the town's base line. Most helpers change the
 * painter's brush and leave it changed, so each shape sets its own before drawing.
 */
#include "art/sky/paint_medina.h"

#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "art/sky/paint_hills.h"

namespace korvane::sky {

// The scale follows the height only between 420 and 980 pixels, so s stays within 0.3 and 0.7; at
// 700 it is 0.5.
double medina_scale(double h) {
  return MEDINA_SIZE * std::max(0.6, std::min(1.4, h / 700.0));
}

double medina_base(double h) {
  return 0.745 * h;
}

// The circle's radius is 0.56 of the width, so it bulges past the shaft and makes the horseshoe.
// For width 40 and height 52 the radius is 22.4 and the circle's centre sits 29.6 above the
// bottom. Height must be at least 1.12 times the width, or the circle dips below the bottom. The
// two shapes are united because the default odd-even fill would leave a hole where they overlap.
QPainterPath arch(double cx, double bottom, double width, double height) {
  const double r = 0.56 * width;
  const double spring = bottom - height + r;
  QPainterPath path;
  path.addRect(QRectF(cx - width / 2, spring, width, bottom - spring));
  QPainterPath dome;
  dome.addEllipse(QPointF(cx, spring), r, r);
  return path.united(dome);
}

// Cuts each shadow into strips 4 pixels apart that follow the crest, each made of seven bands
// fading downwards. By day, at full strength, the alphas run 46, 39, 32, 26, 19, 13, 6. Strips and
// bands are slightly larger than their step, so no gaps show between them.
std::vector<ShadowBand> medina_shadow_bands(double w, double h, bool night) {
  const double s = medina_scale(h);
  const double span = MEDINA_SPAN * s;
  const double base_a = night ? 70 : 46;
  std::vector<ShadowBand> bands;
  for (const auto& [xa, xb] : {std::pair{0.0, span}, std::pair{w - span, w}}) {
    for (double x = xa; x < xb; x += 4) {
      // Only the side facing the middle of the sky fades, over 50 pixels; the side on the window
      // edge keeps full strength.
      const double left = xa > 0 ? (x - xa) / 50.0 : 1.0;
      const double right = xb < w ? (xb - x) / 50.0 : 1.0;
      const double fade = std::max(0.0, std::min({1.0, left, right}));
      const double y = hill_y(1, x, w, h);
      for (int k = 0; k < 7; ++k) {
        const int a = static_cast<int>(base_a * fade * (1.0 - k / 7.0));
        if (a > 0) bands.push_back({QRectF(x, y + k * 1.6 * s, 4.2, 1.7 * s), a});
      }
    }
  }
  return bands;
}

void draw_medina_shadow(QPainter& p, double w, double h, bool night) {
  p.setPen(Qt::NoPen);
  for (const ShadowBand& b : medina_shadow_bands(w, h, night)) {
    p.setBrush(QColor(0, 20, 10, b.alpha));
    p.drawRect(b.rect);
  }
}

std::vector<QPainterPath> merlon_paths(double x0, double x1, double top, double size) {
  const int n = std::max(2, static_cast<int>((x1 - x0) / (1.6 * size)));
  const double step = (x1 - x0) / n;
  std::vector<QPainterPath> out;
  for (int k = 0; k < n; ++k) {
    const double mx = x0 + step * (k + 0.5);
    QPainterPath tri(QPointF(mx - 0.5 * size, top));
    tri.lineTo(mx - 0.5 * size, top - 0.6 * size);
    tri.lineTo(mx, top - 1.1 * size);
    tri.lineTo(mx + 0.5 * size, top - 0.6 * size);
    tri.lineTo(mx + 0.5 * size, top);
    tri.closeSubpath();
    out.push_back(std::move(tri));
  }
  return out;
}

// The parts are stacked upwards from base: hall to 40 units, cornice to 43, drum to 60, dome to
// 104, then the gold mast. Changing one height moves everything above it.
void draw_mosque(QPainter& p, double mx, double base, double s, const QColor& wall, bool night,
                 const SkyColours& c) {
  const double hall_w = 112 * s, hall_h = 40 * s;
  const double drum_w = 50 * s, drum_h = 17 * s;
  const double rw = 30 * s, rh = 44 * s;
  const double top = base - hall_h - 3 * s;
  const double dome_base = top - drum_h;
  const double tip = dome_base - rh;

  p.setPen(Qt::NoPen);
  p.setBrush(wall);
  p.drawRect(QRectF(mx - hall_w / 2, base - hall_h, hall_w, hall_h + FOOT * s));
  p.setBrush(c.zellige);
  p.drawRect(QRectF(mx - hall_w / 2 - 3 * s, base - hall_h - 3 * s, hall_w + 6 * s, 4 * s));
  p.setBrush(c.city_open);
  for (int k = 0; k < 5; ++k) p.drawPath(arch(mx + (k - 2) * 21 * s, base - 3 * s, 12 * s, 25 * s));
  p.setBrush(wall.lighter(104));
  p.drawRect(QRectF(mx - drum_w / 2, top - drum_h, drum_w, drum_h));
  p.setBrush(c.city_open);
  for (int k = -1; k <= 1; ++k) p.drawPath(arch(mx + k * 14 * s, top - 3 * s, 5 * s, 10 * s));

  // The dome is 60 units wide on a drum of 50, and the control points at 1.08 rw make its sides
  // swell slightly before closing at the tip.
  QPainterPath dome(QPointF(mx - rw, dome_base));
  dome.cubicTo(mx - 1.08 * rw, dome_base - 0.62 * rh, mx - 0.42 * rw, dome_base - 0.93 * rh, mx,
               dome_base - rh);
  dome.cubicTo(mx + 0.42 * rw, dome_base - 0.93 * rh, mx + 1.08 * rw, dome_base - 0.62 * rh, mx + rw,
               dome_base);
  dome.closeSubpath();
  // The gradient uses the quarter's own coordinates, so it is mirrored with the mosque: the light
  // side, at the left here, shows on the right in draw_medina.
  QLinearGradient grad(mx - rw, 0, mx + rw, 0);
  grad.setColorAt(0, QColor(night ? "#2A5272" : "#FFFFFF"));
  grad.setColorAt(0.45, QColor(night ? "#1D3E5A" : "#EEF2F6"));
  grad.setColorAt(1, QColor(night ? "#132C42" : "#CBD7E2"));
  p.setBrush(grad);
  p.drawPath(dome);

  p.setPen(QPen(QColor(c.zellige), 2.2 * s));
  p.drawLine(QPointF(mx - rw, dome_base), QPointF(mx + rw, dome_base));
  p.setPen(Qt::NoPen);
  const QColor gold(night ? "#D4A853" : "#B7832F");
  p.setBrush(gold);
  p.drawRect(QRectF(mx - 0.8 * s, tip - 12 * s, 1.6 * s, 12 * s));
  p.drawEllipse(QPointF(mx, tip - 5 * s), 2.4 * s, 2.4 * s);
  QPainterPath moon;
  moon.addEllipse(QPointF(mx, tip - 16 * s), 4.6 * s, 4.6 * s);
  // The cutting circle is shifted far enough to cross the moon's rim, which leaves an open
  // crescent instead of a ring.
  QPainterPath cut;
  cut.addEllipse(QPointF(mx + 2.2 * s, tip - 17.4 * s), 3.9 * s, 3.9 * s);
  p.drawPath(moon.subtracted(cut));
}

void draw_medina_quarter(QPainter& p, double base, double s, bool mosque, const SkyColours& c) {
  const bool night = c.medina == "nuit";
  p.setPen(Qt::NoPen);
  const double x0 = 14 * s;
  const QColor& far = c.city_shade;
  const QColor& near = c.city_col;

  // Here x is in pixels, while wd and ht are in units and are multiplied by s inside. The wall
  // runs FOOT units below base, and the window's foot sits at 35% of the height.
  const auto house = [&](double x, double wd, double ht, const QColor& col, bool win) {
    p.setBrush(col);
    p.drawRect(QRectF(x, base - ht * s, wd * s, (ht + FOOT) * s));
    if (win) {
      p.setBrush(c.city_open);
      p.drawPath(arch(x + wd * s * 0.5, base - ht * s * 0.35, 7 * s, 13 * s));
    }
  };
  // Unlike in house, all lengths here are pixels, so callers multiply by s first.
  const auto merlons = [&](double a, double b, double top, const QColor& col, double size) {
    p.setBrush(col);
    for (const QPainterPath& m : merlon_paths(a, b, top, size)) p.drawPath(m);
  };
  const auto finial = [&](double cx, double top, const QColor& col) {
    p.setBrush(col);
    p.drawRect(QRectF(cx - 0.8 * s, top - 18 * s, 1.6 * s, 18 * s));
    const double radii[] = {3.2, 2.6, 2.0};
    for (int k = 0; k < 3; ++k) {
      p.drawEllipse(QPointF(cx, top - (5 + 5.5 * k) * s), radii[k] * s, radii[k] * s);
    }
  };

  // Drawn first so that nearer walls overlap it: the near house, 34 units high against 40, leaves
  // a strip of this one showing above its roof.
  house(x0 + 212 * s, 58, 40, far, false);
  if (mosque) {
    draw_mosque(p, x0 + 96 * s, base, s, far, night, c);
  } else {
    house(x0 + 50 * s, 60, 46, far, true);
    house(x0 + 98 * s, 56, 34, far, false);
  }
  house(x0 + 226 * s, 52, 34, near, true);

  const double gx = x0 + 176 * s;
  p.setBrush(near);
  p.drawRect(QRectF(gx - 44 * s, base - 70 * s, 88 * s, (70 + FOOT) * s));
  merlons(gx - 44 * s, gx + 44 * s, base - 70 * s, near, 9 * s);
  p.setBrush(c.zellige);
  // The tiled arch is drawn first and the smaller opening over it on the same base, which leaves a
  // border 3 units wide beside the shaft and 5 at the crown.
  p.drawPath(arch(gx, base, 40 * s, 52 * s));
  p.setBrush(night ? c.city_open : c.city_open.darker(115));
  p.drawPath(arch(gx, base, 34 * s, 47 * s));

  if (night) {
    const double lx = gx, ly = base - 30 * s;
    const QColor gcol(255, 0xE7, 0xA3, 150);
    // The outer stop keeps the same colour with alpha 0, so the glow fades out without changing
    // hue.
    QColor clear = gcol;
    clear.setAlpha(0);
    QRadialGradient glow(QPointF(lx, ly), 18 * s);
    glow.setColorAt(0, gcol);
    glow.setColorAt(1, clear);
    p.setBrush(glow);
    p.drawEllipse(QPointF(lx, ly), 18 * s, 18 * s);
    p.setBrush(QColor("#8A5A1C"));
    p.drawRect(QRectF(lx - 0.6 * s, base - 47 * s, 1.2 * s, 12 * s));
    QPainterPath lamp(QPointF(lx, ly - 7 * s));
    lamp.lineTo(lx + 4.5 * s, ly - 2 * s);
    lamp.lineTo(lx + 3 * s, ly + 5 * s);
    lamp.lineTo(lx - 3 * s, ly + 5 * s);
    lamp.lineTo(lx - 4.5 * s, ly - 2 * s);
    lamp.closeSubpath();
    p.setBrush(QColor("#F2C46D"));
    p.drawPath(lamp);
  }

  const double tx = x0 + 20 * s, tw = 28 * s, th = 150 * s;
  p.setBrush(near);
  p.drawRect(QRectF(tx - tw / 2, base - th, tw, th + FOOT * s));
  p.setBrush(c.zellige);
  p.drawRect(QRectF(tx - tw / 2, base - th + 10 * s, tw, 4 * s));
  merlons(tx - tw / 2, tx + tw / 2, base - th, near, 7 * s);
  for (int k = 0; k < 3; ++k) {
    p.setBrush(c.city_open);
    p.drawPath(arch(tx, base - th + (42 + 34 * k) * s, 7 * s, 15 * s));
  }
  p.setBrush(near);
  p.drawRect(QRectF(tx - 7 * s, base - th - 22 * s, 14 * s, 22 * s));
  QPainterPath cup(QPointF(tx - 8 * s, base - th - 22 * s));
  cup.quadTo(tx, base - th - 36 * s, tx + 8 * s, base - th - 22 * s);
  cup.closeSubpath();
  p.drawPath(cup);
  finial(tx, base - th - 31 * s, QColor(night ? "#D4A853" : "#B7832F"));
}

void draw_medina(QPainter& p, double w, double h, const SkyColours& c) {
  const double s = medina_scale(h);
  const double base = medina_base(h);
  for (const bool mirror : {false, true}) {
    p.save();
    if (mirror) {
      // The translation must come before the flip, so that x lands on w - x; the other way round
      // the quarter would fall outside the left edge.
      p.translate(w, 0);
      p.scale(-1, 1);
    }
    draw_medina_quarter(p, base, s, mirror, c);
    p.restore();
  }
}

}  // namespace korvane::sky
