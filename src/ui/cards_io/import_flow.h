#pragma once

// The card import command: an Anki text export (or a pack file) is chosen, the target module is
// chosen, the export is converted in the background behind a busy window, and the cards are filed
// by deck under the target, duplicates left out, with a French report.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "ui/cards_io/pack_import.h"

class QWidget;

namespace korvane {
namespace cards_io {

// What the import needs of the program: a pack file given to it is imported as a pack, through
// the calls of PackImportHost (the installed packs, the pictures' folder, the refresh).
class ImportHost : public PackImportHost {
 public:
  // Files and folders the student picks (empty: cancelled).
  virtual QString open_file(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) const = 0;
  virtual QString pick_folder(QWidget* parent, const QString& caption, const QString& folder) const = 0;
  // The module picker: the module that receives the cards (a new name allowed), nothing when
  // cancelled.
  virtual std::optional<std::string> pick_module(QWidget* parent) const = 0;
};

// The first filter, the one the window opens on, shows every file the command takes.
inline const QString IMPORT_FILTER = QStringLiteral(
    "Exports Anki et packs Sollvanta (*.txt *.korvane);;Export Anki (*.txt);;Pack Sollvanta (*.korvane);;"
    "Tous les fichiers (*.*)");

void import_cards(const ImportHost& host);

}  // namespace cards_io
}  // namespace korvane
