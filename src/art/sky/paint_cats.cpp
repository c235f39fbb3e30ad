/*
 * Draws the sky's walking and sitting cats from lines, ellipses and curves, and turns them into
 * small pictures that can be kept and compared. walker_motion and sitting_motion first snap the
 * clock and gait to a limited set of phases; the drawing functions then take those snapped values,
 * so equal indexes give equal legs or tails. Both drawings lay the moving parts before the body,
 * which lets a caller draw the two groups separately and stack them in that order. cat_picture
 * runs such a drawing on a clear image aligned to device pixels, and changed_pixels compares two
 * of these images to find what must be repainted.
 */
#include "art/sky/paint_cats.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace korvane::sky {

// The pose eases off over the last 0.6 s: 0.3 s left gives 0.5.
double walker_sadness(double sad_seconds) {
  return std::clamp(sad_seconds / 0.6, 0.0, 1.0);
}

int motion_phase(double phase) {
  constexpr double TURN = 2 * std::numbers::pi;
  // Subtracting the floor brings negative phases into 0 to 1 as well.
  const double turns = phase / TURN - std::floor(phase / TURN);
  // Rounding can reach 96 just before a full turn; the remainder brings it back to 0. Index 40 is
  // then mirrored to (48 - 40 + 96) % 96 = 8, which has the same sine.
  int i = int(std::lround(turns * MOTION_PHASES)) % MOTION_PHASES;
  // sin(a) = sin(pi - a): the phases past a quarter of a cycle and before three quarters are told
  // by their mirror.
  if (i > MOTION_PHASES / 4 && i < 3 * MOTION_PHASES / 4)
    i = (MOTION_PHASES / 2 - i + MOTION_PHASES) % MOTION_PHASES;
  return i;
}

double motion_angle(int index) {
  return 2 * std::numbers::pi * index / MOTION_PHASES;
}

namespace {

// Steps of the share of the gait's swing the walker's speed gives, while it slows or sets off.
constexpr int SWING_STEPS = 16;
constexpr double WAG = 2.2, SWISH = 1.3;  // the tails' pace, radians a second of the clock

}  // namespace

CatMotion walker_motion(const WalkerPose& pose, double t) {
  CatMotion m;
  const int gait = motion_phase(pose.step);
  // A jump gives no swing at all, whatever the speed.
  const int swing = pose.jump > 0 ? 0 : int(std::lround(std::min(1.0, pose.v * 1.4) * SWING_STEPS));
  m.pose = pose;
  m.pose.step = motion_angle(gait);
  // Undoes the 1.4 factor so that draw_walking_cat finds exactly swing / 16 again. A speed of 0.5
  // gives 11 steps, stored as about 0.491, which the drawing turns back into 0.6875 = 11 / 16.
  m.pose.v = swing / (1.4 * SWING_STEPS);
  // One number for each pair of gait and swing: the swing stays below 17, so gait 8 with swing 11
  // gives 147 and no other pair does. With no swing the gait doesn't show, so one index serves for
  // all of it.
  m.legs = swing == 0 ? -1 : gait * (SWING_STEPS + 1) + swing;
  m.tail = motion_phase(t * WAG);
  // A clock value whose product with WAG is the snapped angle. The drawing must multiply by the
  // same constant, or the picture would not match its index.
  m.t = motion_angle(m.tail) / WAG;
  return m;
}

CatMotion sitting_motion(double t) {
  CatMotion m;
  m.tail = motion_phase(t * SWISH);
  m.t = motion_angle(m.tail) / SWISH;
  return m;
}

