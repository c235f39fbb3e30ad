#pragma once

// The controller's content packs: the one library of the run, tied to the state's hooks and to
// the card pictures.

#include <memory>

namespace korvane {

class AppState;
namespace packs {
class PackLibrary;
}

// The library over the state's data folder and the program's shipped packs, with the key of the
// configuration; it writes the state's pack progress, gives its status table and the "pack://"
// pictures. It outlives the state, which may still save; the pictures are unplugged before.
std::unique_ptr<packs::PackLibrary> plug_pack_library(AppState& st);
void unplug_pack_library();

}  // namespace korvane
