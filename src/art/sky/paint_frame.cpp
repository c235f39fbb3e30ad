#include "art/sky/paint_frame.h"

#include <cmath>

#include "art/sky/blit.h"

#include <QPainter>
#include <QPen>

namespace korvane::sky {

SkyPainter::SkyPainter(SkyColours colours, bool framed, double cat_scale)
    : c_(std::move(colours)),
      framed_(framed),
      cat_scale_(cat_scale),
      layers_(c_, framed),
      clouds_(c_.cloud) {}

void SkyPainter::paint(QPaintDevice& device, const SkyFrameInput& in) {
  layers_.layers(in.w, in.h, in.dpr);
  QPainter p(&device);
  draw(p, in, repaint_rects(p), nullptr);
  p.end();
}

void SkyPainter::paint(QPainter& p, const SkyFrameInput& in, const QRegion& region) {
  std::vector<QRectF> pieces;
  if (region.rectCount() > 1)
    for (const QRect& r : region) pieces.emplace_back(r);
  draw(p, in, pieces, &region);
}

void SkyPainter::draw(QPainter& p, const SkyFrameInput& in, const std::vector<QRectF>& pieces,
                      const QRegion* region) {
  const int w = in.w, h = in.h;
  const SkyLayers::Pair& layers = layers_.layers(w, h, in.dpr);

  p.setRenderHint(QPainter::Antialiasing);
  if (framed_) p.setClipRect(QRect(2, 2, w - 4, h - 4), region ? Qt::IntersectClip : Qt::ReplaceClip);
  draw_within(p, QPointF(0, 0), layers.bg, pieces);

  for (const SkyFrameInput::Cloud& cl : in.clouds) {
    const QPixmap& sprite = clouds_.image(cl.s, in.dpr);
    // On whole device pixels, where the sky's repaint expects it.
    const double r = sprite.devicePixelRatio();
    p.drawPixmap(QPointF(std::floor(std::round(cl.x * w * r) - sprite.width() / 2.0) / r,
                         std::floor(cl.y * h * r - sprite.height() / 2.0) / r),
                 sprite);
  }

  QPen bird_pen(c_.bird_col, 1.6);
  bird_pen.setCapStyle(Qt::RoundCap);
  p.setPen(bird_pen);
  p.setBrush(Qt::NoBrush);
  for (const Bird& b : in.flock) draw_bird(p, b, w, h, in.t);

  draw_within(p, QPointF(0, layers_.fg_top(h)), layers.fg, pieces);

  if (!framed_ && in.covers) {
    const ShadowStyle style = sky_shadow_style(c_.dark);
    shadows_.draw(p, *in.covers, style.shade, style.strength, in.dpr);
  }
  if (!in.eco) {
    draw_walking_cat(p, in.walker_feet, in.walker, in.walker_gaze, c_.cat_cols[0], c_.eye_col, cat_scale_,
                     in.t);
  }
  if (in.visitor) {
    SittingCat guest{in.visitor->feet, in.visitor->blink, in.visitor->look, {}, true, in.visitor->alpha};
    draw_sitting_cat(p, guest, c_, cat_scale_, in.t);
  }
  SittingCat own{in.sitter_feet,         in.sitter_blink, in.pet, in.sitter_gaze, false, 1.0,
                 in.visitor.has_value(), in.pointer_over};
  draw_sitting_cat(p, own, c_, cat_scale_, in.t);
  if (in.ball) draw_ball(p, *in.ball, w, cat_scale_);
  if (!in.hearts.empty()) draw_hearts(p, in.hearts);
  if (!in.eco) {
    for (const Leaf& lf : in.leaves) draw_leaf(p, lf, w, h, c_.leaf_cols);
  }
  if (framed_) {
    if (region)
      p.setClipRegion(*region);
    else
      p.setClipping(false);
    p.setPen(QPen(c_.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 16, 16);
  }
}

}  // namespace korvane::sky