void draw_walking_cat(QPainter& p, QPointF feet, const WalkerPose& pose, QPointF gaze, const QColor& fur,
                      const QColor& eye, double scale, double t, CatParts parts) {
  // The clamp keeps acos from returning NaN when the face goes slightly past 1 or -1. The sine is
  // never negative, so a turn in either direction passes through the view facing the viewer.
  const double th = std::acos(std::clamp(pose.face, -1.0, 1.0));
  const double c = std::cos(th);
  const double s = std::sin(th);
  const double swing = pose.jump <= 0 ? std::sin(pose.step) * std::min(1.0, pose.v * 1.4) : 0.0;
  const double sad = walker_sadness(pose.sad);
  const double wag = 2.5 * std::sin(t * WAG) * (1 - sad);
  const double lx = gaze.x(), ly = gaze.y();
  // Projects a point of the cat, px along its body and pz across it, onto the screen's horizontal
  // axis.
  const auto X = [c, s](double px, double pz = 0.0) { return px * c - pz * s; };

  p.save();
  p.translate(feet);
  p.scale(scale, scale);

  const bool moving = parts == CatParts::all || parts == CatParts::moving;
  if (moving || parts == CatParts::legs || parts == CatParts::tail) {
    QPen pen(fur, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    struct Leg {
      double px, pz, ph;
    };
    // Legs with the same pz swing together, against the other two. The upper ends stay put; only
    // the feet move, by 2.2 units at most.
    constexpr Leg legs[] = {{5.5, 1.5, 1}, {3.5, -1.5, -1}, {-4.5, -1.5, -1}, {-6.5, 1.5, 1}};
    if (moving || parts == CatParts::legs)
      for (const Leg& l : legs) {
        p.drawLine(QPointF(X(l.px, l.pz), -6), QPointF(X(l.px + 2.2 * l.ph * swing, l.pz), 0));
      }

    p.setBrush(Qt::NoBrush);
    QPainterPath tail(QPointF(X(-8, 1.0), -9));
    // Sadness lowers the tail's tip from -21 to 0, level with the feet, while its wag fades out.
    tail.cubicTo(QPointF(X(-14, 3.0), -11 + 6 * sad), QPointF(X(-13 - 2 * sad, 5.0) + wag, -19 + 17 * sad),
                 QPointF(X(-9 - 5 * sad, 6.5) + wag, -21 + 21 * sad));
    if (moving || parts == CatParts::tail) p.drawPath(tail);
  }
  if (parts != CatParts::all && parts != CatParts::still) {
    p.restore();
    return;
  }

  p.setPen(Qt::NoPen);
  p.setBrush(fur);
  // The body is 9 units to each side in profile and 6 when facing the viewer, with a smooth
  // passage between.
  const double half = std::hypot(9 * c, 6.0 * s);
  p.drawEllipse(QPointF(X(-0.5), -8.5 - 0.6 * s), half, 4.6 + 0.8 * s);

  const double hx0 = X(9) + lx * 0.9;
  const double hy0 = -12.5 - 1.0 * s + ly * 0.9 + 2.2 * sad;
  p.drawEllipse(QPointF(hx0, hy0), 4.4 + 0.6 * s, 4.0 + 0.3 * s);

  QPainterPath ears;
  for (const auto& [ex, ez] : {std::pair{-1.2, 2.6}, std::pair{1.6, -2.6}}) {
    const double bx = hx0 + X(ex, ez);
    // Each ear falls towards its own side of the head, so the test uses the projected position,
    // which changes during a turn.
    const double out = bx >= hx0 ? 1 : -1;
    ears.moveTo(bx - 1.4, hy0 - 2.0);
    ears.lineTo(bx + 2.0 * out * sad + 0.2 * c, hy0 - 6.8 + 3.0 * sad);
    ears.lineTo(bx + 1.4, hy0 - 2.6);
  }
  p.drawPath(ears);

  p.setBrush(eye);
  for (const double ez : {1.8, -1.8}) {
    // An eye shows only on the side turned to the viewer. In profile the depths are 1.8 and -1.8,
    // so one eye is drawn; facing the viewer both have 2.0. Below 1.2 the eye narrows, to half its
    // width at 0.6.
    const double depth = 2.0 * s + ez * c;
    if (depth <= 0.25) continue;
    p.drawEllipse(QPointF(hx0 + X(2.0, ez) + lx * 0.35, hy0 - 0.7 + ly * 0.35),
                  0.9 * std::min(1.0, depth / 1.2), 0.9 - 0.45 * sad);
  }
  p.restore();
}

SittingFigure sitting_figure(const SittingCat& cat, const SkyColours& c, double cat_scale) {
  const pet::PetLook* pt = cat.look;
  SittingFigure f;
  if (cat.visitor) {
    f.gaze = QPointF(-0.8, 0.1);
  } else {
    f.gaze = cat.visit_running && !cat.pointer_over ? QPointF(0.8, 0.1) : cat.gaze;
  }
  if (!pt) {
    f.col = c.cat_cols[1];
  } else {
    f.col = c.dark ? pt->fur.darker(260) : pt->fur;
  }
  // Set after the visit and visitor cases, so this mood's gaze replaces theirs.
  if (pt && pt->mood == "boude") f.gaze = QPointF(-0.8, 0.2);
  f.k = cat_scale * (pt ? pt->scale : 1.0);
  f.fauve = pt && pt->stage == "fauve";
  // True only with a look, which is why the code under f.detailed reads pt without testing it.
  f.detailed = pt && !c.dark;
  f.eye_h = cat.blink > 0 ? 0.25 : 1.2;
  // Comes after the blink and replaces it: these two moods keep the same eye height with the eyes
  // shut or open.
  if (pt && (pt->mood == "ravi" || pt->mood == "boude")) f.eye_h = 0.45;
  f.eye_col = f.detailed ? pt->eyes : c.eye_col;
  return f;
}

void draw_sitting_cat(QPainter& p, const SittingCat& cat, const SkyColours& c, double cat_scale, double t,
                      CatParts parts) {
  const SittingFigure f = sitting_figure(cat, c, cat_scale);
  const pet::PetLook* pt = cat.look;
  const double swish = 4 * std::sin(SWISH * t);
  const double lx = f.gaze.x(), ly = f.gaze.y();
  const double ex = 0.9 * lx, ey = 0.6 * ly;

  p.save();
  if (cat.visitor) p.setOpacity(cat.opacity);
  p.translate(cat.feet);
  p.scale(f.k, f.k);

  // No legs to draw, but the saved painter state must still be restored.
  if (parts == CatParts::legs) {
    p.restore();
    return;
  }
  if (parts != CatParts::still) {
    QPainterPath tail(QPointF(5, -3));
    tail.cubicTo(13, -2, 15 + swish, -8, 12 + swish, -14);
    QPen pen(f.col, 2.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
  }
  if (parts == CatParts::moving || parts == CatParts::tail) {
    p.restore();
    return;
  }

  p.setPen(Qt::NoPen);
  p.setBrush(f.col);
  QPainterPath body(QPointF(-8, 0));
  body.cubicTo(-9, -9, -5, -16, 0, -16);
  body.cubicTo(5, -16, 9, -9, 8, 0);
  body.closeSubpath();
  p.drawPath(body);

  if (f.detailed) {
    p.setBrush(pt->chest);
    p.drawEllipse(QPointF(0, -7), 3.6, 5.5);
    const std::string pattern = pt->pattern.value_or("");
    if ((pattern == "rayures" || pattern == "taches" || pattern == "rosettes") && pt->pat) {
      p.setBrush(*pt->pat);
      for (const double sx : {-1.0, 1.0}) {
        p.drawRect(QRectF(6.2 * sx - 0.8, -10, 1.6, 3.2));
        p.drawRect(QRectF(6.6 * sx - 0.8, -5.5, 1.6, 3.0));
      }
    }
    if (pt->acc.count("collier")) {
      p.setBrush(QColor("#B87333"));
      p.drawRect(QRectF(-4.5, -16.2, 9, 1.8));
    }
    // The head and ears below are filled with the current brush, so the fur colour must be back in
    // it.
    p.setBrush(f.col);
  }

  // Everything from here on follows the gaze, while the body stays still. The eyes move further
  // within the head: a gaze of 0.8 shifts the head by 1.04 units and the eyes by 0.72 more.
  p.translate(1.3 * lx, 1.0 * ly);
  // Laid before the head, which covers its middle and leaves a ring around it.
  if (f.fauve && pt->pattern.value_or("") == "criniere") {
    p.setBrush(c.dark ? f.col.darker(130) : pt->pat.value_or(f.col));
    p.drawEllipse(QPointF(0, -20), 8.6, 8.0);
    p.setBrush(f.col);
  }
  p.drawEllipse(QPointF(0, -20), f.fauve ? 6.6 : 6.0, 5.4);
  if (f.fauve) {
    p.drawEllipse(QPointF(-4.6, -25.2), 2.3, 2.2);
    p.drawEllipse(QPointF(4.6, -25.2), 2.3, 2.2);
  } else {
    QPainterPath ears(QPointF(-5.6, -22));
    ears.lineTo(-4.6, -28.5);
    ears.lineTo(-1.2, -24.6);
    ears.moveTo(1.2, -24.6);
    ears.lineTo(4.6, -28.5);
    ears.lineTo(5.6, -22);
    p.drawPath(ears);
  }
  if (f.detailed) {
    p.setBrush(pt->chest);
    p.drawEllipse(QPointF(0, -18), 3.0, 2.0);
  }
  p.setBrush(f.eye_col);
  p.drawEllipse(QPointF(-2.3 + ex, -20.5 + ey), 1.1, f.eye_h);
  p.drawEllipse(QPointF(2.3 + ex, -20.5 + ey), 1.1, f.eye_h);
  p.restore();
}

// At a scale of 1 the box reaches 31.2 to each side of the feet, 45.6 above and 6 below.
QRectF cat_box(QPointF feet, double cat_scale) {
  const double s = cat_scale * 1.2;
  return {feet.x() - 26 * s, feet.y() - 38 * s, 52 * s, 43 * s};
}

CatPicture cat_picture(const QRectF& box, double dpr, const std::function<void(QPainter&)>& draw) {
  // A pixel more on each side: the antialiased edge of a figure touching its box.
  const QPoint at(int(std::floor(box.left() * dpr)) - 1, int(std::floor(box.top() * dpr)) - 1);
  const QPoint end(int(std::ceil(box.right() * dpr)) + 1, int(std::ceil(box.bottom() * dpr)) + 1);
  // At least one pixel each way, so that an empty box still gives an image that can be painted on.
  CatPicture out{QImage(std::max(1, end.x() - at.x()), std::max(1, end.y() - at.y()),
                        QImage::Format_ARGB32_Premultiplied),
                 at};
  out.image.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels until it is filled.
  out.image.fill(Qt::transparent);
  if (!draw) return out;
  QPainter p(&out.image);
  p.setRenderHint(QPainter::Antialiasing);
  // The shift is a whole number of device pixels, which keeps the figure's fraction. At a ratio of
  // 2, a left edge of 10.3 is device pixel 20.6; the picture starts at 19 and the edge falls at
  // 1.6 inside it.
  p.translate(-QPointF(at) / dpr);
  draw(p);
  return out;
}

QRect changed_pixels(const CatPicture& was, const CatPicture& now) {
  if (was.image.isNull() || now.image.isNull()) return was.device_rect() | now.device_rect();
  // Pixels can be compared one to one only on the same grid; otherwise both places count as
  // changed.
  if (was.at != now.at || was.image.size() != now.image.size() ||
      was.image.devicePixelRatio() != now.image.devicePixelRatio() ||
      was.image.format() != now.image.format())
    return was.device_rect() | now.device_rect();
  const QImage& a = was.image;
  const QImage& b = now.image;
  const int w = a.width();
  int top = -1, bottom = -1, left = w, right = -1;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
    if (std::memcmp(ra, rb, size_t(w) * sizeof(quint32)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The rows are known to differ, so both searches stop inside the row without a bounds test.
    int x0 = 0;
    while (ra[x0] == rb[x0]) ++x0;
    int x1 = w - 1;
    while (ra[x1] == rb[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (top < 0) return {};
  // QRect takes both corners as included: columns 3 to 8 give a width of 6. Adding the picture's
  // corner turns them into device pixels of the sky.
  return QRect(QPoint(left, top), QPoint(right, bottom)).translated(now.at);
}

}  // namespace korvane::sky
