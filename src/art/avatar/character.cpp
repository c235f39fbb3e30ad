/*
 * Turns an avatar record and a pose into a picture, and paints it as a round portrait or a full
 * figure. The record gives a look, the look and pose an image key, and image() keeps one composed
 * picture per key and scrub colour. Bust crops and scaled copies are filed under the cacheKey of
 * that kept picture. These maps are static, without a lock, and keep their entries for the whole
 * run, so calls must stay on one thread.
 */
#include "art/avatar/character.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "core/play/avatar_looks.h"

// The resource lives in a static library: nothing would keep its registration in the link.
static void register_images() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, hence a function outside korvane.
  Q_INIT_RESOURCE(avatar_images);
}

namespace korvane::avatar {

namespace {

int g_decodes = 0;

std::map<std::pair<std::string, std::string>, QImage>& pictures() {
  static std::map<std::pair<std::string, std::string>, QImage> c;
  return c;
}

// Crops by QImage::cacheKey. The key stays the same because pictures() holds the image and the
// copies handed out share its data.
std::map<qint64, QRectF>& busts() {
  static std::map<qint64, QRectF> c;
  return c;
}

// The pose drawn for a look: the one asked when the look has it, else "salut", else the first.
std::string pose_of(const Json& av, const std::string& pose) {
  const std::vector<std::string> poses = poses_for(av);
  if (std::find(poses.begin(), poses.end(), pose) != poses.end()) return pose;
  if (std::find(poses.begin(), poses.end(), "salut") != poses.end()) return "salut";
  // An empty list must not reach front().
  return poses.empty() ? std::string("salut") : poses.front();
}

int g_scalings = 0;

// Where draw_full puts a picture: fitted into rect, centred, on its bottom edge.
QRectF fitted(const QImage& img, const QRectF& rect) {
  // The smaller ratio makes both sides fit: 800 × 400 in a 100 × 100 rect gives k = 0.125, so 100
  // × 50 on the lower half. The image must not be null, as its sides divide.
  const double k = std::min(rect.width() / img.width(), rect.height() / img.height());
  const double w = img.width() * k, h = img.height() * k;
  return QRectF(rect.center().x() - w / 2, rect.bottom() - h, w, h);
}

}  // namespace

QImage decode(const char* store, const std::string& key) {
  // Runs once, on the first call, and must come before the load, which finds nothing until the
  // resource is registered.
  static const bool registered = (register_images(), true);
  (void)registered;
  ++g_decodes;
  QImage img;
  img.load(QStringLiteral(":/avatar/") + QLatin1String(store) + '/' + QString::fromStdString(key) +
               QStringLiteral(".png"),
           "PNG");
  // A failed load stays a null image, which the callers test for. The 32-bit format is also what
  // lets bust_rect read rows as QRgb.
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int decodes() {
  return g_decodes;
}

namespace {

// The picture of an image key in a scrub colour, made anew.
QImage compose(const std::string& key, const std::string& bloc) {
  QImage base = decode("frames", key);
  // "bleu" is the picture as stored, so it costs one decode; another colour costs two.
  if (bloc != "bleu" && !base.isNull()) {
    // The layer's grey shades the colour where the garment is, and nowhere else: multiply the
    // colour into the layer, keep the layer's coverage, lay the result over the picture.
    const QImage layer = decode("scrubs", key);
    QImage tint = layer;
    {
      // Opening a painter on tint detaches it from layer, which stays intact for the DestinationIn
      // step. The block ends this painter before tint is drawn.
      QPainter tp(&tint);
      tp.setCompositionMode(QPainter::CompositionMode_Multiply);
      tp.fillRect(tint.rect(), QColor(bloc_colour(bloc)).lighter(118));
      // The fill also coloured the pixels where the layer is clear; scaling by the layer's alpha
      // clears them again.
      tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      tp.drawImage(0, 0, layer);
    }
    QPainter bp(&base);
    bp.drawImage(0, 0, tint);
  }
  return base;
}

}  // namespace

// The copy returned shares its pixels with the kept one. A null picture is kept too, so a missing
// file is not looked for at each paint.
QImage image(const Json& av, const std::string& pose) {
  const Look look = choose(av);
  const std::string key = image_key(look, pose_of(av, pose));
  auto& cache = pictures();
  if (const auto it = cache.find({key, look.bloc}); it != cache.end()) return it->second;
  QImage base = compose(key, look.bloc);
  cache.emplace(std::pair{key, look.bloc}, base);
  return base;
}

int kept_pictures() {
  return static_cast<int>(pictures().size());
}

// Finds the first row with a visible pixel, testing one in four, and takes a centred square from 6
// pixels above it. For 600 × 810 with the top at 40, the side is 453 and the corner (73.5, 34). A
// wholly clear image counts as top 0.
QRectF bust_rect(const QImage& img) {
  const int w = img.width(), h = img.height();
  int top = 0;
  bool found = false;
  for (int y = 0; y < h && !found; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; x += 4)
      if (qAlpha(row[x]) > 40) {
        top = y;
        found = true;
        break;
      }
  }
  const int side = std::min(w, static_cast<int>(h * 0.56));
  return QRectF((w - side) / 2.0, std::max(0, top - 6), side, side);
}

namespace {

void paint_bust(QPainter& p, const QImage& img, const QRectF& bust, const QRectF& rect, const QBrush& bg) {
  QPainterPath clip;
  clip.addEllipse(rect);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawPath(clip);
  // Intersecting keeps the caller's own clip in force; the picture, moved down by 4% of the
  // height, is cut at the circle.
  p.setClipPath(clip, Qt::IntersectClip);
  if (!img.isNull()) p.drawImage(rect.translated(0, rect.height() * 0.04), img, bust);
  p.restore();
}

}  // namespace

void draw_portrait(QPainter& p, const Json& av, const QRectF& rect, const QBrush& bg,
                   const std::string& pose) {
  const QImage img = image(av, pose);
  auto& cache = busts();
  auto it = cache.find(img.cacheKey());
  if (it == cache.end()) it = cache.emplace(img.cacheKey(), bust_rect(img)).first;
  paint_bust(p, img, it->second, rect, bg);
}

// Uses the kept picture if there is one; otherwise composes it and stores neither picture nor
// crop, so each such call decodes again.
void draw_portrait_once(QPainter& p, const Json& av, const QRectF& rect, const QBrush& bg,
                        const std::string& pose) {
  const Look look = choose(av);
  const std::string key = image_key(look, pose_of(av, pose));
  if (pictures().count({key, look.bloc})) return draw_portrait(p, av, rect, bg, pose);
  const QImage img = compose(key, look.bloc);
  paint_bust(p, img, bust_rect(img), rect, bg);
}

void draw_picture_full(QPainter& p, const QImage& img, const QRectF& rect) {
  if (img.isNull()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(fitted(img, rect), img);
  p.restore();
}

void draw_full_cached(QPainter& p, const Json& av, const QRectF& rect, const std::string& pose) {
  const QImage img = image(av, pose);
  if (img.isNull()) return;
  // The copies are made for one exact size, so under a scale or rotation the picture is resampled
  // directly.
  if (p.worldTransform().type() > QTransform::TxTranslate) return draw_picture_full(p, img, rect);
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QRectF at = fitted(img, rect);
  // Size in device pixels: 50 × 100 at a ratio of 1.5 needs a copy of 75 × 150.
  const QSize size(static_cast<int>(std::lround(at.width() * dpr)),
                   static_cast<int>(std::lround(at.height() * dpr)));
  if (size.isEmpty()) return;
  static std::map<std::tuple<qint64, int, int>, QImage> copies;
  const auto key = std::tuple{img.cacheKey(), size.width(), size.height()};
  auto it = copies.find(key);
  if (it == copies.end()) {
    ++g_scalings;
    QImage scaled = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    it = copies.emplace(key, std::move(scaled)).first;
  }
  // On whole device pixels the copy is blended, not resampled.
  const QPointF origin = p.worldTransform().map(at.topLeft());
  // Rounds in device pixels, then the draw takes the painter's translation off again. With x =
  // 10.3, a translation of 5 and a ratio of 2, 15.3 becomes 15.5 and the copy is drawn at 10.5, on
  // device pixel 31.
  const QPointF snapped(std::round(origin.x() * dpr) / dpr, std::round(origin.y() * dpr) / dpr);
  p.drawImage(snapped - (origin - at.topLeft()), it->second);
}

int scalings() {
  return g_scalings;
}

void draw_full(QPainter& p, const Json& av, const QRectF& rect, const std::string& pose) {
  draw_picture_full(p, image(av, pose), rect);
}

// The height is in logical pixels: 100 at a ratio of 2 gives 200 rows that still lay out as 100.
QPixmap pixmap(const Json& av, double height, const std::string& pose, double dpr) {
  const QImage img = image(av, pose);
  if (img.isNull()) return {};
  QPixmap out =
      QPixmap::fromImage(img.scaledToHeight(static_cast<int>(height * dpr), Qt::SmoothTransformation));
  out.setDevicePixelRatio(dpr);
  return out;
}

}  // namespace korvane::avatar
