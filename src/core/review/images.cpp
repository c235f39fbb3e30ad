#include "core/review/images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <list>
#include <utility>

#include "core/review/content.h"
#include "core/storage/card_fields.h"
#include "core/text/imaging.h"

namespace korvane {
namespace {

PackImageSource& pack_source() {
  static PackImageSource source;
  return source;
}

struct Cached {
  QString path;
  QImage image;
  QSize natural;       // upright, as the header announces it
  bool whole = false;  // at its own size (or the pixel cap), or null: serves every size asked
  qint64 cost() const { return std::max<qint64>(image.sizeInBytes(), 1024); }
};

// Most recently used first; a few dozen entries, so a linear search costs nothing next to a decode.
struct Cache {
  std::list<Cached> entries;
  qint64 bytes = 0;
  QSize last_shown;  // the size the last picture was asked at, for the read-ahead
};

Cache& cache() {
  static Cache c;
  return c;
}

// The size of the read-ahead before any picture was shown: a large screen.
constexpr int PRELOAD_SIDE = 2048;

// Calls f with a reader over the file, or over the pack's bytes of a "pack://" picture.
template <class F>
auto with_reader(const QString& path, F f) {
  if (path.startsWith(QLatin1String("pack://"))) {
    QByteArray bytes = pack_image_bytes(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return f(reader);
  }
  QImageReader reader(path);
  return f(reader);
}

bool turned(const QImageReader& reader) {
  return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

QSize upright_size(const QImageReader& reader) {
  const QSize size = reader.size();
  return turned(reader) ? size.transposed() : size;
}

bool asks_size(const QSize& shown) {
  return shown.isValid() && !shown.isEmpty();
}

// The size a picture of `natural` pixels is decoded at to fit `shown`.
QSize decoded_size(const QSize& natural, const QSize& shown) {
  const QSize whole = imaging::capped_size(natural);
  if (!asks_size(shown) || (whole.width() <= shown.width() && whole.height() <= shown.height())) return whole;
  return natural.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Cached decode(const QString& path, const QSize& shown) {
  return with_reader(path, [&](QImageReader& reader) {
    // Plates are large scans: Qt's default decoding limit refuses some of them.
    imaging::allow_large_images();
    reader.setAutoTransform(true);
    Cached out{path, {}, upright_size(reader), true};
    if (out.natural.isValid()) {
      const QSize size = decoded_size(out.natural, shown);
      out.whole = size == imaging::capped_size(out.natural);
      // Scaled while it is read: only the smaller picture is ever in memory. The reader scales
      // before it turns the picture upright.
      if (size != out.natural) reader.setScaledSize(turned(reader) ? size.transposed() : size);
    }
    QImage img = reader.read();
    out.image = img.isNull() || !img.hasAlphaChannel() ? img : imaging::flatten_white(img);
    if (out.image.isNull()) out.whole = true;
    return out;
  });
}

// Whether the entry serves a picture asked at `shown`.
bool serves(const Cached& entry, const QSize& shown) {
  if (entry.whole) return true;
  if (!asks_size(shown)) return false;
  const QSize want = decoded_size(entry.natural, shown);
  return entry.image.width() >= want.width() && entry.image.height() >= want.height();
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
  cache().entries.clear();
  cache().bytes = 0;
}

qint64 image_cache_bytes() {
  return cache().bytes;
}

QSize image_size(const QString& path) {
  for (const Cached& entry : cache().entries)
    if (entry.path == path) return entry.image.isNull() ? QSize() : entry.natural;
  return with_reader(path, [](QImageReader& reader) { return upright_size(reader); });
}

QImage load_image(const QString& path, const QSize& shown) {
  Cache& c = cache();
  if (asks_size(shown)) c.last_shown = shown;
  auto hit =
      std::find_if(c.entries.begin(), c.entries.end(), [&](const Cached& e) { return e.path == path; });
  if (hit != c.entries.end()) {
    if (serves(*hit, shown)) {
      c.entries.splice(c.entries.begin(), c.entries, hit);
      return c.entries.front().image;
    }
    c.bytes -= hit->cost();
    c.entries.erase(hit);  // too small for what is asked now: decoded again below
  }
  Cached entry = decode(path, shown);
  QImage img = entry.image;
  if (entry.cost() <= IMAGE_CACHE_BYTES) {
    c.bytes += entry.cost();
    c.entries.push_front(std::move(entry));
    while (c.bytes > IMAGE_CACHE_BYTES) {
      c.bytes -= c.entries.back().cost();
      c.entries.pop_back();
    }
  }
  return img;
}

void preload_later(FicheRef fiche, int delay_ms) {
  if (!fiche || fiche->empty()) return;
  // The application is the timer's context: the read-ahead outlives the window that asked for it
  // and only fills the cache.
  QTimer::singleShot(delay_ms, QCoreApplication::instance(), [fiche] {
    // A square as large as the last picture's longer side: the next pictures, whatever their
    // proportions, are seldom shown larger in the same window.
    const QSize last = cache().last_shown;
    const int side = asks_size(last) ? std::max(last.width(), last.height()) : PRELOAD_SIDE;
    const QSize shown(side, side);
    // An occlusion card's plate is drawn from the picture whole (its masks and its zoom are in the
    // picture's own pixels): read at a lesser size, it would be read again as the card shows.
    const bool whole = card::TYPE.read(*fiche) == QLatin1String("image_occlusion");
    for (const QString& path : content::question_images(*fiche)) load_image(path, whole ? QSize() : shown);
    for (const QString& path : content::answer_images(*fiche)) load_image(path, shown);
  });
}

double fit_scale(double w, double h, double avail_w, double avail_h, double max_scale) {
  if (w <= 0 || h <= 0) return 1.0;
  return std::max(0.02, std::min({max_scale, avail_w / w, avail_h / h}));
}

}  // namespace korvane
