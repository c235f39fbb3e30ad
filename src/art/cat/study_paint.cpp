/*
 * Paints the frame from back to front: shadow and cushion, the posed cat, the book over it, then
 * hearts and letters. Lengths are in a base frame of W by H that is scaled once by k; cat and book
 * share a second frame inside it, moved and tilted by the animation state, so the book follows the
 * body. The cushion and the particles stay outside that pose. The shapes lean on the outline
 * helpers leaving the painter without a pen.
 */
#include "art/cat/study_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/cat/cat.h"
#include "art/cat/outline.h"
#include "art/raster/fill_engine.h"

namespace korvane::study {
namespace {

// A plain pen: the book and the cushion keep Qt's default caps and joins.
QPen plain(const char* col, double w) {
  return QPen(QBrush(QColor(col)), w);
}

}  // namespace

void _cushion(QPainter& p, double ground, double s, const pet::PetLook& lk) {
  // The cushion is painted in the base frame, outside the cat's scaling, so the body width has to
  // be multiplied by s here.
  const double half = 1.75 * pet::dims(lk.stage).bw * s;
  const double cx = W / 2.0;
  p.setPen(Qt::NoPen);
  QRadialGradient shade(QPointF(cx, ground + 8), 1.15 * half);
  shade.setColorAt(0, QColor(0, 0, 0, 50));
  shade.setColorAt(1, QColor(0, 0, 0, 0));
  p.setBrush(shade);
  p.drawEllipse(QPointF(cx, ground + 8), 1.15 * half, 7);
  // The shadow is already down at this point, so a cat with its own cushion keeps it.
  if (lk.acc.count("coussin")) return;

  const QRectF r(cx - half, ground - 6, 2 * half, 16);
  QLinearGradient body(r.topLeft(), r.bottomLeft());
  body.setColorAt(0, QColor("#DDD6FE"));
  body.setColorAt(0.55, QColor("#A78BFA"));
  body.setColorAt(1, QColor("#7C3AED"));
  pet::rounded_outlined(p, r, 8, QColor("#6D28D9"), 1.1, body);
  p.setBrush(QColor(255, 255, 255, 110));
  p.drawRoundedRect(QRectF(r.left() + 9, r.top() + 2.5, r.width() - 18, 3), 1.5, 1.5);
  p.setBrush(QColor("#5B21B6"));
  for (int sx : {-1, 1}) p.drawEllipse(QPointF(cx + sx * 0.62 * half, ground + 3.5), 1.6, 1.2);
  for (int sx : {-1, 1})
    pet::ellipse_outlined(p, QPointF(cx + sx * (half - 1), ground + 7), 2.4, 2.4, QColor("#FBBF24"), 1.4,
                          QColor("#FCD34D"));
}

void _book(QPainter& p, const pet::PetLook& lk, double up, const Motion& m) {
  const auto [hr, bw, bh] = pet::dims(lk.stage);
  const double sleep = _ease(m.sleep);
  const double top = -bh + 0.37 * hr + 1.5;
  // The cover reaches from -0.15 to 1.18 of tall around cy, 1.33 in all, so an awake book spans
  // exactly from top to 1.5. With top = -38.4, tall is 30, cy is -33.9 and the lowest point is
  // -33.9 + 35.4 = 1.5. Full sleep shrinks the height to 60 percent.
  const double tall = (1.5 - top) / 1.33 * (1 - 0.4 * sleep);
  // Looking up lifts the whole posed frame by 3 units while this adds 4 downwards, so the book
  // sinks by 1 as the head rises.
  const double cy = top + 0.15 * tall + 4 * up + 6 * sleep;
  const double half = 1.12 * bw;
  p.save();
  p.translate(0, cy);

  QPainterPath cover;
  cover.moveTo(-half - 2.5, -0.15 * tall);
  cover.quadTo(-0.5 * half, -0.05 * tall, 0, 0.62 * tall);
  cover.quadTo(0.5 * half, -0.05 * tall, half + 2.5, -0.15 * tall);
  cover.lineTo(half + 2.5, 0.8 * tall);
  cover.quadTo(0.5 * half, 0.7 * tall, 0, 1.18 * tall);
  cover.quadTo(-0.5 * half, 0.7 * tall, -half - 2.5, 0.8 * tall);
  cover.closeSubpath();
  pet::fill_outlined(p, cover, QColor("#1E3A8A"), 1.6, QColor("#2563EB"), Qt::BevelJoin);

  for (int sx : {-1, 1}) {
    QPainterPath page;
    page.moveTo(0, 0.55 * tall);
    page.quadTo(0.5 * sx * half, -0.22 * tall, sx * half, -0.08 * tall);
    page.lineTo(sx * half, 0.72 * tall);
    page.quadTo(0.5 * sx * half, 0.6 * tall, 0, 1.06 * tall);
    page.closeSubpath();
    QLinearGradient paper(QPointF(0, 0), QPointF(sx * half, 0));
    paper.setColorAt(0, QColor("#E7DFC9"));
    paper.setColorAt(0.25, QColor("#FFFBF0"));
    paper.setColorAt(1, QColor("#FFF8E6"));
    pet::fill_outlined(p, page, QColor("#B9A985"), 1.0, paper, Qt::BevelJoin);
    // Set again for each page, because fill_outlined leaves no pen and the lines would vanish.
    p.setPen(plain("#9CA3AF", 1.1));
    for (int k = 0; k < 3; ++k) {
      const double y0 = tall * (0.12 + 0.2 * k);
      const double x0 = 0.22 * sx * half;
      const double x1 = (k < 2 ? 0.82 : 0.70) * sx * half;
      p.drawLine(QPointF(x0, y0 + 0.08 * std::abs(x0)), QPointF(x1, y0 - 1));
    }
  }

  if (m.flip >= 0) {
    const double f = _ease(m.flip);
    // A negative flip means no page is turning. The free edge travels along a cosine: at f = 0 it
    // lies on the right page, at 0.5 it stands over the spine, at 1 it lies on the left. The lift
    // peaks halfway at 0.35 of tall and leaves the two spine points alone, so the sheet stays
    // attached.
    const double x = half * std::cos(std::numbers::pi * f);
    const double lift = 0.35 * tall * std::sin(std::numbers::pi * f);
    QPainterPath sheet;
    sheet.moveTo(0, 0.55 * tall);
    sheet.quadTo(0.5 * x, -0.22 * tall - lift, x, -0.08 * tall - lift);
    sheet.lineTo(x, 0.72 * tall - lift);
    sheet.quadTo(0.5 * x, 0.6 * tall - lift, 0, 1.06 * tall);
    sheet.closeSubpath();
    pet::fill_outlined(p, sheet, QColor("#B9A985"), 1.0, QColor("#FFFDF6"), Qt::BevelJoin);
  }

  p.setPen(plain("#B9A985", 1.0));
  p.drawLine(QPointF(0, 0.55 * tall), QPointF(0, 1.06 * tall));

  // The paws are drawn last to lie over the page edges, and they go as soon as sleep begins.
  if (sleep == 0) {
    for (int sx : {-1, 1})
      pet::ellipse_outlined(p, QPointF(0.86 * sx * half, 0.42 * tall), 0.2 * bw, 5.2, pet::_outline(lk), 1.8,
                            lk.fur);
  }
  p.restore();
}

void _particles(QPainter& p, const Motion& m, const QFont& font) {
  p.setPen(Qt::NoPen);
  for (const Heart& h : m.hearts) {
    QColor col("#F472B6");
    // Hearts are opaque until life falls below 0.6, then fade evenly: 0.3 gives half.
    col.setAlphaF(static_cast<float>(std::min(1.0, std::max(0.0, h.life / 0.6))));
    p.setBrush(col);
    const double x = h.x, y = h.y, k = h.s;
    QPainterPath heart;
    heart.moveTo(x, y + 0.9 * k);
    heart.cubicTo(x - 1.6 * k, y - 0.2 * k, x - 0.6 * k, y - 1.3 * k, x, y - 0.4 * k);
    heart.cubicTo(x + 0.6 * k, y - 1.3 * k, x + 1.6 * k, y - 0.2 * k, x, y + 0.9 * k);
    p.drawPath(heart);
  }
  if (m.zs.empty()) return;
  QFont bold(font);
  bold.setBold(true);
  for (const Zed& z : m.zs) {
    QColor col("#6366F1");
    col.setAlphaF(static_cast<float>(std::min(1.0, std::max(0.0, z.life / 0.8)) * 0.85));
    p.setPen(col);
    // Letters grow as they age, from 8 points at life 2.4 to about 13.3 at 0.
    bold.setPointSizeF(8 + (2.4 - z.life) * 2.2);
    p.setFont(bold);
    p.drawText(QPointF(z.x, z.y), QStringLiteral("z"));
  }
}

namespace {

void paint_frame(QPainter& p, const pet::PetLook& lk, const Motion& m, double k, const QFont& font) {
  p.scale(k, k);
  const double ground = GROUND;
  const double s = lk.scale;
  _cushion(p, ground, s, lk);

  p.save();
  p.translate(W / 2.0, ground);
  p.scale(s, s);
  // As tilt runs down from 1.6 the lean swells to 9 degrees at 1.1 and is back to zero at 0.6,
  // where min holds it.
  const double lean = m.tilt > 0 ? 9 * std::sin(std::numbers::pi * std::min(1.0, 1.6 - m.tilt)) : 0.0;
  // One full sine over 0.9: the body dips 3 units at nod 0.675 and rises 3 at 0.225.
  if (m.nod > 0) p.translate(0, 3 * std::sin(2 * std::numbers::pi * (0.9 - m.nod) / 0.9));
  const double up = m.look_up > 0 ? _ease(std::min(1.0, m.look_up / 0.3)) : 0.0;
  p.translate(0, -3 * up);
  const double slump = 4 * _ease(m.sleep);
  p.translate(0, slump);
  p.rotate(lean + 4 * _ease(m.sleep));

  const bool shut = m.blink > 0 || m.sleep > 0.5;
  const double gaze = m.tilt > 0 ? 0.0 : 1 - up;
  const bool happy = m.purr > 0.25 && m.sleep == 0;
  if (happy) {
    // The caller's look is const, so the delighted mood goes on a copy.
    pet::PetLook ravi = lk;
    ravi.mood = "ravi";
    pet::draw_pet(p, ravi, m.t, shut, std::min(1.0, m.purr), gaze);
  } else {
    pet::draw_pet(p, lk, m.t, shut, std::min(1.0, m.purr), gaze);
  }
  _book(p, lk, up, m);
  p.restore();
  _particles(p, m, font);
}

}  // namespace

void paint_study_cat(QPainter& p, const std::optional<pet::PetLook>& look, const Motion& m, double k,
                     const QFont& font) {
  if (!look || look->stage.empty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  raster::paint_filled(p, QRectF(0, 0, W * k, H * k),
                       [&](QPainter& q) { paint_frame(q, *look, m, k, font); });
}

}  // namespace korvane::study
