#pragma once

// Finding the pictures an Anki note names (beside the export, in its media folders, or below them),
// copying each once into the image folder, upright copies of turned photos, and the split of a
// note's pictures between question and answer.

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/anki/fields.h"
#include "core/anki/patterns.h"
#include "core/anki/report.h"
#include "core/anki/svg.h"
#include "core/storage/imagestore.h"

namespace korvane::anki {

class ImageResolver {
 public:
  // `base_dir` first, then every entry of `extra_dirs` that names an existing folder.
  explicit ImageResolver(const QString& base_dir, const QStringList& extra_dirs = {},
                         long long max_files = MAX_INDEX_FILES);

  // Lower case, white space and underscores removed: "Photo 1.JPG" -> "photo1.jpg".
  static QString norm_name(const QString& name);

  // The file `filename` names (only its last component counts): a direct look into each folder,
  // then the index of their trees by lower-case and normalised name. Never a file whose real place
  // lies outside the search folders.
  std::optional<QString> find(const QString& filename);

  QStringList dirs;
  bool index_built() const { return index_.has_value(); }

 private:
  void build_index();
  bool inside_search_dirs(const std::string& path) const;

  long long max_files_;
  std::vector<std::string> real_dirs_;
  std::optional<QHash<QString, QString>> index_;
  std::optional<QHash<QString, QString>> norm_;
};

// A one-off lookup beside an export file.
std::optional<QString> find_image_in_folder(const QString& img_filename, const QString& txt_path);

// The state one import shares between its rows.
class ImportContext {
 public:
  ImportContext(const QString& txt_path, const QString& images_dir, const QStringList& media_dirs = {},
                long long max_index_files = MAX_INDEX_FILES);

  ImportReport report;
  ImageResolver resolver;
  ImageStore store;
  std::map<QString, std::optional<SvgDrawing>> svg_cache;
  // Why a picture found under a name was not taken in (a cut or unreadable file), by name.
  std::map<QString, std::string> unreadable;

  // The stored path of the picture `name`, or nothing (then noted in the report); once per name.
  std::optional<QString> get_image(const QString& name);
  QStringList get_images(const QStringList& names);
  // The stored path of an upright copy of `source` ("<stem>_oriente<ext>"); throws on failure.
  QString oriented_image(const QString& source, const QString& key);

 private:
  QHash<QString, std::optional<QString>> cache_;
  QHash<QString, QString> oriented_cache_;
};

// (question picture names, answer picture names); `q_entry` is the question's entry or null.
std::pair<QStringList, QStringList> assign_image_sides(const std::vector<const Entry*>& entries,
                                                       const Entry* q_entry);

}  // namespace korvane::anki
