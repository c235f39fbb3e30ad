/*
 * Writes a set of masks into a module's card list, as new cards or as an update of the set that
 * the source card belongs to. The checks that can refuse all come before the first change, so a
 * refusal leaves the cards as they were. Both paths then meet in one pass that sets the mode.
 */
#include "core/occlusion/save_masks.h"

#include <algorithm>

#include "core/storage/card_fields.h"
#include "core/storage/occlusion.h"
#include "core/storage/record.h"
#include "core/text/french.h"

namespace korvane::occlusion {

MaskSave save_masks(ModuleCollection& data, const std::string& module, const std::string& stored_path,
                    const FicheRef& source, const Masks& rects, const std::string& mode,
                    const std::function<bool()>& ask_regroup) {
  if (rects.empty()) return {MaskSave::NoMask, {}};
  FicheListRef list = data.get(module);
  if (!list) return {MaskSave::NoModule, {}};
  const Json all = masks_to_json(rects);
  MaskSave out;
  if (!source) {
    for (size_t k = 0; k < rects.size(); ++k) {
      Json fields = Json::object();
      card::IMAGE_PATH.write(fields, stored_path);
      card::TARGET_RECT.write(fields, mask_to_json(rects[k]));
      // Every card carries the full list next to its own target, so three masks give three cards
      // that differ in target and answer.
      card::ALL_RECTS.write(fields, all);
      card::ANSWER.write(fields, "Masque n°" + std::to_string(k + 1));
      list->push_back(new_fiche("image_occlusion", std::move(fields)));
    }
    out.message = "🖼️ Fiches d'occlusion générées\u00a0!";
  } else {
    FicheList old = find_occlusion_set(cards_of(*list), *source);
    // A source that the search assigns to no set, but that is in this module, is treated as a set
    // of one.
    if (old.empty() && std::find(list->begin(), list->end(), source) != list->end()) old = {source};
    const bool regrouped = std::any_of(old.begin(), old.end(),
                                       [](const FicheRef& f) { return occlusion_targets(*f).size() >= 2; });
    // Without a callback the answer counts as no.
    if (regrouped && !(ask_regroup && ask_regroup())) return {MaskSave::Refused, {}};
    const auto [kept, added, removed] = update_occlusion_set(*list, old, all, stored_path);
    const auto n = [](const FicheList& cards) { return static_cast<long long>(cards.size()); };
    out.message =
        QString("🖼️ Masques mis à jour\u00a0: " +
                fr::count(n(kept), u"fiche conservée", u"fiches conservées") + " (progression intacte), " +
                fr::count(n(added), u"ajoutée") + ", " + fr::count(n(removed), u"supprimée") + ".")
            .toStdString();
  }
  // Goes over the whole list, so cards on this picture outside the edited set change mode too.
  for (const FicheRef& f : *list)
    if (is_card(f) && f->value(card::TYPE.key, Json()) == Json("image_occlusion") &&
        f->value(card::IMAGE_PATH.key, Json()) == Json(stored_path))
      card::OCC_MODE.write(*f, mode);
  return out;
}

}  // namespace korvane::occlusion
