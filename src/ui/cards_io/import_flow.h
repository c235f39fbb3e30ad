#pragma once

// The card import command: an Anki text export (or a pack file) is chosen, the target module is
// chosen, the export is converted in the background behind a busy window, and the cards are filed
// by deck under the target, duplicates left out, with a French report.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace korvane {

class AppLink;
class AppState;
namespace packs {
class PackLibrary;
}

namespace cards_io {

// What the import needs of the program; the controller fills it.
struct ImportHost {
  QWidget* window = nullptr;
  const AppLink* link = nullptr;
  AppState* state = nullptr;
  QString images_dir;
  // Files and folders the student picks (empty: cancelled).
  std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter)>
      open_file;
  std::function<QString(QWidget* parent, const QString& caption, const QString& folder)> pick_folder;
  // The module picker: the module that receives the cards (a new name allowed), nothing when cancelled.
  std::function<std::optional<std::string>(QWidget* parent)> pick_module;
  // Pages brought up to date after cards were added.
  std::function<void()> refresh;
  // The installed packs, which a pack file given to the import joins.
  packs::PackLibrary* packs = nullptr;
};

inline const QString IMPORT_FILTER =
    QStringLiteral("Export Anki (*.txt);;Pack Sollvanta (*.korvane);;Tous les fichiers (*.*)");

void import_cards(const ImportHost& host);

}  // namespace cards_io
}  // namespace korvane
