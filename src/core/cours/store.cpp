/*
 * Loads, holds and saves the course store, and maps picture files to the names pages keep and
 * back. Book loads once in its constructor; callers then edit its public store and call save,
 * which writes everything. What the load found stays in the Book, since save refuses to write
 * while an unreadable file has no copy aside.
 */
#include "core/cours/store.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <filesystem>
#include <utility>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/play/pet.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane::cours {

namespace {

Json empty_store() {
  Json d = Json::object();
  d["v"] = 1;
  d["cours"] = Json::array();
  return d;
}

QString folder(const QString& images_dir) {
  return images_dir.isEmpty() ? QString::fromStdString(IMAGES_DIR()) : images_dir;
}

}  // namespace

// Computed on the first call and kept for the whole run.
const std::string& COURS_FILE() {
  static const std::string path = (std::filesystem::path(BASE_DIR()) / "mes_cours.json").string();
  return path;
}

// Whichever branch is taken, the store returned is an object with a "cours" array, which
// Book::courses relies on.
Loaded load_all(const std::string& path) {
  auto [value, error] = load_json(path, Json());
  Loaded out;
  if (!error && value.is_object() && value.contains("cours") && value["cours"].is_array()) {
    out.store = std::move(value);
    return out;
  }
  out.store = empty_store();
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as something
  // there.
  if (error || std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    out.unreadable = true;
    out.copy = backup_corrupt_file(path);
  }
  return out;
}

void save_all(const Json& store, const std::string& path) {
  write_atomically(path, dump_json(store));
}

// path_ is declared before loaded_, so it is set by the time load_all reads it.
Book::Book(std::string path) : path_(std::move(path)), loaded_(load_all(path_)) {
  store = loaded_.store;
}

void Book::save() {
  try {
    if (loaded_.unreadable && !loaded_.copy)
      throw Error("l'ancien fichier illisible n'a pas pu être mis de côté ; rien n'est écrit par-dessus");
    save_all(store, path_);
  } catch (...) {
    // The mark is set for the refusal above as well as for a failed write, and the error still
    // reaches the caller.
    unsaved_ = true;
    throw;
  }
  unsaved_ = false;
}

std::string now() {
  return default_clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

Json new_course(const std::string& module) {
  const std::string t = now();
  Json c = Json::object();
  c["id"] = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
  c["titre"] = "Nouveau cours";
  c["module"] = module;
  c["html"] = "";
  c["texte"] = "";
  c["cree"] = t;
  c["modifie"] = t;
  return c;
}

QString image_name(const QString& path, const QString& images_dir) {
  const QFileInfo info(path);
  const QString dir = QDir::cleanPath(info.absolutePath());
  const QString images = QDir::cleanPath(QFileInfo(folder(images_dir)).absoluteFilePath());
  // Where the separator is a backslash, folder names differing only in case are the same folder.
  const Qt::CaseSensitivity cs = QDir::separator() == u'\\' ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (QString::compare(dir, images, cs) == 0) return info.fileName();
  return path;
}

QString image_path(const QString& name, const QString& images_dir) {
  if (name.isEmpty()) return {};
  QString p = name;
  if (p.startsWith(QStringLiteral("file:"))) p = QUrl(p).toLocalFile();
  if (p.isEmpty()) return {};
  if (QDir::isAbsolutePath(p)) {
    if (QFileInfo::exists(p)) return p;
    // A missing absolute path is retried by its bare name: "/old/img/a.png" becomes "a.png" in the
    // image folder.
    p = QFileInfo(p).fileName();
  }
  if (p.isEmpty() || p == QStringLiteral(".") || p == QStringLiteral("..") || p.contains(u'/') ||
      p.contains(u'\\'))
    return {};
  return QDir(folder(images_dir)).filePath(p);
}

bool released(const std::string& today) {
  // Dates written year first compare as text: "2026-11-30" is before RELEASE, "2026-12-01" is
  // open.
  return (today.empty() ? today_str() : today) >= RELEASE;
}

std::string release_label() {
  return pet::day_label(RELEASE);
}

}  // namespace korvane::cours
