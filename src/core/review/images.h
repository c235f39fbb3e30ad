#pragma once

// The one way a card picture becomes an image: files and pack entries alike, turned upright from
// their EXIF orientation, transparent parts on white paper, the last 48 results kept for the run.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

#include "core/storage/fiche.h"

namespace korvane {

inline constexpr int IMAGE_CACHE_SIZE = 48;

// Null when the picture cannot be read; cached under the path exactly as passed, null results too.
QImage load_image(const QString& path);
// Empties the cache, so that a pack installed or reloaded shows its pictures as they are now.
void clear_image_cache();

// Where the bytes of a "pack://" picture come from; empty bytes when the pack cannot supply it.
using PackImageSource = std::function<QByteArray(const QString& path)>;
void set_pack_image_source(PackImageSource source);
// The installed source's bytes for a "pack://" name; empty without a source. Raises nothing.
QByteArray pack_image_bytes(const QString& path);

// Reads the card's question then answer pictures into the cache after `delay_ms`, so that the next
// card shows without waiting. The card is held until then; nothing for a null card.
void preload_later(FicheRef fiche, int delay_ms = 250);

// The scale that fits a w x h picture into the box, never above max_scale nor below 2 %.
double fit_scale(double w, double h, double avail_w, double avail_h, double max_scale = 1.0);

}  // namespace korvane
