#pragma once

// Cropping a card image without touching the source: the geometry of the crop frame (what the pointer
// touches, the frame while dragging, the whole-pixel box finally cut) and the cropped copy written
// into the image folder.

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <array>
#include <string>

class QImageReader;

namespace korvane::imaging {

// Smallest frame side, in image pixels, when resizing by a handle.
inline constexpr double MIN_CROP = 8;
inline const QString IMAGE_FILTER =
    QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp);;Tous les fichiers (*.*)");
// Large enough for the photos of current phones (a 200-megapixel picture decodes to 800 MB).
inline constexpr int IMAGE_ALLOCATION_LIMIT_MB = 1024;
// The most pixels a card picture is decoded at, whatever its header announces (a small file may
// announce 16,000 × 16,000): larger pictures are scaled down while they are read, and stored so.
inline constexpr qint64 MAX_IMAGE_PIXELS = 100'000'000;

using Frame = std::array<double, 4>;  // x0, y0, x1, y1, fractions allowed
using Box = std::array<int, 4>;       // left, top, right, bottom; right and bottom exclusive

// v limited to [lo, hi]; lo when the limits cross.
double clamp(double v, double lo, double hi);

// The part of the frame under (x, y): "nw", "n", "ne", "e", "se", "s", "sw", "w", "move", or the
// empty string for none.
QString hit_test(const Frame& rect, double x, double y, double tol = 9);

// The frame while dragging in mode "move", "draw" or a handle name, from the frame at the press.
Frame drag_rect(const Frame& start, const QString& mode, double px, double py, double x, double y, double w,
                double h, double min_size = MIN_CROP);

// The box cut out of a w × h image: edges rounded half to even, at least one pixel, inside the image.
Box crop_box(const Frame& rect, int w, int h);

// Raises Qt's decoding limit to IMAGE_ALLOCATION_LIMIT_MB, once for the process; every reader of
// card pictures calls it before decoding.
void allow_large_images();

// Why the reader could not read its picture, in French, from the kind of error it reports (its own
// text is English): "fichier introuvable", "format d'image non reconnu", and so on.
std::string reader_error_text(const QImageReader& reader);

// `size` scaled down, its proportions kept, to at most MAX_IMAGE_PIXELS; `size` itself when it fits
// or is not valid.
QSize capped_size(const QSize& size);

// The reader's picture turned upright as its EXIF orientation says, scaled down while it is read
// when its header announces more than MAX_IMAGE_PIXELS. Throws Error naming `shown` when it cannot
// be read.
QImage read_capped(QImageReader& reader, const QString& shown);

// False when the JPEG file's compressed data end before the picture does (a cut download or
// copy, or an end marker right after the header): the decoder would fill the rest with grey. Decodes every
// scan, at an eighth of the size. Throws Error when the file is no JPEG it can read at all.
bool jpeg_complete(const QString& path);
// False when the GIF file's first picture, the one shown, is not whole: its compressed data end
// before its last pixel (a cut file) or it has none at all (a header announcing a vast picture
// that the reader would paint transparent). Decodes that picture row by row. Throws Error when the
// file is no GIF it can read at all.
bool gif_complete(const QString& path);

// The file's image turned upright as its EXIF orientation says, at most MAX_IMAGE_PIXELS. Throws
// Error when it cannot be read.
QImage open_oriented(const QString& path);

// Writes `image` in `format` (null: from the file's extension), with `quality` when it is not -1.
// Throws Error on failure.
void write_image(const QImage& image, const QString& path, const char* format, int quality);
// Writes an RGB JPEG with full-resolution colour (4:4:4). Throws Error on failure.
void write_jpeg_444(const QImage& image, const QString& path, int quality);

// An opaque copy: transparent pixels become white, translucent ones are mixed with white. Every
// pixel is kept, whatever the image's device pixel ratio.
QImage flatten_white(const QImage& im);

// Cuts `box` out of the upright image and stores it in `images_dir` as "<stem>_rogne.jpg" (JPEG
// sources, quality 95) or "<stem>_rogne.png"; an identical file already there is reused. Returns the
// stored path; throws Error on failure. The source is only read.
QString crop_to_store(const QString& src_path, const Box& box, const QString& images_dir);

}  // namespace korvane::imaging
