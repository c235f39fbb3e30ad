/*
 * Builds the pack library from the state's folder and configuration, attaches it to the state and
 * makes it the source of pack pictures.
 */
#include "ui/controller/packs_wiring.h"

#include <QString>

#include "core/config/settings.h"
#include "core/packs/library.h"
#include "core/review/images.h"
#include "core/startup/journal.h"
#include "core/state/state.h"
#include "platform/paths.h"
#include "ui/kit/errors.h"

namespace korvane {

std::unique_ptr<packs::PackLibrary> plug_pack_library(AppState& st) {
  packs::PackLibraryOptions options;
  options.data_dir = st.data_dir();
  options.shipped_dir = app_file(packs::PACKS_DIR);
  options.key_b64 = settings::PACK_KEY.read(st.config);
  options.journal = [](const std::string& text) {
    if (ErrorJournal* journal = error_journal()) journal->append_entry(text);
  };
  options.pictures_changed = [] { clear_image_cache(); };
  auto library = std::make_unique<packs::PackLibrary>(std::move(options));
  library->attach(st);
  // The source holds a plain pointer to the library, so unplug_pack_library must run before the
  // returned owner destroys it.
  set_pack_image_source([lib = library.get()](const QString& name) { return lib->image_bytes(name); });
  return library;
}

void unplug_pack_library() {
  set_pack_image_source({});
}

}  // namespace korvane
