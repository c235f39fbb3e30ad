#include "ui/kit/layer_paint.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace korvane {

namespace {

// Device rows of one copy of blit_region.
constexpr int BLIT_BAND = 64;
// Logical pixels from which a copy of blit_region is worth a clip of its own.
constexpr int BLIT_ROWS_AREA = 16384;
// Pixels of a region up to which paint_into paints on the calling thread: an animation's frame of
// a few small moving shapes holds no fill large enough for the engine to hand to its pool, and
// the hand-off to a pool thread would cost more than the whole frame.
constexpr long INLINE_AREA = 65536;

// Qt's pool and semaphore are built without the thread checker, which cannot see their hand-offs.
// Each hand-off also goes through this atomic of ours, at an address the task reaches without
// reading its own captures: the checker then sees each work start after what the calling thread
// wrote (its task included) and end before what that thread does next, as it truly does.
std::atomic<unsigned long> pool_handoffs{0};

}  // namespace

void on_pool_threads(size_t count, const std::function<void(size_t)>& work) {
  QSemaphore done;
  int started = 0;
  QThreadPool* pool = QThreadPool::globalInstance();
  for (size_t i = 0; i < count; ++i) {
    QRunnable* task = QRunnable::create([&, i] {
      (void)pool_handoffs.load(std::memory_order_acquire);
      work(i);
      pool_handoffs.fetch_add(1, std::memory_order_release);
      done.release();
    });
    pool_handoffs.fetch_add(1, std::memory_order_release);
    if (pool->tryStart(task)) {
      ++started;
    } else {
      delete task;
      work(i);
    }
  }
  done.acquire(started);
  (void)pool_handoffs.load(std::memory_order_acquire);
}

bool changes_look(QEvent::Type type) {
  switch (type) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
    case QEvent::LanguageChange:
    case QEvent::Polish:
    case QEvent::DynamicPropertyChange:
    case QEvent::EnabledChange:
      return true;
    default:
      return false;
  }
}

bool fit_picture(QImage& picture, const QWidget& w, QImage::Format format) {
  const double dpr = w.devicePixelRatioF();
  const QSize device(int(std::ceil(w.width() * dpr)), int(std::ceil(w.height() * dpr)));
  if (picture.size() == device && picture.devicePixelRatio() == dpr && picture.format() == format)
    return false;
  picture = QImage(device, format);
  picture.setDevicePixelRatio(dpr);
  return true;
}

QImage paint_layer(const QRect& area, double dpr, const std::function<void(QPainter&, const QRect&)>& paint) {
  QImage layer(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  on_pool_threads(1, [&](size_t) {
    QPainter p(&layer);
    p.translate(-area.topLeft());
    paint(p, area);
  });
  return layer;
}

void paint_into(QImage& target, const QRegion& region, const std::function<void(QPainter&)>& paint) {
  if (region.isEmpty()) return;
  const auto draw = [&] {
    QPainter p(&target);
    p.setClipRegion(region);
    paint(p);
  };
  long area = 0;
  for (const QRect& r : region) area += long(r.width()) * r.height();
  if (area <= INLINE_AREA)
    draw();
  else
    on_pool_threads(1, [&](size_t) { draw(); });
}

bool copy_rows(QPainter& p, const QImage& picture, const QRegion& region) {
  if (picture.format() != QImage::Format_RGB32 || picture.devicePixelRatio() != 1.0) return false;
  // An opaque picture laid source-over at full opacity replaces what lies beneath, as a copy does.
  if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  // Writing through bits() would part a shared image from the buffer the painter writes to.
  if (image->devicePixelRatio() != 1.0 || !image->isDetached()) return false;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QPoint at(int(t.dx()), int(t.dy()));
  const QRect into = image->rect().translated(-at) & picture.rect();
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  // Rectangle by rectangle rather than through a region made of their intersection: a frame's
  // region holds tens of them.
  for (const QRect& piece : region) {
    const QRect r = piece & into;
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::memcpy(bits + (y + at.y()) * stride + (r.left() + at.x()) * 4,
                  picture.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
  }
  return true;
}

void draw_in_bands(QPainter& p, const QRegion& region, QPointF at, const QPixmap& pic) {
  if (pic.isNull()) return;
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const int band = std::max(1, int(BLIT_BAND / dpr));
  const QRect bounds = QRectF(at, pic.deviceIndependentSize()).toAlignedRect();
  const QRegion within = region.intersected(bounds);
  if (within.rectCount() == 1 && within.boundingRect().height() <= band) {
    p.drawPixmap(at, pic);
    return;
  }
  // On whole pixels at a ratio of one, each band is the picture's own piece; elsewhere it is cut by
  // the clip, which keeps the samples a single draw would take.
  const QTransform t = p.deviceTransform();
  const auto integral = [](double v) { return v == std::floor(v); };
  const bool whole = dpr == 1.0 && pic.devicePixelRatio() == 1.0 && t.type() <= QTransform::TxTranslate &&
                     integral(t.dx()) && integral(t.dy()) && integral(at.x()) && integral(at.y());
  for (const QRect& part : within)
    for (int y = part.top(); y <= part.bottom(); y += band) {
      const QRect piece(part.left(), y, part.width(), std::min(band, part.bottom() + 1 - y));
      if (whole) {
        p.drawPixmap(piece, pic, piece.translated(-at.toPoint()));
        continue;
      }
      p.save();
      p.setClipRect(piece, Qt::IntersectClip);
      p.drawPixmap(at, pic);
      p.restore();
    }
}

bool blit_region(QWidget* w, const QImage& picture, const QRegion& region) {
  QPainter p(w);
  if (copy_rows(p, picture, region)) return true;
  const double dpr = picture.devicePixelRatio();
  // In bands short enough for the engine to copy inline: a taller copy is handed to the pool and
  // waited for, which costs more than the copy itself. A large band under its own rectangle of
  // clip: under the paint event's clip of many rectangles the engine would not copy its rows but
  // fetch and store it span by span, while for a small one the clip's setting costs more.
  const int band = std::max(1, int(BLIT_BAND / dpr));
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); y += band) {
      const QRect piece(r.left(), y, r.width(), std::min(band, r.bottom() + 1 - y));
      const QRectF source(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr);
      const bool large = piece.width() * piece.height() >= BLIT_ROWS_AREA;
      if (large) p.setClipRect(piece);
      p.drawImage(QRectF(piece), picture, source);
      if (large) p.setClipping(false);
    }
  }
  return false;
}

