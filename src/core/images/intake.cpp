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
#include <system_error>

#include "core/error.h"
#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/text/codepoints.h"
#include "core/text/imaging.h"

namespace korvane::images {

namespace {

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

void verify_image_file(const QString& path) {
  std::error_code ec;
  const auto p = native(path);
  // stat only: a pipe or a device is never opened, so nothing can block here.
  if (!std::filesystem::is_regular_file(p, ec)) throw Error("Ce n'est pas un fichier ordinaire.");
  const auto size = std::filesystem::file_size(p, ec);
  if (ec) throw Error(ec.message());
  if (size > std::uintmax_t(MAX_IMAGE_BYTES)) throw Error("Fichier trop volumineux (plus de 100 Mo).");
  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (!reader.canRead()) throw Error(text::to_utf8(reader.errorString()));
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
  const QString root = temp_root.isEmpty() ? QDir::tempPath() : temp_root;
  // Private to this call and removed with its content when the scope ends, on every path out.
  QTemporaryDir tmp(QDir(root).filePath(QStringLiteral("korvane_paste_XXXXXX")));
  if (!tmp.isValid()) return {};
  const QString file = tmp.filePath(PASTE_NAME);
  if (!image.save(file, "PNG")) return {};
  return _store(file, images_dir);
}

QStringList images_from_mime(const QMimeData* md, const QString& images_dir) {
  QStringList out;
  if (!md) return out;
  if (md->hasUrls()) {
    for (const QString& file : local_files(*md)) {
      if (file.isEmpty() || !has_image_ext(file)) continue;
      try {
        verify_image_file(file);
        out << _store(file, images_dir);
      } catch (const std::exception&) {
        // A drop skips what it cannot use; the other files still count.
      }
    }
  }
  if (out.isEmpty() && md->hasImage()) {
    const QString stored = store_pasted(qvariant_cast<QImage>(md->imageData()), images_dir);
    if (!stored.isEmpty()) out << stored;
  }
  return out;
}

QImage _load_white(const QString& path) {
  QImage flat = imaging::flatten_white(imaging::open_oriented(path)).convertToFormat(QImage::Format_RGB888);
  flat.setDevicePixelRatio(1.0);
  return flat;  // the conversion made the one copy, which owns its pixels
}

}  // namespace korvane::images
