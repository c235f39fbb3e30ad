#include "art/sky/paint_frame.h"

#include <algorithm>
#include <cmath>

#include "art/backdrop/layers.h"
#include "art/raster/blend.h"
#include "art/sky/blit.h"

#include <QPainter>
#include <QPen>

namespace korvane::sky {

namespace {

// Places of cats painted between two steps kept one by one; past them, their union.
constexpr size_t MAX_STRAYS = 8;
// About the most the pictures of the cats' moving parts may hold, in bytes: at a ratio of one the
// phases of every part of the three cats, the walker going either way, fit in it. Past it a part
// is drawn at each frame, as a cycle's phases come back in turn and would push out one another.
constexpr long MAX_PART_BYTES = 384 * 1024;

}  // namespace

SkyPainter::SkyPainter(SkyColours colours, bool framed, double cat_scale)
    : c_(std::move(colours)),
      framed_(framed),
      cat_scale_(cat_scale),
      layers_(c_, framed),
      clouds_(c_.cloud) {}

SkyPainter::CatsKey::Look SkyPainter::look_key(const pet::PetLook& l) {
  return {l.stage, l.mood, l.fur, l.chest, l.pattern, l.pat, l.eyes, l.acc, l.scale};
}

SkyPainter::CatsKey SkyPainter::cats_key(const SkyFrameInput& in) {
  CatsKey key;
  key.dpr = in.dpr;
  key.t = in.t;
  if (!in.eco) key.walker = std::tuple{in.walker_feet, in.walker, in.walker_gaze};
  if (in.visitor) {
    key.visitor =
        SittingCat{in.visitor->feet, in.visitor->blink, in.visitor->look, {}, true, in.visitor->alpha};
    if (in.visitor->look) key.visitor_look = look_key(*in.visitor->look);
  }
  key.own = SittingCat{in.sitter_feet,         in.sitter_blink, in.pet, in.sitter_gaze, false, 1.0,
                       in.visitor.has_value(), in.pointer_over};
  if (in.pet) key.own_look = look_key(*in.pet);
  return key;
}

const SkyPainter::Cats& SkyPainter::cats_for(const SkyFrameInput& in) {
  CatsKey key = cats_key(in);
  if (made_.key == key) return made_;
  Cats cats;
  if (key.walker) {
    const auto& [feet, pose, gaze] = *key.walker;
    // The walker goes on whole device pixels, as the clouds do: its still part is then the same
    // picture all along its walk.
    const QPointF placed = QPointF(std::round(feet.x() * in.dpr), std::round(feet.y() * in.dpr)) / in.dpr;
    StillKey still{pose, gaze, {}, {}, {}, 0};
    still.pose.step = 0;  // the gait moves the legs alone
    still.pose.v = 0;
    still.pose.jump = 0;
    // The drawing reads the sad countdown only through walker_sadness, which is whole past 0.6 s.
    still.pose.sad = std::clamp(pose.sad, 0.0, 0.6);
    std::optional<StillKey> moving;
    // Turning or ceasing to be sad, it holds each pose a frame.
    if (std::abs(pose.face) == 1.0 && (pose.sad <= 0 || pose.sad >= 0.6)) {
      moving = still;
      moving->gaze = {};
    }
    const CatMotion m = walker_motion(pose, in.t);
    cats.pictures.push_back(cat_with_still(
        placed, in.dpr, still, moving, {{CatParts::legs, m.legs}, {CatParts::tail, m.tail}},
        [&](QPainter& p, QPointF at, CatParts parts) {
          draw_walking_cat(p, at, m.pose, gaze, c_.cat_cols[0], c_.eye_col, cat_scale_, m.t, parts);
        }));
  }
  const auto sitting = [&](const SittingCat& cat, const std::optional<CatsKey::Look>& look) {
    StillKey still{{}, {}, cat, look, {}, 0};
    still.sitting->feet = {};
    still.sitting->blink = cat.blink > 0 ? 1 : 0;  // shut or open
    std::optional<StillKey> moving;
    // A guest fading in or out holds each of its looks a frame.
    if (cat.opacity == 1.0) {
      moving = still;
      moving->sitting->gaze = {};
      moving->sitting->blink = 0;
      moving->sitting->visit_running = moving->sitting->pointer_over = false;
    }
    const CatMotion m = sitting_motion(in.t);
    cats.pictures.push_back(cat_with_still(cat.feet, in.dpr, still, moving, {{CatParts::tail, m.tail}},
                                           [&](QPainter& p, QPointF at, CatParts parts) {
                                             SittingCat placed = cat;
                                             placed.feet = at;
                                             draw_sitting_cat(p, placed, c_, cat_scale_, m.t, parts);
                                           }));
  };
  if (key.visitor) sitting(*key.visitor, key.visitor_look);
  sitting(key.own, key.own_look);
  cats.key = std::move(key);
  made_ = std::move(cats);
  // Painted from pictures the repaints were not told of: their places must be repainted again.
  // Only once repaints are told of the cats at all (a framed sky repaints whole), and gathered into
  // one rectangle past a few, so that frames painted without a step between keep no growing list.
  if (marked_.key && made_.key != marked_.key) {
    for (const CatPicture& cat : made_.pictures) strays_.push_back(cat.device_rect());
    if (strays_.size() > MAX_STRAYS) {
      QRect all;
      for (const QRect& r : strays_) all |= r;
      strays_.assign(1, all);
    }
  }
  return made_;
}

SkyPainter::Kept SkyPainter::kept_part(QPointF placed, QPoint whole, double dpr, CatParts parts,
                                       const DrawParts& draw) const {
  const CatPicture drawn =
      cat_picture(cat_box(placed, cat_scale_), dpr, [&](QPainter& p) { draw(p, placed, parts); });
  // Cut to the pixels it has: a leg or a tail is a small part of the cat's box.
  const QImage& im = drawn.image;
  int top = im.height(), bottom = -1, left = im.width(), right = -1;
  for (int y = 0; y < im.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(im.constScanLine(y));
    for (int x = 0; x < im.width(); ++x)
      if (row[x]) {
        top = std::min(top, y), bottom = y;
        left = std::min(left, x), right = std::max(right, x);
      }
  }
  if (bottom < 0) return {};
  const QRect used(QPoint(left, top), QPoint(right, bottom));
  Kept out{im.copy(used), drawn.at + used.topLeft() - whole};
  out.image.setDevicePixelRatio(dpr);
  return out;
}

CatPicture SkyPainter::cat_with_still(QPointF feet, double dpr, StillKey key, std::optional<StillKey> moving,
                                      const std::vector<Motion>& motions, const DrawParts& draw) {
  // Sixty-fourths of a device pixel: the kept parts then lie within a hundred and twenty-eighth
  // of a pixel of where the cat stands, a level or two on its edge. A sitting cat keeps its place,
  // and the walker goes on whole pixels: either keeps one phase.
  constexpr int PHASES = 64;
  constexpr size_t MAX_STILLS = 32;
  constexpr size_t MAX_MOVINGS = 8;
  const QPointF device = feet * dpr;
  QPoint whole(int(std::floor(device.x())), int(std::floor(device.y())));
  QPoint phase(int(std::lround((device.x() - whole.x()) * PHASES)),
               int(std::lround((device.y() - whole.y()) * PHASES)));
  if (phase.x() == PHASES) whole.rx() += 1, phase.rx() = 0;
  if (phase.y() == PHASES) whole.ry() += 1, phase.ry() = 0;
  key.phase = phase;
  key.dpr = dpr;
  if (moving) moving->phase = phase, moving->dpr = dpr;
  const QPointF placed = (QPointF(whole) + QPointF(phase) / PHASES) / dpr;
  // The pictures least lately laid go first: a turn or a glance makes a few that are laid once,
  // and must not push out the pose the cat comes back to.
  auto it = std::find_if(stills_.begin(), stills_.end(), [&](const Still& s) { return s.key == key; });
  if (it != stills_.end()) it = std::rotate(it, it + 1, stills_.end());
  if (it == stills_.end()) {
    if (stills_.size() >= MAX_STILLS) stills_.erase(stills_.begin());  // the least lately laid goes
    Still still;
    static_cast<Kept&>(still) = kept_part(placed, whole, dpr, CatParts::still, draw);
    still.key = std::move(key);
    stills_.push_back(std::move(still));
    ++stills_built_;
    it = stills_.end() - 1;
  }
  auto mv = movings_.end();
  if (moving) {
    mv = std::find_if(movings_.begin(), movings_.end(), [&](const Moving& m) { return m.key == *moving; });
    if (mv != movings_.end()) mv = std::rotate(mv, mv + 1, movings_.end());
    if (mv == movings_.end()) {
      if (movings_.size() >= MAX_MOVINGS) {
        for (const auto& [_, part] : movings_.front().parts) part_bytes_ -= part.image.sizeInBytes();
        movings_.erase(movings_.begin());
      }
      movings_.push_back({std::move(*moving), {}});
      mv = movings_.end() - 1;
    }
  }
  // Each moving part from its kept picture; in a passing pose or past the bound, drawn where the
  // kept one would lie.
  struct Lay {
    const Kept* kept;
    CatParts part;
  };
  std::vector<Lay> laid;
  for (const Motion& m : motions) {
    if (mv == movings_.end()) {
      laid.push_back({nullptr, m.part});
      continue;
    }
    auto part = mv->parts.find({m.part, m.phase});
    if (part == mv->parts.end()) {
      if (part_bytes_ >= MAX_PART_BYTES) {
        laid.push_back({nullptr, m.part});
        continue;
      }
      Kept made = kept_part(placed, whole, dpr, m.part, draw);
      part_bytes_ += made.image.sizeInBytes();
      ++parts_built_;
      part = mv->parts.emplace(std::pair{m.part, m.phase}, std::move(made)).first;
    }
    laid.push_back({&part->second, m.part});
  }
  laid.push_back({&*it, CatParts::still});  // the still part over the moving ones
  // Every part kept: they lie on whole device pixels, and are laid by hand rather than through a
  // painter made for each cat at every frame.
  if (std::all_of(laid.begin(), laid.end(), [](const Lay& l) {
        return l.kept &&
               (l.kept->image.isNull() || l.kept->image.format() == QImage::Format_ARGB32_Premultiplied);
      })) {
    CatPicture out = cat_picture(cat_box(feet, cat_scale_), dpr, {});
    const QRect bounds(out.at, out.image.size());
    for (const Lay& l : laid) {
      const QImage& part = l.kept->image;
      if (part.isNull()) continue;
      const QRect placed_at(whole + l.kept->offset, part.size());
      const QRect in = placed_at & bounds;
      for (int y = in.top(); y <= in.bottom(); ++y)
        raster::over_row(
            reinterpret_cast<uint32_t*>(out.image.scanLine(y - out.at.y())) + (in.left() - out.at.x()),
            reinterpret_cast<const uint32_t*>(part.constScanLine(y - placed_at.y())) +
                (in.left() - placed_at.x()),
            in.width());
    }
    return out;
  }
  return cat_picture(cat_box(feet, cat_scale_), dpr, [&](QPainter& p) {
    for (const Lay& l : laid)
      if (!l.kept)
        draw(p, placed, l.part);
      else if (!l.kept->image.isNull())
        p.drawImage(QPointF(whole + l.kept->offset) / dpr, l.kept->image);
  });
}

std::vector<QRect> SkyPainter::cat_changes(const SkyFrameInput& in) {
  std::vector<QRect> device = std::move(strays_);
  const Cats& now = cats_for(in);
  // These are the ones the repaint is told of.
  strays_.clear();
  // Where pictures were painted that no repaint was told of, the cats of this frame and those of
  // the frame before may have been painted over anywhere: they are laid again whole.
  const bool strayed = !device.empty();
  if (strayed) {
    for (const CatPicture& cat : now.pictures) device.push_back(cat.device_rect());
    for (const CatPicture& cat : marked_.pictures) device.push_back(cat.device_rect());
  }
  const size_t n = std::max(now.pictures.size(), marked_.pictures.size());
  const bool same_cats = now.pictures.size() == marked_.pictures.size() && now.key && marked_.key &&
                         now.key->walker.has_value() == marked_.key->walker.has_value() &&
                         now.key->visitor.has_value() == marked_.key->visitor.has_value();
  for (size_t i = 0; i < n; ++i) {
    if (strayed) break;
    if (same_cats) {
      const QRect r = changed_pixels(marked_.pictures[i], now.pictures[i]);
      if (!r.isEmpty()) device.push_back(r);
      continue;
    }
    if (i < now.pictures.size()) device.push_back(now.pictures[i].device_rect());
    if (i < marked_.pictures.size()) device.push_back(marked_.pictures[i].device_rect());
  }
  marked_ = now;
  std::vector<QRect> out;
  out.reserve(device.size());
  for (const QRect& r : device)
    out.push_back(QRectF(QPointF(r.topLeft()) / in.dpr, QSizeF(r.size()) / in.dpr).toAlignedRect());
  return out;
}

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
  // On the kept picture of a sky behind a page at a ratio of one, the scenery, the clouds and the
  // cats are laid by hand within the region, row by row: the engine's draw of a picture costs a
  // setup of its own for each of the region's tens of rectangles.
  std::optional<backdrop::Pixels> px;
  QRegion clip;
  if (region && !framed_ && in.dpr == 1.0) px = backdrop::Pixels::of(p);
  if (px) clip = region->translated(px->origin());
  const auto lay = [&](const QPixmap& pm, QPoint at) {
    if (!px || !backdrop::lay_pixmap(*px, clip, pm, at + px->origin())) return false;
    ++laid_by_hand_;
    return true;
  };
  if (!lay(layers.bg, {})) draw_within(p, QPointF(0, 0), layers.bg, pieces);

