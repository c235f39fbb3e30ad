/*
 * Lays card shades, cached pictures and vertical gradients by one of two routes. Pixels::of
 * decides which: when the painter only lays plain source-over at a whole-pixel offset on an
 * unshared 32-bit image, lay_picture and lay_pixmap write its rows directly; otherwise QPainter
 * does the drawing. The direct route bypasses the painter's clip and origin, so callers fetch
 * clip() and work in image pixels. Gradients live in the caller's LayerCache, ring pictures in
 * HaloShade.
 */
#include "art/backdrop/layers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/theme/palettes.h"

namespace korvane::backdrop {

// Goes through colour names of the form #rrggbb, which carry no alpha, so the alpha of a and b is
// ignored.
QColor blend_q(const QColor& a, const QColor& b, double t) {
  const std::string mixed = blend(a.name().toStdString(), b.name().toStdString(), t);
  return QColor(QString::fromStdString(mixed));
}

int halo_alpha(int i, bool dark) {
  const double k = dark ? 9 : 6;
  // Dividing by HALO + 2 keeps the base above zero at the outermost ring, and the added 1 keeps
  // truncation from giving alpha 0. Dark, i = 18: 9 × 0.1^0.6 = 2.26, so 3; i = 2: 8.45, so 9.
  return static_cast<int>(k * std::pow(1.0 - static_cast<double>(i) / (HALO + 2), 0.6)) + 1;
}

namespace {

// The nine rings around one card (already lowered), outermost first.
void draw_rings(QPainter& p, const QRectF& r, bool dark) {
  QColor shade = dark ? QColor(24, 40, 70) : QColor(0, 0, 0);
  for (int i = HALO; i > 0; i -= 2) {
    shade.setAlpha(halo_alpha(i, dark));
    p.setBrush(shade);
    // The rings overlap, so their alphas build up towards the card; the radius grows with i to
    // keep the corners concentric.
    p.drawRoundedRect(r.adjusted(-i, -i, i, i), 16 + i, 16 + i, Qt::AbsoluteSize);
  }
}

bool whole(double v) {
  return v == std::floor(v);
}

// Truncation is exact here because draw passes only corners it has found whole.
QPoint at_device(QPointF p) {
  return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

}  // namespace

void draw_halos(QPainter& p, const std::vector<QRectF>& cards, bool dark) {
  p.save();
  p.setPen(Qt::NoPen);
  for (const QRectF& r : cards) draw_rings(p, r.translated(0, 3), dark);
  p.restore();
}

void HaloShade::draw(QPainter& p, const std::vector<QRectF>& cards) {
  // The rings' reach beyond the card, with a pixel for the antialiased edge.
  constexpr int MARGIN = HALO + 2;
  const QTransform device = p.deviceTransform();
  const bool translating = device.type() <= QTransform::TxTranslate;
  const bool smooth = p.testRenderHint(QPainter::Antialiasing);
  std::map<std::tuple<int, int, bool>, QImage> used;
  // By hand on a plain image: the engine walks a clip of many rectangles span by span.
  std::optional<Pixels> px = Pixels::of(p);
  const QRegion clip = px ? px->clip(p) : QRegion();
  p.save();
  p.setPen(Qt::NoPen);
  for (const QRectF& card : cards) {
    const QRectF lowered = card.translated(0, 3);
    const QRectF at = device.mapRect(lowered);
    if (!translating || !whole(at.x()) || !whole(at.y()) || !whole(at.width()) || !whole(at.height())) {
      draw_rings(p, lowered, dark_);
      continue;
    }
    const std::tuple key{int(at.width()), int(at.height()), smooth};
    auto it = used.find(key);
    if (it == used.end()) {
      auto kept = sprites_.find(key);
      if (kept != sprites_.end()) {
        // The move empties the entry in sprites_, but no later card reads it: the same size is now
        // found in used, and sprites_ is replaced at the end.
        it = used.emplace(key, std::move(kept->second)).first;
      } else {
        // A 200 × 100 card gets a 240 × 140 picture with the card's corner at (20, 20), hence the
        // MARGIN subtracted when it is laid.
        QImage sprite(int(at.width()) + 2 * MARGIN, int(at.height()) + 2 * MARGIN,
                      QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing, smooth);
        sp.setPen(Qt::NoPen);
        draw_rings(sp, QRectF(MARGIN, MARGIN, at.width(), at.height()), dark_);
        sp.end();
        it = used.emplace(key, std::move(sprite)).first;
      }
    }
    // Device pixel for device pixel: the rings land where draw_halos would fill them.
    const QImage& sprite = it->second;
    if (px) {
      lay_picture(*px, clip, sprite, at_device(at.topLeft()) - QPoint(MARGIN, MARGIN));
      continue;
    }
    p.drawImage(lowered.topLeft() - QPointF(MARGIN, MARGIN), sprite);
  }
  p.restore();
  sprites_ = std::move(used);
}

std::optional<QImage> plain_pixels(const QPixmap& pm) {
  if (pm.isNull() || pm.devicePixelRatio() != 1.0) return std::nullopt;
  QImage image = pm.toImage();  // shares the raster pixmap's own pixels
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  return image;
}

bool lay_pixmap(Pixels& px, const QRegion& clip, const QPixmap& pm, QPoint at) {
  const std::optional<QImage> image = plain_pixels(pm);
  if (!image) return false;
  const QRect covered = QRect(at, image->size()) & QRect(0, 0, px.width(), px.height());
  if (image->format() != QImage::Format_RGB32) {
    lay_picture(px, clip, *image, at);
    return true;
  }
  // Rectangle by rectangle: a frame's clip holds tens of them, and making their intersection a
  // region of its own would cost more than the rows it leaves out.
  for (const QRect& piece : clip) {
    // An empty intersection has its bottom above its top, so no row is touched. With at.x() = -10
    // and r.left() = 0, reading starts at the picture's column 10.
    const QRect r = piece & covered;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* from =
          reinterpret_cast<const uint32_t*>(image->constScanLine(y - at.y())) + (r.left() - at.x());
      std::copy(from, from + r.width(), px.row(y) + r.left());
    }
  }
  return true;
}

void lay_ground(QPainter& p, const QPixmap& ground, QPoint at) {
  std::optional<Pixels> px = Pixels::of(p);
  // The plain test comes before px->clip, so no region is built for a pixmap that lay_pixmap would
  // refuse.
  if (px && plain_pixels(ground) && lay_pixmap(*px, px->clip(p), ground, at + px->origin())) return;
  if (!p.hasClipping()) {
    p.drawPixmap(at, ground);
    return;
  }
  // Copied before the loop, since each setClipRect replaces the painter's clip; the copy is put
  // back at the end.
  const QRegion clip = p.clipRegion();
  const QRectF covered(QPointF(at), ground.deviceIndependentSize());
  for (const QRect& r : clip) {
    if (!covered.intersects(r)) continue;
    p.setClipRect(r);
    p.drawPixmap(at, ground);
  }
  p.setClipRegion(clip);
}

// The picture must be 32-bit premultiplied: its rows are read as uint32_t with no format check.
void lay_picture(Pixels& px, const QRegion& clip, const QImage& picture, QPoint at) {
  const QRect covered = QRect(at, picture.size()) & QRect(0, 0, px.width(), px.height());
  for (const QRect& piece : clip) {
    const QRect r = piece & covered;
    for (int y = r.top(); y <= r.bottom(); ++y)
      over_row(px.row(y) + r.left(),
               reinterpret_cast<const uint32_t*>(picture.constScanLine(y - at.y())) + (r.left() - at.x()),
               r.width());
  }
}

QRegion Pixels::clip(const QPainter& p) const {
  const QRect image(0, 0, width_, height_);
  // A shift by origin_ is enough because of() accepts only translations; the intersection keeps
  // row writes inside the image.
  return p.hasClipping() ? p.clipRegion().translated(origin_) & image : QRegion(image);
}

std::optional<Pixels> Pixels::of(QPainter& p) {
  QPaintDevice* device = p.device();
  if (!device || device->devType() != QInternal::Image || !p.isActive()) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  // Writing through bits() would part a shared image from the buffer the painter writes to.
  if (!image->isDetached()) return std::nullopt;
  if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) return std::nullopt;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return std::nullopt;
  // The result holds a bare pointer into the image, so it must not outlive the image or a change
  // of its buffer. The stride is counted in pixels of 4 bytes.
  return Pixels(reinterpret_cast<uint32_t*>(image->bits()), image->bytesPerLine() / 4, image->width(),
                image->height(), QPoint(int(t.dx()), int(t.dy())));
}

const QPixmap& base(LayerCache& cache, int w, int h, const QColor& top, const QColor& bottom,
                    const std::string& key) {
  // The colours are not part of the key: a second call with the same key and size returns the
  // first gradient, whatever colours it passes.
  const LayerKey k{key, {}, w, h};
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  QPixmap pm(std::max(1, w), std::max(1, h));
  pm.setDevicePixelRatio(1.0);
  {
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
  }
  // Map entries do not move, so the reference holds while other layers are added, until this entry
  // is removed.
  return cache.emplace(k, std::move(pm)).first->second;
}

}  // namespace korvane::backdrop
