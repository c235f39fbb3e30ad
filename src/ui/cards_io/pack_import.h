#pragma once

// A pack file given to the import command: a signed pack is shown by its manifest, then installed
// in the background and merged into the state as read-only modules; an open pack becomes cards of
// the student's own.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

class AppLink;
class AppState;
namespace packs {
class PackLibrary;
}

namespace cards_io {

// What a pack's import needs of the program; the busy windows read link(), which must be set.
class PackImportHost : public AppHost {
 public:
  // The installed packs, which a signed pack joins; null: none (the import then declines packs).
  virtual packs::PackLibrary* library() const = 0;
  // Where the pictures of an open pack are stored.
  virtual QString images_dir() const = 0;
  // Pages brought up to date after cards were added.
  virtual void refresh() const = 0;
};

// A file that begins as a ZIP archive does, whatever its name, or one named as a pack.
bool is_pack_file(const QString& path);

// The box that asks to install (or update from `installed_version`, or reinstall when that is
// the same version) the pack of `manifest`: its title, author, version, description and licence as
// they are written, never as markup.
QString install_question(const Json& manifest, const std::optional<std::string>& installed_version);

void import_pack(const PackImportHost& host, const QString& path);

}  // namespace cards_io
}  // namespace korvane