  // What lies wholly outside the repaint region is left out: the engine would still walk every
  // row of it against the region's rectangles.
  const auto seen = [region](const QRectF& r) { return !region || region->intersects(r.toAlignedRect()); };
  const auto dot = [](double x, double y, double r) { return QRectF(x - r, y - r, 2 * r, 2 * r); };
  for (const SkyFrameInput::Cloud& cl : in.clouds) {
    const QPixmap& sprite = clouds_.image(cl.s, in.dpr);
    // On whole device pixels, where the sky's repaint expects it.
    const double r = sprite.devicePixelRatio();
    const QPointF at(std::floor(std::round(cl.x * w * r) - sprite.width() / 2.0) / r,
                     std::floor(cl.y * h * r - sprite.height() / 2.0) / r);
    if (seen(QRectF(at, QSizeF(sprite.size()) / r)) && !lay(sprite, at.toPoint())) p.drawPixmap(at, sprite);
  }

  QPen bird_pen(c_.bird_col, 1.6);
  bird_pen.setCapStyle(Qt::RoundCap);
  p.setPen(bird_pen);
  p.setBrush(Qt::NoBrush);
  for (const Bird& b : in.flock)
    if (seen(dot(b.x * w, b.y * h, b.s + 3))) draw_bird(p, b, w, h, in.t);

