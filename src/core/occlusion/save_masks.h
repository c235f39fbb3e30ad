#pragma once

// Turning the masks drawn on a picture into image-occlusion cards of a module: one new card per
// mask, or, for an edited set, the cards of unchanged masks kept with their progress.

#include <functional>
#include <string>

#include "core/occlusion/masks.h"
#include "core/storage/fiche.h"

namespace korvane::occlusion {

inline const QString REGROUPED_TITLE = QStringLiteral("Fiches regroupées");
inline const QString REGROUPED_TEXT = QStringLiteral(
    "Certaines fiches (import Anki) cachent plusieurs masques à la fois.\n"
    "La modification créera une fiche par masque pour celles-ci (leur progression sera remise à "
    "zéro).\n\nContinuer\u00a0?");

struct MaskSave {
  enum Kind { Saved, NoMask, NoModule, Refused };
  Kind kind = Saved;
  std::string message;  // the confirmation, when saved
};

// Applies `rects` to `module` in `data`: creation when `source` is null, else the set of `source`
// updated in place. `ask_regroup` is asked before a set holding cards that hide several masks is
// split; false stops with nothing changed. Every image-occlusion card of the module on
// `stored_path` then gets "occ_mode" = mode. Writes no file.
MaskSave save_masks(ModuleCollection& data, const std::string& module, const std::string& stored_path,
                    const FicheRef& source, const Masks& rects, const std::string& mode,
                    const std::function<bool()>& ask_regroup);

}  // namespace korvane::occlusion
