#include "core/images/intake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/error.h"
#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/text/codepoints.h"
#include "core/text/imaging.h"

namespace korvane::images {

namespace {

// The side a picture is decoded at when it is only checked.
constexpr int CHECK_SIDE = 256;

// The formats a picture may be in, as the reader names what it finds in the file, whatever the
// file's name: an SVG would draw the local files and web addresses it names into the card.
constexpr std::string_view IMAGE_FORMATS[] = {"png", "jpeg", "gif", "bmp", "webp", "tiff"};

// The extension a pasted picture file of this type is written under, or none for another type.
QString paste_extension(const QString& mime) {
  static const std::pair<const char*, const char*> KNOWN[] = {
      {"image/png", ".png"}, {"image/jpeg", ".jpg"},  {"image/bmp", ".bmp"},
      {"image/gif", ".gif"}, {"image/webp", ".webp"}, {"image/tiff", ".tif"}};
  for (const auto& [type, ext] : KNOWN)
    if (mime == QLatin1String(type)) return QString::fromLatin1(ext);
  return {};
}

// The picture of pasted bytes of a picture file, verified and decoded as a file would be: a null
// image when they do not read.
QImage pasted_file_image(const QString& type, const QByteArray& bytes) {
  const QString ext = paste_extension(type);
  if (ext.isEmpty() || bytes.isEmpty() || bytes.size() > MAX_IMAGE_BYTES) return {};
  QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane_paste_XXXXXX")));
  if (!tmp.isValid()) return {};
  QFile file(tmp.filePath(QStringLiteral("collee") + ext));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  file.close();
  try {
    QImage smaller = verify_image_file(file.fileName());
    return smaller.isNull() ? imaging::open_oriented(file.fileName()) : smaller;
  } catch (const Error&) {
    return {};
  }
}

QString folder_or_default(const QString& images_dir) {
  return images_dir.isEmpty() ? text::qstr(IMAGES_DIR()) : images_dir;
}

std::filesystem::path native(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QStringList local_files(const QMimeData& md) {
  QStringList out;
  for (const QUrl& url : md.urls())
    if (url.isLocalFile()) out << url.toLocalFile();
  return out;
}

}  // namespace

bool has_image_ext(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString name = path.mid(cut + 1);
  qsizetype start = 0;
  while (start < name.size() && name[start] == u'.') ++start;
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < start) return false;
  return IMAGE_EXTS.contains(name.mid(dot).toLower());
}

QImage verify_image_file(const QString& path) {
  std::error_code ec;
  const auto p = native(path);
  // stat only: a pipe or a device is never opened, so nothing can block here.
  if (!std::filesystem::is_regular_file(p, ec)) throw Error("Ce n'est pas un fichier ordinaire.");
  const auto size = std::filesystem::file_size(p, ec);
  if (ec) throw Error(ec.message());
  if (size > std::uintmax_t(MAX_IMAGE_BYTES)) throw Error("Fichier trop volumineux (plus de 100 Mo).");
  QImageReader reader(path);
  if (!reader.canRead()) throw Error("Image illisible\u00a0: " + imaging::reader_error_text(reader) + ".");
  const std::string format = reader.format().toStdString();
  if (std::find(std::begin(IMAGE_FORMATS), std::end(IMAGE_FORMATS), format) == std::end(IMAGE_FORMATS))
    throw Error("Format d'image non accepté (" + format +
                ")\u00a0: seuls PNG, JPEG, GIF, BMP, WebP et TIFF le sont.");
  const QSize announced = reader.size();
  if (!announced.isValid() || announced.isEmpty())
    throw Error("Image illisible\u00a0: dimensions inconnues.");
  if ((format == "jpeg" && !imaging::jpeg_complete(path)) ||
      (format == "gif" && !imaging::gif_complete(path)))
    throw Error("Image incomplète\u00a0: le fichier s'arrête avant la fin de l'image.");
  const bool larger = imaging::capped_size(announced) != announced;
  // Decoded to the end once; at a small size when only the check is wanted (a PNG is then read
  // row by row, never whole in memory).
  if (!larger && (announced.width() > CHECK_SIDE || announced.height() > CHECK_SIDE))
    reader.setScaledSize(announced.scaled(CHECK_SIDE, CHECK_SIDE, Qt::KeepAspectRatio));
  QImage image;
  try {
    image = imaging::read_capped(reader, QFileInfo(path).fileName());
  } catch (const Error&) {
    throw Error("Image illisible ou incomplète\u00a0: " + imaging::reader_error_text(reader) + ".");
  }
  return larger ? image : QImage();
}

QString take_in(const QString& path, const QString& images_dir) {
  ImageStore store(text::to_utf8(folder_or_default(images_dir)));
  return text::qstr(take_in(path, store).first);
}

std::pair<std::string, bool> take_in(const QString& path, ImageStore& store) {
  const QImage smaller = verify_image_file(path);
  if (smaller.isNull()) return store.store(text::to_utf8(path));
  QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane_reduite_XXXXXX")));
  if (!tmp.isValid()) throw Error("Dossier temporaire impossible\u00a0: " + text::to_utf8(tmp.errorString()));
  const QFileInfo info(path);
  const QString ext = info.suffix().toLower();
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
    const QString file = tmp.filePath(info.completeBaseName() + QStringLiteral(".jpg"));
    imaging::write_jpeg_444(smaller, file, 92);
    return store.store(text::to_utf8(file));
  }
  const QString file = tmp.filePath(info.completeBaseName() + QStringLiteral(".png"));
  imaging::write_image(smaller, file, "png", -1);
  return store.store(text::to_utf8(file));
}

