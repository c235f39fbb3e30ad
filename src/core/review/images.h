#pragma once

// The one way a card picture becomes an image: files and pack entries alike, turned upright from
// their EXIF orientation, transparent parts on white paper, decoded at the size they are shown,
// the last ones kept for the run within a budget of bytes.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "core/storage/fiche.h"

namespace korvane {

// What the cache keeps of decoded pictures: a few screens of pictures at the size they are shown
// (a 1,000 × 1,000 picture takes 4 MB). A picture larger than this alone is handed out, not kept.
inline constexpr qint64 IMAGE_CACHE_BYTES = qint64(256) << 20;

// The picture's size upright, as its header announces it; invalid when it cannot be read.
QSize image_size(const QString& path);

// The picture decoded to fit `shown` (device pixels, proportions kept, never above its own size nor
// imaging::MAX_IMAGE_PIXELS); an invalid `shown` decodes it at its own size. A picture cached at
// least as large as asked is handed out as it is, for the caller to scale down; a larger size is
// decoded again. Null when the picture cannot be read; cached under the path exactly as passed,
// null results too, the least recently used dropped beyond IMAGE_CACHE_BYTES.
QImage load_image(const QString& path, const QSize& shown = {});
// Empties the cache, so that a pack installed or reloaded shows its pictures as they are now.
void clear_image_cache();
// The bytes the cache holds now.
qint64 image_cache_bytes();

// Where the bytes of a "pack://" picture come from; empty bytes when the pack cannot supply it.
using PackImageSource = std::function<QByteArray(const QString& path)>;
void set_pack_image_source(PackImageSource source);
// The installed source's bytes for a "pack://" name; empty without a source. Raises nothing.
QByteArray pack_image_bytes(const QString& path);

// Reads the card's question then answer pictures into the cache after `delay_ms`, to fit a square
// of the longer side the last picture was asked at (the next card shows in the same window), so
// that the next card shows without waiting. The card is held until then; nothing for a null card.
void preload_later(FicheRef fiche, int delay_ms = 250);

// The scale that fits a w x h picture into the box, never above max_scale nor below 2 %.
double fit_scale(double w, double h, double avail_w, double avail_h, double max_scale = 1.0);

}  // namespace korvane
