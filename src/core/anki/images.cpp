/*
 * Turns the picture names found in notes into files inside the image folder. A name is first
 * sought directly in the search folders, then in an index of their trees that is built once, at
 * the first name the direct look misses. The import context passes what was found to the image
 * store, counts the outcome in its report and remembers the answer by name, failures included.
 * Separately, the pictures of a note are shared out between question and answer by where its texts
 * stand, before any name is looked up.
 */
#include "core/anki/images.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "core/error.h"
#include "core/images/intake.h"
#include "core/storage/files.h"
#include "core/text/imaging.h"

namespace korvane::anki {

namespace fs = std::filesystem;

namespace {

std::string to_std(const QString& s) {
  return s.toStdString();
}
QString to_q(const std::string& s) {
  return QString::fromStdString(s);
}

// Resolves links and relative parts, which needs the path to exist; a failure comes back as
// nothing instead of an exception.
std::optional<std::string> real_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(fs::path(path), ec);
  if (ec) return std::nullopt;
  return p.string();
}

}  // namespace

ImageResolver::ImageResolver(const QString& base_dir, const QStringList& extra_dirs, long long max_files)
    : max_files_(max_files) {
  dirs.push_back(base_dir);
  for (const QString& d : extra_dirs)
    if (!d.isEmpty() && QFileInfo(d).isDir()) dirs.push_back(d);
  // A folder that cannot be resolved stays in `dirs` but gets no entry here, so the two lists may
  // differ in length and must not be matched by index.
  for (const QString& d : dirs)
    if (auto r = real_path(to_std(d))) real_dirs_.push_back(*r);
}