QString _store(const QString& path, const QString& images_dir) {
  ImageStore store(text::to_utf8(folder_or_default(images_dir)));
  return text::qstr(store.store(text::to_utf8(path)).first);
}

bool mime_has_images(const QMimeData* md) {
  if (!md) return false;
  if (md->hasImage()) return true;
  if (!md->hasUrls()) return false;
  for (const QString& file : local_files(*md))
    if (has_image_ext(file)) return true;
  return false;
}

bool web_image_link(const QMimeData* md) {
  if (!md || md->hasImage() || !md->hasUrls()) return false;
  const QList<QUrl> urls = md->urls();
  if (urls.isEmpty()) return false;
  for (const QUrl& url : urls) {
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    if (!has_image_ext(url.path())) return false;
  }
  return true;
}

QString store_pasted(const QImage& image, const QString& images_dir, const QString& temp_root) {
  if (image.isNull()) return {};
  if (const QSize fit = imaging::capped_size(image.size()); fit != image.size())
    return store_pasted(image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation), images_dir,
                        temp_root);
  const QString root = temp_root.isEmpty() ? QDir::tempPath() : temp_root;
  // Private to this call and removed with its content when the scope ends, on every path out.
  QTemporaryDir tmp(QDir(root).filePath(QStringLiteral("korvane_paste_XXXXXX")));
  if (!tmp.isValid()) return {};
  const QString file = tmp.filePath(PASTE_NAME);
  if (!image.save(file, "PNG")) return {};
  return _store(file, images_dir);
}

MimePictures mime_pictures(const QMimeData* md) {
  MimePictures out;
  if (!md) return out;
  if (md->hasUrls())
    for (const QString& file : local_files(*md))
      if (!file.isEmpty() && has_image_ext(file)) out.files << file;
  if (!md->hasImage()) return out;
  // The bytes of a picture file when the data have them: decoded later, their size bounded and a
  // cut file refused, which Qt's own conversion of those same bytes would not do.
  bool typed = false;
  for (const QString& type : md->formats()) {
    if (paste_extension(type).isEmpty()) continue;
    typed = true;
    QByteArray bytes = md->data(type);
    if (bytes.isEmpty() || bytes.size() > MAX_IMAGE_BYTES) continue;
    out.type = type;
    out.bytes = std::move(bytes);
    return out;
  }
  if (!typed) out.image = qvariant_cast<QImage>(md->imageData());
  return out;
}

QStringList images_from_mime(const MimePictures& pictures, const QString& images_dir) {
  QStringList out;
  for (const QString& file : pictures.files) {
    try {
      out << take_in(file, images_dir);
    } catch (const std::exception&) {
      // A drop skips what it cannot use; the other files still count.
    }
  }
  if (!out.isEmpty()) return out;
  const QImage image =
      pictures.type.isEmpty() ? pictures.image : pasted_file_image(pictures.type, pictures.bytes);
  const QString stored = store_pasted(image, images_dir);
  if (!stored.isEmpty()) out << stored;
  return out;
}

QStringList images_from_mime(const QMimeData* md, const QString& images_dir) {
  return images_from_mime(mime_pictures(md), images_dir);
}

QImage _load_white(const QString& path) {
  QImage flat = imaging::flatten_white(imaging::open_oriented(path)).convertToFormat(QImage::Format_RGB888);
  flat.setDevicePixelRatio(1.0);
  return flat;  // the conversion made the one copy, which owns its pixels
}

}  // namespace korvane::images
