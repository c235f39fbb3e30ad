#pragma once

// An Anki text export and the folders of its pictures become cards (classic, cloze, occlusion)
// with a report of what was read, copied, missed or skipped. Touches no window and no state: only
// the image folder is written.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "core/anki/images.h"
#include "core/anki/report.h"
#include "core/error.h"
#include "core/storage/fiche.h"

namespace korvane::anki {

struct ImportOptions {
  long long field_limit = FIELD_SIZE_LIMIT;
  long long max_index_files = MAX_INDEX_FILES;
  // Asked before each row: true stops the import with ImportCancelled.
  std::function<bool()> cancelled;
};

// The import stopped because it was asked to.
class ImportCancelled : public Error {
 public:
  ImportCancelled() : Error("Import annulé.") {}
};

using ImportProgress = std::function<void(long long done, long long total)>;

// A row of a reversed note type gives its card and the card that asks the back; one of the
// optional kind does so when its third field says so, and that field is no card's text. Every
// card carries "_deck" (the deck cell, trimmed) when the export has a deck column; the
// caller files the cards by it and removes it. Throws FileError "Le fichier X est introuvable."
// when nothing is at `txt_path`, and the reader's errors for an unreadable export.
std::pair<FicheList, ImportReport> import_anki_txt(const QString& txt_path, const QString& images_dir,
                                                   const QStringList& media_dirs = {},
                                                   const ImportProgress& progress = {},
                                                   const ImportOptions& options = {});

// The cards of one row without its technical columns; `html` false reads the fields as plain text.
FicheList convert_row(const QStringList& fields, ImportContext& ctx, bool html = true);

// The cards alone, pictures into `images_output_dir`.
FicheList import_apkg_to_korvane(const QString& txt_path,
                                 const QString& images_output_dir = QStringLiteral("images_stockees"));

}  // namespace korvane::anki