QString ImageResolver::norm_name(const QString& name) {
  static const QRegularExpression blanks(QStringLiteral(R"([\s_]+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QString out = name.toLower();
  out.remove(blanks);
  return out;
}

bool ImageResolver::inside_search_dirs(const std::string& path) const {
  auto r = real_path(path);
  if (!r) return false;
  for (const std::string& d : real_dirs_) {
    // The character after the prefix must be a slash: with "/a/media" as search folder,
    // "/a/media/x.png" is inside and "/a/media2/x.png" is not. The root "/" already ends in its
    // slash, hence its own case.
    if (r->size() > d.size() && r->compare(0, d.size(), d) == 0 && ((*r)[d.size()] == '/' || d == "/"))
      return true;
  }
  return false;
}

// Folders are tried in the order of `dirs`, so the export's own folder wins over the extra ones.
// The looser index lookups come last: lower case first, then the normalised name, so "Photo_1.jpg"
// can still find "photo 1.JPG".
std::optional<QString> ImageResolver::find(const QString& filename) {
  QString name = filename;
  // Windows separators count too: "C:\pics\a.png" is reduced to "a.png". A name ending in a slash
  // leaves nothing and is turned down below.
  name.replace('\\', '/');
  name = name.mid(name.lastIndexOf('/') + 1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
  for (const QString& d : dirs) {
    std::string path = to_std(QDir(d).filePath(name));
    std::error_code ec;
    // The link itself is examined here, while the next line follows it to its target. Both are
    // needed: the target must be a regular file, and a link must also pass the folder check.
    auto link = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(fs::status(path, ec)) || ec) continue;
    if (fs::is_symlink(link) && !inside_search_dirs(path)) continue;
    return to_q(path);
  }
  if (!index_) build_index();
  if (auto it = index_->find(name.toLower()); it != index_->end()) return *it;
  if (auto it = norm_->find(norm_name(name)); it != norm_->end()) return *it;
  return std::nullopt;
}

// Walks each search folder depth first, listing a folder's files before entering its subfolders.
// Both indexes keep the first path met for a key, so earlier folders and shallower files on the
// same branch take precedence.
void ImageResolver::build_index() {
  index_.emplace();
  norm_.emplace();
  long long counter = 0;
  bool stop = false;
  std::function<void(const fs::path&, int)> walk = [&](const fs::path& folder, int depth) {
    std::vector<fs::path> subfolders;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return;  // a folder that cannot be listed is passed over
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::directory_entry& entry = *it;
      std::error_code sec;
      // Taken without following links, so a link to a folder is not seen as a directory and is
      // never entered; a loop of links cannot trap the walk.
      fs::file_status link = entry.symlink_status(sec);
      if (sec) continue;
      if (fs::is_directory(link)) {
        subfolders.push_back(entry.path());
        continue;
      }
      // Counts entries that are not folders, usable or not, over the search folders together.
      ++counter;
      bool usable =
          fs::is_regular_file(link) || (fs::is_symlink(link) && fs::is_regular_file(entry.status(sec)) &&
                                        !sec && inside_search_dirs(entry.path().string()));
      if (!usable) continue;
      QString file = QString::fromStdString(entry.path().filename().string());
      QString path = QString::fromStdString(entry.path().string());
      QString lower = file.toLower();
      if (!index_->contains(lower)) index_->insert(lower, path);
      QString norm = norm_name(file);
      if (!norm_->contains(norm)) norm_->insert(norm, path);
    }
    // Checked once the folder is fully listed, so its files are all indexed even when they pass
    // the limit: with a limit of 10, a first folder of 50 files gives its 50 entries and then ends
    // the whole walk.
    if (counter > max_files_) {
      stop = true;
      return;
    }
    // A search folder has depth 0; one at MAX_INDEX_DEPTH is still listed, but its subfolders are
    // not.
    if (depth >= MAX_INDEX_DEPTH) return;
    for (const fs::path& sub : subfolders) {
      if (stop) return;
      if (sub.filename().string().starts_with('.')) continue;
      walk(sub, depth + 1);
    }
  };
  for (const QString& d : dirs) {
    if (stop) break;
    walk(fs::path(to_std(d)), 0);
  }
}

std::optional<QString> find_image_in_folder(const QString& img_filename, const QString& txt_path) {
  ImageResolver resolver(QFileInfo(QFileInfo(txt_path).absoluteFilePath()).absolutePath());
  return resolver.find(img_filename);
}

// ---------------------------------------------------------------- the import's context

ImportContext::ImportContext(const QString& txt_path, const QString& images_dir,
                             const QStringList& media_dirs, long long max_index_files)
    : resolver(QFileInfo(QFileInfo(txt_path).absoluteFilePath()).absolutePath(), media_dirs, max_index_files),
      store(to_std(images_dir)) {}

// The cache key is the name exactly as written, so another spelling is looked up and reported on
// its own.
std::optional<QString> ImportContext::get_image(const QString& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return *it;
  std::optional<QString> result;
  QString lowered = name.toLower();
  if (lowered.endsWith(QLatin1String(".svg"))) {
    report.add_unsupported(name);
  } else if (is_picture_address(name)) {
    report.add_missing(name);
  } else if (auto source = resolver.find(name)) {
    try {
      auto [stored, copied] = images::take_in(*source, store);
      ++(copied ? report.images_copied : report.images_reused);
      result = to_q(stored);
    } catch (const FileError&) {
      // Noted as missing only; the other errors, caught below, also leave their message in
      // `unreadable`.
      report.add_missing(name);
    } catch (const Error& e) {
      // No whole picture: the card goes without it, as without a missing file.
      unreadable[name] = e.what();
      report.add_missing(name);
    }
  } else {
    report.add_missing(name);
  }
  // Failures are stored as well, which keeps a name used by many notes from being reported more
  // than once.
  cache_.insert(name, result);
  return result;
}

// Names that give no picture are left out, so the result may be shorter than `names` and positions
// do not correspond.
QStringList ImportContext::get_images(const QStringList& names) {
  QStringList out;
  for (const QString& n : names)
    if (auto p = get_image(n)) out.push_back(*p);
  return out;
}

// On a cache hit `source` is not looked at, so a key must stand for one source and one only. The
// entry is added at the very end: a call that throws leaves nothing behind and can be tried again.
QString ImportContext::oriented_image(const QString& source, const QString& key) {
  if (auto it = oriented_cache_.find(key); it != oriented_cache_.end()) return *it;
  // Removed with everything in it when this scope ends, whatever happens.
  QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane_img_XXXXXX")));
  if (!tmp.isValid()) throw Error("Dossier temporaire impossible\u00a0: " + to_std(tmp.errorString()));
  QImage upright = imaging::open_oriented(source);
  const std::string file_name = to_std(QFileInfo(source).fileName());
  auto [stem, ext] = split_extension(file_name);
  QString extension = to_q(std::string(ext));
  QString file = tmp.filePath(to_q(std::string(stem)) + QStringLiteral("_oriente") + extension);
  QString lower = extension.toLower();
  if (lower == QLatin1String(".jpg") || lower == QLatin1String(".jpeg"))
    imaging::write_jpeg_444(upright, file, 95);
  else
    imaging::write_image(upright, file, nullptr, 95);
  // The copy must enter the store before this scope ends, since the temporary folder disappears
  // with it.
  auto [stored, copied] = store.store(to_std(file));
  ++(copied ? report.images_copied : report.images_reused);
  QString path = to_q(stored);
  oriented_cache_.insert(key, path);
  return path;
}

// Pictures beside text follow that text. A picture standing alone goes to the question if a later
// entry has text, or if no entry has any. So [picture, text] puts the picture in the question,
// [text, picture] puts it in the answer when the text is the question, and [picture, picture] puts
// both in the question.
std::pair<QStringList, QStringList> assign_image_sides(const std::vector<const Entry*>& entries,
                                                       const Entry* q_entry) {
  QStringList question, answer;
  bool any_text = false;
  for (const Entry* e : entries) any_text = any_text || e->has_text;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry* e = entries[i];
    if (e->images.isEmpty()) continue;
    bool to_question = false;
    if (e->has_text) {
      // With a null `q_entry` this is false, and the picture goes to the answer with its text.
      to_question = e == q_entry;
    } else {
      bool text_after = false;
      for (size_t j = i + 1; j < entries.size(); ++j) text_after = text_after || entries[j]->has_text;
      to_question = text_after || !any_text;
    }
    (to_question ? question : answer) += e->images;
  }
  return {question, answer};
}

}  // namespace korvane::anki
