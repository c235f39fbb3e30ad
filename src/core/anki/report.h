#pragma once

// What one Anki import did, and the short French text the import window shows of it.

#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane::anki {

struct ImportReport {
  long long rows_total = 0;
  long long rows_skipped = 0;
  // Rows that could not be read (row number from 1, message), and rows read but refused for the
  // reason given (nothing to ask, an occlusion without its picture or masks).
  std::vector<std::pair<long long, QString>> rows_failed;
  std::vector<std::pair<long long, QString>> rows_refused;
  std::map<std::string, long long> counts{{"standard", 0}, {"cloze", 0}, {"image_occlusion", 0}};
  long long images_copied = 0;
  long long images_reused = 0;
  QStringList missing_images;
  QStringList unsupported_images;
  long long sounds_ignored = 0;
  QStringList io_skipped;
  long long odd_bytes = 0;  // bytes of a UTF-8 export that were not UTF-8, read as Windows-1252
  long long texts_cut = 0;  // card texts cut to the bound of a card's text

  long long imported() const;
  // The missing pictures a folder could hold: those named by a file, not by an address.
  QStringList missing_files() const;
  void add_missing(const QString& name);
  void add_unsupported(const QString& name);
  // Line 1 always holds the overall figure alone; line 2 the figures by kind, then the other lines
  // (details()), each only when it has something.
  QString summary() const;
  QString details() const;
};

// Whether a picture is named by a web or data address ("https://…", "data:image/png;base64,…"),
// which no folder holds.
bool is_picture_address(const QString& name);

// A picture's name as a report shows it: one written into the text as a data address by its kind
// ("image intégrée au texte (JPEG)"), never by its bytes; any other name as it is, cut in its
// middle past a line's length.
QString shown_picture_name(const QString& name);

// "(3 classiques, 2 occlusions d'image)" for cards counted by type, empty when none counts.
QString type_breakdown(const std::map<std::string, long long>& counts);

}  // namespace korvane::anki
