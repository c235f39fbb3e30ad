/*
 * Turns an edited drawing into a picture with its sidecar, and a sidecar back into an editable
 * drawing. save_annotated renders the strokes, stores the result through ImageStore, then names
 * the sidecar after the stored path; read_sidecar finds the source again by its file name. Reading
 * a sidecar falls back quietly, while saving throws.
 */
#include "core/annotation/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "core/error.h"
#include "core/images/intake.h"
#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/storage/json_format.h"
#include "core/text/codepoints.h"

namespace korvane::annotation {

namespace {
QString folder(const QString& images_dir) {
  return images_dir.isEmpty() ? text::qstr(IMAGES_DIR()) : images_dir;
}
}  // namespace

// A missing file, broken JSON or a field of the wrong type gives the picture itself with no
// strokes, so a caller can draw on it as on a plain image.
std::pair<QString, Json> read_sidecar(const QString& path, const QString& images_dir) {
  const std::pair<QString, Json> none{path, Json::array()};
  QFile f(path + SIDECAR);
  if (!f.open(QIODevice::ReadOnly)) return none;
  try {
    const Json doc = parse_json(f.readAll().toStdString());
    if (!doc.is_object()) return none;
    const auto src = doc.find("source");
    const auto strokes = doc.find("strokes");
    if (src == doc.end() || !src->is_string() || strokes == doc.end() || !strokes->is_array()) return none;
    // Sidecars travel with backups and packs: the source counts only as a picture of the image
    // folder, found there by its name, never as whatever path the file names.
    const QString name = QFileInfo(text::qstr(src->get<std::string>())).fileName();
    if (name.isEmpty()) return none;
    const QFileInfo candidate(QDir(folder(images_dir)).filePath(name));
    // Also turns down a name such as "..", which fileName() returns unchanged but which is a
    // folder.
    if (!candidate.isFile()) return none;
    return {candidate.filePath(), *strokes};
  } catch (const std::exception&) {
    return none;
  }
}

bool is_annotated(const QString& path) {
  // Without the first test an empty path would look for a bare ".annot.json" in the working
  // directory.
  return !path.isEmpty() && QFileInfo::exists(path + SIDECAR);
}

QImage load_qimage(const QString& path) {
  return images::_load_white(path);
}

QImage render(const QImage& base, const Json& strokes) {
  // Painting goes to an image of its own, since QImage detaches on writing, so base keeps its
  // pixels.
  QImage out = base.convertToFormat(QImage::Format_RGB32);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (const auto& st : strokes) paint_stroke(p, st);
  p.end();
  return out;
}

namespace {
bool is_jpeg(const QString& source) {
  const QString name = QFileInfo(source).fileName();
  const qsizetype dot = name.lastIndexOf('.');
  const QString ext = dot > 0 ? name.mid(dot).toLower() : QString();
  return ext == QStringLiteral(".jpg") || ext == QStringLiteral(".jpeg");
}
}  // namespace

QString annotated_name(const QString& source) {
  const QString name = QFileInfo(source).fileName();
  const qsizetype dot = name.lastIndexOf('.');
  QString stem = dot > 0 ? name.left(dot) : name;
  // Keeps a repeated edit from piling up suffixes: "chat_annote.png" gives "chat_annote.png"
  // again, not "chat_annote_annote.png".
  if (stem.endsWith(QStringLiteral("_annote"))) stem.chop(7);
  return stem + QStringLiteral("_annote") +
         (is_jpeg(source) ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

std::string sidecar_bytes(const QString& source, const Json& strokes) {
  Json doc = Json::object();
  doc["v"] = 1;
  doc["source"] = source.toStdString();
  doc["strokes"] = strokes;
  return dump_json_ascii(doc);
}

QString save_annotated(const QString& source, const QImage& base, const Json& strokes,
                       const QString& images_dir) {
  QString stored;
  {
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/") + ANNOT_TEMP_PREFIX + QStringLiteral("XXXXXX"));
    if (!tmp.isValid())
      throw Error("Dossier temporaire impossible\u00a0: " + tmp.errorString().toStdString());
    const QString file = tmp.filePath(annotated_name(source));
    const bool jpeg = is_jpeg(source);
    if (!render(base, strokes).save(file, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1))
      throw Error("enregistrement de l'image impossible");
    stored = text::qstr(ImageStore(folder(images_dir).toStdString()).store(file.toStdString()).first);
  }  // the temporary folder goes here, whatever happened
  const QString final_name = stored + SIDECAR;
  // Written beside its target so that the rename stays within one file system and a reader meets
  // the old sidecar or the new one, not half of one.
  const QString temp_name = final_name + QStringLiteral(".tmp");
  QFile out(temp_name);
  const std::string bytes = sidecar_bytes(source, strokes);
  // flush() brings out a write error still held in the buffer before the rename can replace a good
  // sidecar.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.flush())
    throw Error("Écriture impossible\u00a0: " + temp_name.toStdString());
  out.close();
  // std::rename replaces an existing sidecar, which QFile::rename would refuse; one may be there
  // when the store reuses an identical picture.
  if (std::rename(QFile::encodeName(temp_name).constData(), QFile::encodeName(final_name).constData()) != 0)
    throw Error("Renommage impossible\u00a0: " + final_name.toStdString());
  return stored;
}

}  // namespace korvane::annotation