KeptDropShadow::KeptDropShadow(QWidget* shaded) : QGraphicsDropShadowEffect(shaded), shaded_(shaded) {
  shaded_->installEventFilter(this);
}

bool KeptDropShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == shaded_ && changes_look(event->type())) kept_for_.reset();
  return QGraphicsDropShadowEffect::eventFilter(watched, event);
}

KeptDropShadow::Look KeptDropShadow::look_now(const QPainter& painter) const {
  Look look;
  look.size = shaded_->size();
  look.dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  look.hovered = shaded_->underMouse();
  if (const auto* b = qobject_cast<const QAbstractButton*>(shaded_)) {
    look.text = b->text();
    look.icon = b->icon().cacheKey();
    look.down = b->isDown();
    look.checked = b->isChecked();
  } else if (const auto* l = qobject_cast<const QLabel*>(shaded_)) {
    look.text = l->text();
  }
  look.focused = shaded_->hasFocus();
  look.enabled = shaded_->isEnabled();
  look.active = shaded_->isActiveWindow();
  return look;
}

void KeptDropShadow::sourceChanged(ChangeFlags flags) {
  kept_for_.reset();
  kept_ = QPixmap();
  QGraphicsDropShadowEffect::sourceChanged(flags);
}

void KeptDropShadow::draw(QPainter* painter) {
  const QTransform restore = painter->worldTransform();
  // The kept picture is laid again only where the widget is drawn as it was: moved on the device,
  // not turned nor scaled, and whole within it (the effect's picture is cut to the device).
  const QPaintDevice* device = painter->device();
  const bool whole = restore.type() <= QTransform::TxTranslate && device &&
                     QRectF(0, 0, device->width() / device->devicePixelRatioF(),
                            device->height() / device->devicePixelRatioF())
                         .contains(restore.mapRect(boundingRect()));
  const QPoint origin = restore.map(QPointF(0, 0)).toPoint();
  const Look now = look_now(*painter);
  if (!whole || kept_.isNull() || kept_for_ != now) {
    QPoint at;
    // The widget drawn anew, padded for the shadow: comparing two pictures of it is far cheaper
    // than blurring one.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
    ++drawn;
    if (source.isNull()) return;
    const QImage look = source.toImage();
    if (kept_.isNull() || look != source_look_) {
      // The same effect laid once over the same picture, in a scene of its own: its pixels are the
      // effect's, at the picture's own pixels.
      QPixmap plain = source;
      plain.setDevicePixelRatio(1.0);
      QGraphicsScene scene;
      QGraphicsPixmapItem* item = scene.addPixmap(plain);
      auto* shadow = new QGraphicsDropShadowEffect;
      shadow->setBlurRadius(blurRadius());
      shadow->setOffset(offset());
      shadow->setColor(color());
      item->setGraphicsEffect(shadow);
      QPixmap out(plain.size());
      out.fill(Qt::transparent);
      {
        QPainter q(&out);
        scene.render(&q, QRectF(out.rect()), QRectF(plain.rect()));
      }
      out.setDevicePixelRatio(source.devicePixelRatio());
      kept_ = out;
      source_look_ = look;
      ++made;
    }
    kept_at_ = at - origin;
    if (whole)
      kept_for_ = now;
    else
      kept_for_.reset();
  }
  painter->setWorldTransform(QTransform());
  painter->drawPixmap(origin + kept_at_, kept_);
  painter->setWorldTransform(restore);
}

void paint_layered(QWidget* w, const QRegion& exposed,
                   const std::function<void(QPainter&, const QRect&)>& paint) {
  const QRect area = exposed.boundingRect() & w->rect();
  if (area.isEmpty()) return;
  QPainter(w).drawImage(area.topLeft(), paint_layer(area, w->devicePixelRatioF(), paint));
}

}  // namespace korvane
