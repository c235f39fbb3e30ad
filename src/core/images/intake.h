#pragma once

// How pictures reach a card from outside (chosen files, a paste, a drop) and come back as Qt
// images: every picture that enters is copied into the image folder at once, and callers keep the
// paths of those copies. Nothing here needs a widget; the drop handling itself is ui/kit/drop_target.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>
#include <utility>

class QMimeData;

namespace korvane {
class ImageStore;
}

namespace korvane::images {

// Extensions that count as pictures, lower case with the dot (only membership is used).
inline const QStringList IMAGE_EXTS = {
    QStringLiteral(".png"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".gif"),
    QStringLiteral(".bmp"), QStringLiteral(".webp"), QStringLiteral(".tif"),  QStringLiteral(".tiff")};
// Larger files are refused before anything reads them.
inline constexpr qint64 MAX_IMAGE_BYTES = qint64(100) * 1024 * 1024;
// The name a pasted picture is written under before it is stored.
inline const QString PASTE_NAME = QStringLiteral("image_collee.png");

// Whether the last path component has an extension of IMAGE_EXTS, in any case. Leading dots do not
// start an extension: a file named ".png" has none.
bool has_image_ext(const QString& path);

// Checks that `path` is a regular file (no folder, pipe or device, which could block a read), at
// most MAX_IMAGE_BYTES long, holding a picture Qt reads in one of the formats of IMAGE_EXTS (found
// from the bytes, whatever the name: no SVG, icon or other), whose header gives its size, and
// decodes it once to the end (a cut or empty picture is refused here, not when a card shows it). A
// picture of more than MAX_IMAGE_PIXELS is decoded scaled down and returned so, upright; for the
// others the answer is a null image, their file being fine as it is. Throws Error with the
// reason, in French, otherwise.
QImage verify_image_file(const QString& path);

// Copies the picture into `images_dir` (empty: IMAGES_DIR) unless a file with the same bytes is
// already there, and returns the stored path. Errors of the store reach the caller.
QString _store(const QString& path, const QString& images_dir = {});

// A picture from outside into the image folder: verify_image_file, then _store of the file, or of
// its scaled-down copy (JPEG for a JPEG, PNG otherwise, named after the file) when it was larger
// than MAX_IMAGE_PIXELS. Errors of either reach the caller.
QString take_in(const QString& path, const QString& images_dir = {});
// The same through a store kept for many pictures (an import), with the store's answer.
std::pair<std::string, bool> take_in(const QString& path, ImageStore& store);

// True when the data holds image data or a local file whose name is a picture's (no file opened).
bool mime_has_images(const QMimeData* md);

// True when the data holds only http(s) addresses of pictures and no image data: a browser that
// sent the address instead of the picture.
bool web_image_link(const QMimeData* md);

// What a paste or a drop carries of pictures, copied out of the data: the data belong to the
// clipboard or the drag, which only the interface thread may read, while taking the pictures in (a
// decode of a large picture takes seconds) is work for another thread.
struct MimePictures {
  QStringList files;  // the local files with a picture's name, in their order
  QString type;       // the first picture-file type of the data with usable bytes, or empty
  QByteArray bytes;   // those bytes
  QImage image;       // the data's own image, taken only when it has no picture-file type
};

// The pictures of the data, read on the interface thread: file names and bytes, nothing decoded
// unless the data hold only an image already made (a copy inside the program).
MimePictures mime_pictures(const QMimeData* md);

// The stored paths of the pictures: the local picture files in their order (files that fail
// verification or storing are skipped silently), else the pasted bytes of a picture file, verified
// like a file before they are decoded, else the pasted image, each written as a PNG. Empty when
// nothing was usable, also when the pasted picture could not be written. Runs on any thread.
QStringList images_from_mime(const MimePictures& pictures, const QString& images_dir = {});
// The same over the data themselves, on the interface thread.
QStringList images_from_mime(const QMimeData* md, const QString& images_dir = {});

// Writes `image` (scaled down to MAX_IMAGE_PIXELS when larger) as PASTE_NAME inside a fresh
// private folder (in `temp_root`, empty: the system's temporary folder) that is removed before
// returning, storing the file into `images_dir`. Empty when the image is null or the PNG could not
// be written.
QString store_pasted(const QImage& image, const QString& images_dir = {}, const QString& temp_root = {});

// The picture upright as its EXIF orientation says, transparent parts on white, as an RGB888 image
// that owns its pixels. Throws Error when the file cannot be read.
QImage _load_white(const QString& path);

}  // namespace korvane::images
