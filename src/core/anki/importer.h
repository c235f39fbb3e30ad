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
#include "core/storage/fiche.h"

namespace korvane::anki {

struct ImportOptions {
  long long field_limit = FIELD_SIZE_LIMIT;
  long long max_index_files = MAX_INDEX_FILES;
};

using ImportProgress = std::function<void(long long done, long long total)>;

// Every card carries "_deck" (the deck cell, trimmed) when the export has a deck column; the
// caller files the cards by it and removes it. Throws FileError "Le fichier X est introuvable."
// when nothing is at `txt_path`, and the reader's errors for an unreadable export.
std::pair<FicheList, ImportReport> import_anki_txt(const QString& txt_path, const QString& images_dir,
                                                   const QStringList& media_dirs = {},
                                                   const ImportProgress& progress = {},
                                                   const ImportOptions& options = {});

// The cards of one row without its technical columns.
FicheList convert_row(const QStringList& fields, ImportContext& ctx);

// The cards alone, pictures into `images_output_dir`.
FicheList import_apkg_to_korvane(const QString& txt_path,
                                 const QString& images_output_dir = QStringLiteral("images_stockees"));

}  // namespace korvane::anki
