#include "core/review/images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <list>
#include <utility>

#include "core/review/content.h"
#include "core/text/imaging.h"

namespace korvane {
namespace {

PackImageSource& pack_source() {
  static PackImageSource source;
  return source;
}

// Most recently used first; 48 entries, so a linear search costs nothing next to a decode.
std::list<std::pair<QString, QImage>>& cache() {
  static std::list<std::pair<QString, QImage>> entries;
  return entries;
}

QImage read(QImageReader& reader) {
  // Plates are large scans: Qt's default decoding limit refuses some of them.
  imaging::allow_large_images();
  reader.setAutoTransform(true);
  return reader.read();
}

QImage decode(const QString& path) {
  if (path.startsWith(QLatin1String("pack://"))) {
    QByteArray bytes = pack_image_bytes(path);
    if (bytes.isEmpty()) return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
  }
  QImageReader reader(path);
  return read(reader);
}

QImage on_white(const QImage& img) {
  if (img.isNull() || !img.hasAlphaChannel()) return img;
  return imaging::flatten_white(img);
}

}  // namespace

void set_pack_image_source(PackImageSource source) {
  pack_source() = std::move(source);
}

QByteArray pack_image_bytes(const QString& path) {
  if (!pack_source()) return {};
  try {
    return pack_source()(path);
  } catch (const std::exception&) {
    return {};  // an unreadable pack shows as a missing picture
  }
}

void clear_image_cache() {
  cache().clear();
}

QImage load_image(const QString& path) {
  auto& entries = cache();
  auto hit = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == path; });
  if (hit != entries.end()) {
    entries.splice(entries.begin(), entries, hit);
    return entries.front().second;
  }
  QImage img = on_white(decode(path));
  entries.emplace_front(path, img);
  if (entries.size() > size_t(IMAGE_CACHE_SIZE)) entries.pop_back();
  return img;
}

void preload_later(FicheRef fiche, int delay_ms) {
  if (!fiche || fiche->empty()) return;
  // The application is the timer's context: the read-ahead outlives the window that asked for it
  // and only fills the cache.
  QTimer::singleShot(delay_ms, QCoreApplication::instance(), [fiche] {
    for (const QString& path : content::question_images(*fiche)) load_image(path);
    for (const QString& path : content::answer_images(*fiche)) load_image(path);
  });
}

double fit_scale(double w, double h, double avail_w, double avail_h, double max_scale) {
  if (w <= 0 || h <= 0) return 1.0;
  return std::max(0.02, std::min({max_scale, avail_w / w, avail_h / h}));
}

}  // namespace korvane
