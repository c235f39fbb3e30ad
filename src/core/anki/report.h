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
  std::vector<std::pair<long long, QString>> rows_failed;  // row number from 1, message
  std::map<std::string, long long> counts{{"standard", 0}, {"cloze", 0}, {"image_occlusion", 0}};
  long long images_copied = 0;
  long long images_reused = 0;
  QStringList missing_images;
  QStringList unsupported_images;
  long long sounds_ignored = 0;
  QStringList io_skipped;
  long long odd_bytes = 0;  // bytes of a UTF-8 export that were not UTF-8, read as Windows-1252

  long long imported() const;
  void add_missing(const QString& name);
  void add_unsupported(const QString& name);
  // Line 1 always holds the overall figure alone; the other lines only when they have something.
  QString summary() const;
};

}  // namespace korvane::anki