  if (!lay(layers.fg, QPoint(0, layers_.fg_top(h))))
    draw_within(p, QPointF(0, layers_.fg_top(h)), layers.fg, pieces);

  if (!framed_ && in.covers) {
    const ShadowStyle style = sky_shadow_style(c_.dark);
    shadows_.draw(p, *in.covers, style.shade, style.strength, in.dpr, HALO, SHADOW_DROP,
                  [&](const QPixmap& pm, QPointF at) {
                    const QPoint whole = at.toPoint();
                    return QPointF(whole) == at && lay(pm, whole);
                  });
  }
  // The walking cat, the visitor and the student's cat, back to front, each from its picture.
  for (const CatPicture& cat : cats_for(in).pictures) {
    const double r = cat.image.devicePixelRatio();
    if (!seen(QRectF(QPointF(cat.at) / r, QSizeF(cat.image.size()) / r))) continue;
    if (px && r == 1.0 && cat.image.format() == QImage::Format_ARGB32_Premultiplied) {
      backdrop::lay_picture(*px, clip, cat.image, cat.at + px->origin());
      ++laid_by_hand_;
    } else {
      p.drawImage(QPointF(cat.at) / r, cat.image);
    }
  }
  if (in.ball) draw_ball(p, *in.ball, w, cat_scale_);
  if (!in.hearts.empty()) draw_hearts(p, in.hearts);
  if (!in.eco) {
    for (const Leaf& lf : in.leaves)
      if (seen(dot(lf.x * w, lf.y * h, lf.s + 3))) draw_leaf(p, lf, w, h, c_.leaf_cols);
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
